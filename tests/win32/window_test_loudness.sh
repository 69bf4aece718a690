# Section 12 of window_test.sh (described there): "Even out loudness".
# window_test.sh sources this after window_test_converting.sh; its helpers
# and variables (probe, centre, drag_to, count_lines, start_harvola,
# click_control, fixtures, music, run_log...) are this file's too.

# --- 12. Even out loudness ---------------------------------------------------------
# A window of its own, the box ticked; three CBR MP3s of music-like sound
# (pink noise with a tone) at about -30, -21 and -9 LUFS, dropped and built:
# each copy is within 0.8 LU of -18 LUFS as FFmpeg's ebur128 filter hears it,
# as large as its source (the gain is in the frames), with its line. Then a
# build of long tracks shows the progress view captioned "Measuring", whose
# Cancel ends the build and leaves the playlist as it was.
start_harvola
probe wait-window "$caption" 60 >/dev/null || fail "no window captioned $caption appeared"
probe wait-line "$caption" 1017 "Ready..." 30 || fail "the status list does not say Ready..."
click_control 1016   # Save log to hvq.log
click_control 1021   # Even out loudness

loudness=$fixtures/loudness
mkdir -p "$loudness/even" "$loudness/long"
# music SECONDS VOLUME_DB MP3
music_mp3() {
  ffmpeg -y -v error -f lavfi -i "anoisesrc=d=$1:c=pink:r=44100:a=0.3:s=5" -f lavfi -i "sine=f=330:d=$1:r=44100" \
    -filter_complex "[0][1]amix=inputs=2:normalize=0,volume=$2dB,alimiter=limit=0.9:level=0" -ac 2 \
    -c:a pcm_s16le "$loudness/music.wav"
  lame --quiet -b 192 "$loudness/music.wav" "$3"
}
music_mp3 20 -9 "$loudness/even/quiet.mp3"
music_mp3 20 0 "$loudness/even/middle.mp3"
music_mp3 20 12 "$loudness/even/loud.mp3"
# integrated_lufs FILE: the summary's "I: -18.0 LUFS".
integrated_lufs() {
  ffmpeg -nostats -hide_banner -i "$1" -af ebur128 -f null - 2>&1 | sed -n '/Summary:/,$ s/^ *I: *\(-*[0-9.]*\) LUFS/\1/p'
}

answer=$(drag_to 1002 "$loudness/even/quiet.mp3" "$loudness/even/middle.mp3" "$loudness/even/loud.mp3")
[ "$answer" = dropped ] || fail "the drop of three MP3s was $answer"
probe wait-lines "$caption" 1002 3 10 || fail "the three MP3s were not listed"
build_to_finish "the build with even loudness did not finish"
index=0
for name in quiet middle loud; do
  copy=$music/HVRFileG0000$index.mp3
  source_mp3=$loudness/even/$name.mp3
  [ "$(stat -c %s "$copy")" = "$(stat -c %s "$source_mp3")" ] || fail "$name's copy is not the size of its source"
  lufs=$(integrated_lufs "$copy")
  python3 -c "import sys; sys.exit(abs(float('$lufs') + 18) > 0.8)" \
    || fail "$name's copy is at $lufs LUFS, not within 0.8 LU of -18 (before: $(integrated_lufs "$source_mp3"))"
  [ "$(tr -d '\r' <"$run_log" | grep -c "^Loudness of $name.mp3: ")" = 1 ] || fail "no loudness line for $name.mp3"
  index=$((index + 1))
done
tr -d '\r' <"$run_log" | grep -qx 'Loudness: 3 tracks evened out, 0 tracks left as they were, 0 tracks held back by their peaks.' \
  || fail "no loudness summary after Finished: $(tail -n 3 "$run_log")"
pass "with \"Even out loudness\" ticked, three dropped MP3s were copied at -18 LUFS, losslessly"

# Long enough that the measuring is under way when Cancel is clicked.
music_mp3 90 0 "$loudness/long.mp3"
for i in $(seq -w 1 12); do
  cp "$loudness/long.mp3" "$loudness/long/track $i.mp3"
done
cp "$music/inflight.m3u" "$fixtures/previous.m3u"
cp "$music/HVRFileG00000.mp3" "$fixtures/previous-copy.mp3"
answer=$(drag_to 1002 "$loudness/long")
[ "$answer" = dropped ] || fail "the drop of the 12 long tracks was $answer"
probe wait-lines "$caption" 1002 15 20 || fail "the 12 long tracks were not listed"
click_control 1000   # Start
probe wait-window Measuring 60 >/dev/null || fail "no progress view captioned Measuring appeared"
label=$(probe text Measuring 1100)
[[ "$label" =~ ^Measuring\ (quiet|middle|loud|track\ [0-9]+)\.mp3\ \([0-9]+\ of\ 15\)$ ]] \
  || fail "the progress view says '$label'"
read -r x y <<<"$(centre 2 Measuring)"   # Cancel
xdotool mousemove --sync "$x" "$y" click 1
probe wait-closed Measuring 60 || fail "Cancel did not end the measuring build"
probe wait-line "$caption" 1017 "The build was cancelled." 10 || fail "no line says the build was cancelled"
cmp -s "$music/inflight.m3u" "$fixtures/previous.m3u" || fail "the previous playlist changed"
cmp -s "$music/HVRFileG00000.mp3" "$fixtures/previous-copy.mp3" || fail "a previous copy changed"
! ls -A "$music" | grep -q harvola-part || fail "a temporary is left in the music folder: $(ls "$music")"
pass "the progress view showed '$label'; its Cancel ended the build, the previous playlist whole"
click_control 1002   # the dialog again
xdotool key Escape
probe wait-closed "$caption" 20 || fail "Escape did not close the window"
