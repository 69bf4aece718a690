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
#  5b. Tracks come out of the list: a selected track by Delete (the next
#     build's playlist lacks it), by the context menu's "Remove" asked for
#     with the right button during a build (it opens after the build), and
#     all by "Clear list", opened with Shift+F10 and chosen with the keys.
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
# 12. With "Even out loudness" ticked, dropped MP3s are copied at -18 LUFS
#     (FFmpeg's ebur128 filter), as large as their sources; a build of long
#     tracks shows the progress view captioned "Measuring", whose Cancel ends
#     the build.
# 8. to 11. are in window_test_converting.sh, 12. in window_test_loudness.sh,
# which this script runs.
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

# shellcheck source=../support/virtual_display.sh
source "$here/../support/virtual_display.sh"
start_virtual_display "$work"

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
# convert, even loudness, Start.
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab space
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

# --- 5b. Removing tracks ---------------------------------------------------------
# Waits until the track list has $1 lines.
wait_track_count() {
  for _ in $(seq 50); do [ "$(probe lines "$caption" 1002 | wc -l)" = "$1" ] && return 0; sleep 0.2; done
  return 1
}

# The list holds what 5. left: "first track.mp3", "second.mp3", ...
remove_tracks() {
  local l t r b x y lines finished status
  lines=$(probe lines "$caption" 1002 | wc -l)
  # A click on the first line selects it alone; Delete takes it out.
  read -r l t r b <<<"$(probe rect "$caption" 1002)"
  xdotool mousemove --sync $(((l + r) / 2)) $((t + 6)) click 1
  xdotool key Delete
  wait_track_count $((lines - 1)) || fail "Delete took no track out: $(probe lines "$caption" 1002 | head -n 3)"
  [ "$(probe lines "$caption" 1002 | head -n 1)" = second.mp3 ] \
    || fail "Delete took out another line: $(probe lines "$caption" 1002 | head -n 3)"

  # Start, and during its build click the new first line and right-click it:
  # the build reads the tracks shown before; after it the menu opens and its
  # first item, Remove, takes the line out. (A key pressed during the build
  # goes to the control that had the focus then, Start, as on Windows.)
  finished=$(count_lines 1017 Finished)
  status=$(probe lines "$caption" 1017 | wc -l)
  read -r x y <<<"$(centre 1000)"
  xdotool mousemove --sync "$x" "$y" click 1
  probe wait-lines "$caption" 1017 $((status + 3)) 60 || fail "the build after Delete did not start"
  xdotool mousemove --sync $(((l + r) / 2)) $((t + 6)) click 1 sleep 0.2 click 3
  [ "$(count_lines 1017 Finished)" = "$finished" ] || fail "the build ended before the clicks were given: make it longer"
  for _ in $(seq 600); do [ "$(count_lines 1017 Finished)" = $((finished + 1)) ] && break; sleep 0.2; done
  [ "$(grep -c '^#EXTINF' "$music/inflight.m3u")" = $((lines - 1)) ] \
    || fail "the build after Delete listed $(grep -c '^#EXTINF' "$music/inflight.m3u") tracks, not $((lines - 1))"
  sleep 1
  xdotool key Down Return
  wait_track_count $((lines - 2)) || fail "Remove chosen from the menu asked for during the build took no track out"
  [ "$(probe lines "$caption" 1002 | head -n 1)" = "track 001.mp3" ] \
    || fail "Remove took out another line: $(probe lines "$caption" 1002 | head -n 3)"

  # The focus is on the list; its menu from the keyboard, second item.
  xdotool key shift+F10
  sleep 0.5
  xdotool key Down Down Return
  wait_track_count 0 || fail "Clear list left $(probe lines "$caption" 1002 | wc -l) tracks"
  [ -z "$(probe lines "$caption" 1002)" ] || fail "Clear list left: $(probe lines "$caption" 1002 | head -n 3)"
  pass "Delete took the selected track out of the list and the build; Remove asked for during a build did after it; Shift+F10, Clear list emptied the list"
}
remove_tracks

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

# --- 8. to 11. Converting builds, and closing during a build ---------------------
# shellcheck source=tests/win32/window_test_converting.sh
. "$here/window_test_converting.sh"

# --- 12. Even out loudness ------------------------------------------------------------
# shellcheck source=tests/win32/window_test_loudness.sh
. "$here/window_test_loudness.sh"
