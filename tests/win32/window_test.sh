#!/usr/bin/env bash
# The Windows window under Wine, on a virtual X server, driven like a user:
#
#   tests/win32/window_test.sh HARVOLA_EXE WORK_DIR [SCREENSHOT]
#
#  1. In a Wine desktop (which draws title bars): the dialog captioned
#     "Harvola" appears, a screenshot goes to WORK_DIR/harvola-window-windows.png,
#     and Escape closes it.
#  2. As a window of its own on the X server (Wine 8 hands a drop made on a
#     Wine desktop to another process's window with a dangling HDROP, so drops
#     are tested here): files dragged from a Linux program (XDND) onto the
#     track list are listed; dropped on the status list they are refused.
#  3. A folder typed into "ZAQ Folder:" is in the registry.
#  4. Start, pressed from the keyboard, builds the playlist in that folder;
#     Reset playlist empties it.
#  5. Input given during a build is held back until its end: a drop and a
#     click on Start made while a long build runs are handled after it, in
#     order.
#  6. Enter (Exit is the default button) does not close the window while the
#     size is 600 MB; Escape does.
#  7. The playlist's titles are in the system's ANSI code page: Windows-1252
#     by default, Windows-1250 under a Polish locale.
#  8. With "Convert ..." ticked, a FLAC and a VBR (lame -V0) MP3 dropped on
#     the track list become CBR MP3 copies, both in the playlist.
#  9. A build converting 30 FLAC tracks shows the progress view ("Converting");
#     its Cancel ends the build: the previous playlist and its copies are as
#     they were, no temporary is left in the music folder, no half entry in
#     the conversion cache, and the status lines end with "The build was
#     cancelled.". SCREENSHOT, if given, is a picture of the window and the
#     progress view during the conversions.
# 10. Escape given to the dialog during a converting build closes it only
#     once the build has finished.
# 11. With frames drawn by Wine, a click on the close box during a build
#     closes the window only once the build has finished.
# HARVOLA_EXE is the window tests' build of harvola.exe (tests/win32, made by
# `make test-windows`): it shows no message box; HARVOLA_MESSAGE_LOG collects
# their texts.
# Every wait is for a condition, with a deadline.
set -euo pipefail

exe=$(realpath "$1")
work=$(mkdir -p "$2" && realpath "$2")
screenshot=${3:+$(realpath -m "$3")}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
caption=Harvola

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
[ "$(strings -a -el "$exe" | grep -c HARVOLA_MESSAGE_LOG)" != 0 ] \
  || fail "$exe is not the window tests' build of harvola.exe (window-test/harvola.exe), and would wait for clicks"
# Z:\ path of a Linux path, as Wine shows it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
for tool in Xvfb xdotool import lame flac ffmpeg python3 x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make windows installs it)"
done

# --- Helpers built for the run --------------------------------------------
probe_exe=$work/harvola-probe.exe
dragsource=$work/harvola-dragsource
if [ ! -x "$probe_exe" ] || [ "$here/probe.cpp" -nt "$probe_exe" ]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -static -o "$probe_exe" "$here/probe.cpp"
fi
if [ ! -x "$dragsource" ] || [ "$here/dragsource.cpp" -nt "$dragsource" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$dragsource" "$here/dragsource.cpp" $(pkg-config --cflags --libs Qt6Widgets)
fi

# --- A virtual X server and a Wine prefix of our own -------------------------
pids=()
cleanup() {
  local pid
  [ -n "${WINEPREFIX:-}" ] && "$wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

rm -f "$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start (see $work/xvfb.log)"
export DISPLAY=:$(head -n1 "$work/display")

export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
  "$wineserver" -w
fi
probe_desktop=
probe() { HARVOLA_PROBE_DESKTOP=$probe_desktop "$wine" "$probe_exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
settings_key='HKCU\Software\harvola.dev\harvola\Settings'
"$wine" reg delete 'HKCU\Software\harvola.dev' /f </dev/null >/dev/null 2>&1 || true
# Wine draws the windows' frames itself only for the screenshot (9.) and
# the close box (11.); on a server without a window manager the others have
# none.
wine_x11='HKCU\Software\Wine\X11 Driver'
"$wine" reg delete "$wine_x11" /v Managed /f </dev/null >/dev/null 2>&1 || true

# --- Fixtures ---------------------------------------------------------------
fixtures=$work/fixtures
game=$fixtures/game
music=$game/res/Sound/Music
rm -rf "$fixtures"
mkdir -p "$fixtures/tracks" "$game"
python3 - "$fixtures/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.0626))) for i in range(44100)))
PY
# Titles with letters outside ASCII, for the code page (7.).
LC_ALL=C.UTF-8 lame --quiet -b 128 --id3v2-only --id3v2-utf16 --tt 'Café au lait' \
  "$fixtures/tone.wav" "$fixtures/tracks/first track.mp3"
LC_ALL=C.UTF-8 lame --quiet -b 128 --id3v2-only --id3v2-utf16 --tt 'Łódź Fabryczna' \
  "$fixtures/tone.wav" "$fixtures/tracks/second.mp3"
messages=$fixtures/messages.log
: >"$messages"

# --- 1. Start-up, in a Wine desktop ---------------------------------------------
mkdir -p "$fixtures/run"
# Starts harvola.exe with the given Wine command in front of it.
start_harvola() {
  (cd "$fixtures/run" && HARVOLA_MESSAGE_LOG=$(winpath "$messages") \
     exec "$wine" "$@" "$exe" </dev/null >>"$work/harvola.log" 2>&1) &
  pids+=($!)
}
: >"$work/harvola.log"
probe_desktop=harvola
start_harvola explorer /desktop=harvola,800x600
frame=$(probe wait-window "$caption" 60) || fail "no window captioned $caption appeared"
probe wait-line "$caption" 1017 "Ready..." 30 || fail "the status list does not say Ready..."
desktop=$(xdotool search --sync --name 'Wine desktop' | head -n1)
read -r left top right bottom <<<"$frame"
probe paint "$caption" || fail "the window did not repaint"
import -window "$desktop" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
  "$work/harvola-window-windows.png"
pass "window '$caption' shown, screenshot $work/harvola-window-windows.png"
xdotool key Escape
probe wait-closed "$caption" 20 || fail "Escape did not close the window"
pass "Escape closes the window"
"$wineserver" -k
"$wineserver" -w

# --- The window on its own ------------------------------------------------------
probe_desktop=
start_harvola
probe wait-window "$caption" 60 >/dev/null || fail "no window captioned $caption appeared"
window=$(xdotool search --sync --name "^$caption\$" | head -n1)
probe wait-line "$caption" 1017 "Ready..." 30 || fail "the status list does not say Ready..."

# Centre of control $1 of the window captioned $2 (else $caption) in X root
# coordinates, which are Wine's screen coordinates.
centre() {
  local l t r b
  read -r l t r b <<<"$(probe rect "${2:-$caption}" "$1")"
  echo "$(((l + r) / 2)) $(((t + b) / 2))"
}

# --- 2. Drops -------------------------------------------------------------------
# Drags the given paths (else the two tracks) from the source window at
# 1000,100 to the centre of control $1, releases them there and prints what
# the source was told: dropped or refused.
drag_to() {
  local x y out=$work/drag.out target=$1 source
  shift
  [ $# -gt 0 ] || set -- "$fixtures/tracks/first track.mp3" "$fixtures/tracks/second.mp3"
  read -r x y <<<"$(centre "$target")"
  : >"$out"
  "$dragsource" 1000 100 "$@" >"$out" 2>"$work/drag.err" &
  source=$!
  for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.1; done
  grep -q ready "$out" || fail "the drag source did not start"
  xdotool mousemove --sync 1040 140 mousedown 1
  for step in 10 20 30 40; do xdotool mousemove --sync $((1040 + step)) $((140 + step)); done
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((1080 + (x - 1080) * step / 8)) $((180 + (y - 180) * step / 8))
  done
  # The source sends the next position only once the target answered the
  # last; a target that answers between the tracks of a build needs a moment
  # before the release, or the source drops on a position it was never told
  # it may.
  xdotool mousemove --sync $((x + 1)) "$y" sleep 0.4 mousemove --sync "$x" "$y" sleep 0.4
  xdotool mouseup 1
  for _ in $(seq 600); do grep -qE '^(dropped|refused)$' "$out" && break; sleep 0.1; done
  tail -n1 "$out"
  wait "$source" || true
}

answer=$(drag_to 1002)
[ "$answer" = dropped ] || fail "a drop on the track list was $answer"
probe wait-lines "$caption" 1002 2 10 || fail "dropped tracks were not listed"
lines=$(probe lines "$caption" 1002)
[ "$lines" = $'first track.mp3\nsecond.mp3' ] || fail "track list after the drop: $lines"
pass "tracks dropped on the track list are listed"

answer=$(drag_to 1017)
[ "$answer" = refused ] || fail "a drop on the status list was $answer"
[ "$(probe lines "$caption" 1002 | wc -l)" = 2 ] || fail "a refused drop changed the track list"
pass "a drop on the status list is refused"

# --- 3. The typed folder is remembered -----------------------------------------
folder=$(winpath "$game")
read -r x y <<<"$(centre 1003)"
xdotool mousemove --sync "$x" "$y" click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool type --delay 5 "$folder"
stored=
for _ in $(seq 40); do
  stored=$("$wine" reg query "$settings_key" /v PathZAQ </dev/null 2>/dev/null | tr -d '\r' \
           | sed -n 's/^ *PathZAQ *REG_SZ *//p')
  [ "$stored" = "$folder" ] && break
  sleep 0.25
done
[ "$stored" = "$folder" ] || fail "registry holds '$stored', not '$folder'"
pass "typed folder stored in $settings_key"

# --- 4. Start from the keyboard, then Reset --------------------------------------
# Tab order from the folder edit: Browse, type, size, VBR, file names,
# convert, Start.
xdotool key Tab Tab Tab Tab Tab Tab Tab space
probe wait-line "$caption" 1017 Finished 60 || fail "the build did not finish: $(probe lines "$caption" 1017)"
for copy in HVRFileG00000.mp3 HVRFileG00001.mp3 inflight.m3u; do
  [ -s "$music/$copy" ] || fail "$copy missing in $music: $(ls "$music" 2>&1)"
done
grep -q 'HVRFileG00001.mp3' "$music/inflight.m3u" || fail "inflight.m3u does not list the second copy"
pass "Start built the playlist in the typed folder"

xdotool key Tab space   # Reset playlist follows Start
for _ in $(seq 100); do grep -q 'default playlist is restored' "$messages" && break; sleep 0.1; done
grep -q 'plain: The ZAQ default playlist is restored.' "$messages" || fail "no restore message: $(cat "$messages")"
[ -z "$(ls -A "$music")" ] || fail "music folder not empty after Reset: $(ls "$music")"
pass "Reset playlist emptied the music folder"

# --- 5. Input during a build ------------------------------------------------------
# How many lines of list box $1 are exactly $2.
count_lines() { probe lines "$caption" "$1" | grep -cxF "$2" || true; }

# A build of many tracks pauses after each; meanwhile one more track is
# dropped and Start clicked. The busy window answers the drag (the source is
# told the files were taken) but holds the drop and the click back, and its
# loop takes both after the build: the drop first, then the click, whose
# build has the dropped track as its last. The window answers the probe only
# between tracks, so during a build it asks one thing at a time, not whole
# lists.
input_during_build() {
  local many=$fixtures/many late=$fixtures/late/late.mp3 count=100 x y answer lines finished boxes
  mkdir -p "$many" "$(dirname "$late")"
  for i in $(seq -w 1 $count); do cp "$fixtures/tracks/second.mp3" "$many/track $i.mp3"; done
  cp "$fixtures/tracks/first track.mp3" "$late"
  answer=$(drag_to 1002 "$many")
  [ "$answer" = dropped ] || fail "the drop of $many was $answer"
  probe wait-lines "$caption" 1002 $((count + 2)) 20 || fail "the many tracks were not listed"
  lines=$(probe lines "$caption" 1017 | wc -l)
  finished=$(count_lines 1017 Finished)
  boxes=$(wc -l <"$messages")
  [ ! -e "$music/inflight.m3u" ] || fail "a playlist before the build: $(ls "$music")"

  read -r x y <<<"$(centre 1000)"
  xdotool mousemove --sync "$x" "$y" click 1
  probe wait-lines "$caption" 1017 $((lines + 3)) 60 || fail "the build did not start"
  answer=$(drag_to 1002 "$late")
  [ "$answer" = dropped ] || fail "the drop during the build was $answer"
  ! probe wait-lines "$caption" 1002 $((count + 3)) 0 || fail "the drop was handled during the build"
  xdotool mousemove --sync "$x" "$y" click 1
  [ ! -e "$music/inflight.m3u" ] || fail "the build ended before the input was given: make it longer"

  # Each build's playlist, read when it is in place.
  entries() { grep -c '^#EXTINF' "$music/inflight.m3u" 2>/dev/null || true; }
  for _ in $(seq 1500); do [ -n "$(entries)" ] && break; sleep 0.2; done
  [ "$(entries)" = $((count + 2)) ] || fail "the first build listed $(entries) tracks, not $((count + 2))"
  for _ in $(seq 1500); do [ "$(entries)" = $((count + 3)) ] && break; sleep 0.2; done
  [ "$(entries)" = $((count + 3)) ] || fail "no second build with the dropped track: $(entries) tracks"
  [ "$(count_lines 1017 Finished)" = $((finished + 2)) ] || fail "not two builds: $(probe lines "$caption" 1017 | tail -n 5)"
  [ "$(probe lines "$caption" 1002 | tail -n 1)" = late.mp3 ] || fail "the dropped track was not listed last"
  [ "$(wc -l <"$messages")" = "$boxes" ] || fail "a message box during the builds: $(tail -n 3 "$messages")"
  pass "a drop and a click on Start during a build were handled after it, in order"
}
input_during_build

# --- 6. Exit closes only with a valid size --------------------------------------
range_message='exclamation: Please enter an integer between 1 and 512.'
read -r x y <<<"$(centre 1012)"
xdotool mousemove --sync "$x" "$y" click 1
xdotool key End BackSpace BackSpace 6 0 0
for _ in $(seq 100); do grep -qxF "$range_message" "$messages" && break; sleep 0.1; done
grep -qxF "$range_message" "$messages" || fail "600 MB was taken: $(cat "$messages")"
xdotool key Return   # Exit is the default button
for _ in $(seq 100); do [ "$(grep -cxF "$range_message" "$messages")" = 2 ] && break; sleep 0.1; done
[ "$(grep -cxF "$range_message" "$messages")" = 2 ] || fail "Enter did not try to exit: $(cat "$messages")"
probe wait-window "$caption" 0 >/dev/null || fail "Exit closed the window with 600 MB"
pass "Exit refuses a size outside 1 to 512"

xdotool key Escape
probe wait-closed "$caption" 20 || fail "Escape did not close the window"
pass "Escape closes the window"

# --- 7. The playlist in the system's code page -----------------------------------
# The titles are written in the ANSI code page of the Windows the window runs
# on: Windows-1252 by default, Windows-1250 on a Polish system. Wine takes the
# code page from the locale; Debian has no Polish one made, so it is made here.
locales=$work/locales
if [ ! -d "$locales/pl_PL.UTF-8" ]; then
  [ -f /usr/share/i18n/locales/pl_PL ] || fail "no Polish locale to make (Debian's package locales has it)"
  mkdir -p "$locales"
  localedef -i pl_PL -f UTF-8 "$locales/pl_PL.UTF-8" || fail "localedef could not make pl_PL.UTF-8"
fi

# build_in_locale LOCALE [NAME=VALUE...]: starts the window under LOCALE (and
# the variables given), drops the two tracks on it, builds, and closes it.
build_in_locale() {
  local x y answer
  (cd "$fixtures/run" && exec env LC_ALL="$1" "${@:2}" HARVOLA_MESSAGE_LOG="$(winpath "$messages")" \
     "$wine" "$exe" </dev/null >>"$work/harvola.log" 2>&1) &
  pids+=($!)
  probe wait-window "$caption" 60 >/dev/null || fail "no window under $1"
  probe wait-line "$caption" 1017 "Ready..." 30 || fail "the status list does not say Ready... under $1"
  answer=$(drag_to 1002)
  [ "$answer" = dropped ] || fail "a drop under $1 was $answer"
  probe wait-lines "$caption" 1002 2 10 || fail "dropped tracks were not listed under $1"
  read -r x y <<<"$(centre 1000)"
  xdotool mousemove --sync "$x" "$y" click 1
  probe wait-line "$caption" 1017 Finished 60 || fail "no build under $1: $(probe lines "$caption" 1017 | tail -n 3)"
  xdotool key Escape
  probe wait-closed "$caption" 20 || fail "Escape did not close the window under $1"
}

# expect_title BYTES WHAT: the playlist holds a title of exactly these bytes.
expect_title() {
  LC_ALL=C grep -q "^#EXTINF:[0-9]*,$1"$'\r$' "$music/inflight.m3u" \
    || fail "no title $2 in inflight.m3u: $(LC_ALL=C od -c "$music/inflight.m3u" | head -n 12)"
}

build_in_locale C.UTF-8
expect_title $'Caf\xe9 au lait' "Café au lait in Windows-1252"
expect_title $'?\xf3d? Fabryczna' "Łódź Fabryczna in Windows-1252, which lacks Ł and ź"
pass "the titles are in Windows-1252 on an English system"

build_in_locale pl_PL.UTF-8 LOCPATH="$locales"
expect_title $'Caf\xe9 au lait' "Café au lait in Windows-1250"
expect_title $'\xa3\xf3d\x9f Fabryczna' "Łódź Fabryczna in Windows-1250"
pass "the titles are in Windows-1250 on a Polish system"

# --- 8. Converting builds -------------------------------------------------------
# A window of its own, with "Save log" ticked (the status lines in order, in
# run/hvq.log) and "Convert ..." ticked.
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
click_control 1020   # Convert other formats and VBR files to MP3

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

answer=$(drag_to 1002 "$converting/a.flac" "$converting/b.mp3")
[ "$answer" = dropped ] || fail "the drop of a FLAC and a VBR MP3 was $answer"
probe wait-lines "$caption" 1002 2 10 || fail "the FLAC and the VBR MP3 were not listed"
finished=$(count_lines 1017 Finished)
click_control 1000   # Start
for _ in $(seq 600); do [ "$(count_lines 1017 Finished)" -gt "$finished" ] && break; sleep 0.2; done
[ "$(count_lines 1017 Finished)" -gt "$finished" ] || fail "the converting build did not finish"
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
  [[ "$entry" =~ ^[0-9a-f]{32}\.[0-9]+\.mp3$ ]] || fail "a half entry in the conversion cache: $entry"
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
sleep 0.5
[ ! -e "$music/inflight.m3u" ] || fail "the build ended before the close box was clicked: make it longer"
probe wait-window "$caption" 0 >/dev/null || fail "the close box closed the window during the build"
probe wait-closed "$caption" 60 || fail "the close box did not close the window after the build"
[ "$(grep -c '^#EXTINF' "$music/inflight.m3u")" = 100 ] || fail "the build before the close is not whole"
"$wine" reg delete "$wine_x11" /v Managed /f </dev/null >/dev/null 2>&1
pass "a click on the close box during a build closed the window after it, the playlist whole"
