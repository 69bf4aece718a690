# Sections 8 to 11 of window_test.sh (described there): converting builds,
# the progress view's Cancel, and Escape and the close box during a build.
# window_test.sh sources this after section 7; its helpers and variables
# (probe, centre, drag_to, count_lines, start_harvola, fixtures, music,
# screenshot...) are this file's too.

# --- 8. Converting builds -------------------------------------------------------
# A window of its own, with "Save log" ticked (the status lines in order, in
# run/hvq.log); a FLAC dropped before "Convert ..." is ticked is passed over
# with one line saying so, then the box is ticked.
run_log=$fixtures/run/hvq.log
local_data=$("$wine" winepath -u "$("$wine" cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')" \
               </dev/null 2>/dev/null)
[ -d "$local_data" ] || fail "no local application data folder in the Wine prefix: '$local_data'"
cache=$local_data/Harvola/converted
rm -rf "$cache" "$run_log"
[ -z "$screenshot" ] || "$wine" reg add "$wine_x11" /v Managed /d N /f </dev/null >/dev/null 2>&1
start_harvola
probe wait-window "$caption" 60 >/dev/null || fail "no window captioned $caption appeared"
window=$(xdotool search --sync --name "^$caption\$" | head -n1)
probe wait-line "$caption" 1017 "Ready..." 30 || fail "the status list does not say Ready..."
click_control() {
  local x y
  read -r x y <<<"$(centre "$1")"
  xdotool mousemove --sync "$x" "$y" click 1
}
click_control 1016   # Save log to hvq.log
# Clicks Start and waits for the build's "Finished"; fails saying $1 if none comes.
build_to_finish() {
  local finished
  finished=$(count_lines 1017 Finished)
  click_control 1000   # Start
  for _ in $(seq 600); do [ "$(count_lines 1017 Finished)" -gt "$finished" ] && break; sleep 0.2; done
  [ "$(count_lines 1017 Finished)" -gt "$finished" ] || fail "$1"
}

converting=$fixtures/converting
mkdir -p "$converting/many"
ffmpeg -y -v error -f lavfi -i "sine=frequency=440:duration=6" -ac 2 -ar 44100 "$converting/tone.wav"
flac -s --totally-silent -o "$converting/a.flac" "$converting/tone.wav"
lame --quiet -V 0 "$converting/tone.wav" "$converting/b.mp3"
# Long enough that the conversions are still running when Cancel is clicked;
# each its own bytes, so none is a copy of another.
ffmpeg -y -v error -f lavfi -i "sine=frequency=330:duration=30" -ac 2 -ar 44100 "$converting/long.wav"
for i in $(seq -w 1 30); do
  flac -s --totally-silent -T "TITLE=Track $i" -o "$converting/many/track $i.flac" "$converting/long.wav"
done

# cbr_mp3 FILE: MPEG-1 layer III frames from start to end (an ID3v2 tag before
# them, an ID3v1 tag after them allowed), all at one bit rate, none of them a
# Xing or Info frame, and at least $2 of them.
cbr_mp3() {
  python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
pos = 10 + int.from_bytes(bytes(b & 0x7F for b in data[6:10]), "big") if data[:3] == b"ID3" else 0
end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
rates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
seen, frames = set(), 0
while pos < end:
    h = data[pos:pos + 4]
    assert len(h) == 4 and h[0] == 0xFF and h[1] & 0xFE == 0xFA, f"no MPEG-1 layer III frame at {pos}"
    assert (h[2] >> 2) & 3 == 0, f"not 44.1 kHz at {pos}"
    assert b"Xing" not in data[pos:pos + 64] and b"Info" not in data[pos:pos + 64], f"a VBR header at {pos}"
    kbps = rates[h[2] >> 4]
    seen.add(kbps)
    frames += 1
    pos += 144000 * kbps // 44100 + ((h[2] >> 1) & 1)
assert len(seen) == 1, f"bit rates {sorted(seen)}"
assert frames >= int(sys.argv[2]), f"only {frames} frames"
PY
}

answer=$(drag_to 1002 "$converting/a.flac")
[ "$answer" = dropped ] || fail "the drop of a FLAC with the convert box off was $answer"
passed_over='Left out 1 file in formats the game cannot play (FLAC). Tick "Convert other formats and VBR files to MP3 (slower)" and drop them again.'
probe wait-line "$caption" 1017 "$passed_over" 10 || fail "no line says the FLAC was passed over"
[ "$(count_lines 1017 "$passed_over")" -eq 1 ] || fail "the FLAC's line is not there exactly once"
[ -z "$(probe lines "$caption" 1002)" ] || fail "the FLAC dropped with the convert box off was listed"
pass "a FLAC dropped with the convert box off is passed over with one line saying how to take it"
click_control 1020   # Convert other formats and VBR files to MP3

answer=$(drag_to 1002 "$converting/a.flac" "$converting/b.mp3")
[ "$answer" = dropped ] || fail "the drop of a FLAC and a VBR MP3 was $answer"
probe wait-lines "$caption" 1002 2 10 || fail "the FLAC and the VBR MP3 were not listed"
build_to_finish "the converting build did not finish"
for copy in HVRFileG00000.mp3 HVRFileG00001.mp3; do
  # 6 seconds are 229 frames of 1152 samples.
  cbr_mp3 "$music/$copy" 229 || fail "$copy is no CBR MP3 of the whole track"
  grep -q "$copy" "$music/inflight.m3u" || fail "the playlist does not list $copy"
done
pass "a FLAC and a -V0 MP3 dropped with the convert box ticked became CBR MP3 copies in the playlist"

# --- 9. Cancel while converting ---------------------------------------------------
# The progress view shows while the build converts; its Cancel, clicked, ends
# the build where a stop signal would: the previous playlist and its copies
# stay, nothing half made is left in the music folder or the cache.
cp "$music/inflight.m3u" "$fixtures/previous.m3u"
cp "$music/HVRFileG00000.mp3" "$fixtures/previous-copy.mp3"
answer=$(drag_to 1002 "$converting/many")
[ "$answer" = dropped ] || fail "the drop of the 30 FLAC tracks was $answer"
probe wait-lines "$caption" 1002 32 20 || fail "the 30 FLAC tracks were not listed"
finished=$(count_lines 1017 Finished)
click_control 1000   # Start
progress=$(timeout 60 xdotool search --sync --name '^Converting$' | head -n1) || fail "no progress view appeared"
probe wait-window Converting 10 >/dev/null || fail "the progress view is not shown"
if [ -n "$screenshot" ]; then
  sleep 1   # a few tracks into the bar
  eval "$(xdotool getwindowgeometry --shell "$window")"
  eval "$(xdotool getwindowgeometry --shell "$progress" | sed 's/^/P/')"
  left=$((X < PX ? X : PX)) top=$((Y < PY ? Y : PY))
  right=$((X + WIDTH > PX + PWIDTH ? X + WIDTH : PX + PWIDTH))
  bottom=$((Y + HEIGHT > PY + PHEIGHT ? Y + HEIGHT : PY + PHEIGHT))
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$screenshot"
  pass "screenshot of the window converting: $screenshot"
fi
read -r x y <<<"$(centre 2 Converting)"   # Cancel
xdotool mousemove --sync "$x" "$y" click 1
probe wait-closed Converting 60 || fail "Cancel did not end the build"
probe wait-line "$caption" 1017 "The build was cancelled." 10 || fail "no line says the build was cancelled"
[ "$(tail -n 1 "$run_log" | tr -d '\r')" = "The build was cancelled." ] \
  || fail "the status lines do not end with the cancel: $(tail -n 3 "$run_log")"
[ "$(count_lines 1017 Finished)" = "$finished" ] || fail "the cancelled build finished"
cmp -s "$music/inflight.m3u" "$fixtures/previous.m3u" || fail "the previous playlist changed"
cmp -s "$music/HVRFileG00000.mp3" "$fixtures/previous-copy.mp3" || fail "a previous copy changed"
! ls -A "$music" | grep -q harvola-part || fail "a temporary is left in the music folder: $(ls "$music")"
[ -d "$cache" ] || fail "no conversion cache at $cache"
for entry in $(ls -A "$cache"); do
  [[ "$entry" =~ ^([0-9a-f]{32}\.mp3|\.harvola-cache\.lock)$ ]] || fail "a half entry in the conversion cache: $entry"
done
pass "Cancel in the progress view ended the build: the previous playlist, its copies and the cache are whole"


# --- 10. Escape during a build ----------------------------------------------------
# Escape given to the dialog while a build converts waits for the build's
# end; then it closes the window, and the playlist is whole.
rm -rf "$cache"   # every track converted anew: a longer build
click_control 1000   # Start
timeout 60 xdotool search --sync --name '^Converting$' >/dev/null || fail "no progress view for the last build"
click_control 1002   # the dialog again, where the progress view does not cover it
xdotool key Escape
probe wait-window Converting 0 >/dev/null || fail "the build ended before Escape was given: make it longer"
probe wait-window "$caption" 0 >/dev/null || fail "Escape closed the window during the build"
probe wait-closed "$caption" 120 || fail "Escape did not close the window after the build"
[ "$(grep -c '^#EXTINF' "$music/inflight.m3u")" = 32 ] || fail "the build before the close is not whole: $(ls "$music")"
[ "$(tr -d '\r' <"$run_log" | grep -c '^Finished$')" -gt 0 ] && [ "$(tail -n 1 "$run_log" | tr -d '\r')" = Finished ] \
  || fail "the build did not finish before the close: $(tail -n 3 "$run_log")"
pass "Escape given during a build closed the window after it, the playlist whole"

# --- 11. The close box during a build -------------------------------------------
# With frames drawn by Wine, a click on the close box while a build runs is
# held back as the close it makes: the window closes after the build.
"$wine" reg add "$wine_x11" /v Managed /d N /f </dev/null >/dev/null 2>&1
start_harvola
frame=$(probe wait-window "$caption" 60) || fail "no window captioned $caption appeared with frames"
probe wait-line "$caption" 1017 "Ready..." 30 || fail "the status list does not say Ready..."
answer=$(drag_to 1002 "$fixtures/many")
[ "$answer" = dropped ] || fail "the drop of $fixtures/many on the framed window was $answer"
probe wait-lines "$caption" 1002 100 20 || fail "the many tracks were not listed in the framed window"
rm -f "$music/inflight.m3u"
click_control 1000   # Start
for _ in $(seq 100); do [ -e "$music/inflight.m3u.harvola-part" ] && break; sleep 0.1; done
[ -e "$music/inflight.m3u.harvola-part" ] || fail "the build in the framed window did not start"
read -r left top right bottom <<<"$frame"
xdotool mousemove --sync $((right - 12)) $((top + 10)) click 1   # the close box
[ ! -e "$music/inflight.m3u" ] || fail "the build ended before the close box was clicked: make it longer"
probe wait-window "$caption" 0 >/dev/null || fail "the close box closed the window during the build"
probe wait-closed "$caption" 60 || fail "the close box did not close the window after the build"
[ "$(grep -c '^#EXTINF' "$music/inflight.m3u")" = 100 ] || fail "the build before the close is not whole"
"$wine" reg delete "$wine_x11" /v Managed /f </dev/null >/dev/null 2>&1
pass "a click on the close box during a build closed the window after it, the playlist whole"
