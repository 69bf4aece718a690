#!/usr/bin/env bash
# The Linux window on a virtual X server, driven as a player drives it:
# keys through xdotool, files dragged in with a real XDND drag.
#
#   window_test.sh HARVOLA WORK [SCREENSHOT]
#
#  1. With "Convert ..." ticked, a FLAC and a VBR (lame -V0) MP3 dropped on
#     the track list become CBR MP3 copies, both in the playlist.
#  2. A build converting 30 FLAC tracks shows the progress view; its Cancel
#     ends the build: the previous playlist and its copies are as they were,
#     no temporary is left in the music folder and no half entry in the
#     conversion cache. SCREENSHOT, if given, is a picture of the screen
#     with the progress view.
# The status lines are read from hvq.log ("Save log" ticked). Every wait is
# for a condition, with a deadline.
set -euo pipefail

harvola=$(realpath "$1")
work=$(mkdir -p "$2" && realpath "$2")
screenshot=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/run/hvq.log" ]; then echo "--- hvq.log, its end:" >&2; tail -n 12 "$work/run/hvq.log" >&2; fi
  [ -n "${DISPLAY:-}" ] && command -v import >/dev/null && import -window root "$work/failure.png" 2>/dev/null \
    && echo "the screen: $work/failure.png" >&2
  exit 1
}
pass() { echo "ok: $*"; }
for tool in Xvfb xdotool lame flac ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

dragsource=$work/harvola-dragsource
if [ ! -x "$dragsource" ] || [ "$here/../win32/dragsource.cpp" -nt "$dragsource" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$dragsource" "$here/../win32/dragsource.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)
fi

pids=()
cleanup() { local pid; for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
# shellcheck source=../support/virtual_display.sh
source "$here/../support/virtual_display.sh"
start_virtual_display "$work"
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME || true

# --- Fixtures, a home of our own ------------------------------------------------
rm -rf "$work/home" "$work/run" "$work/lib" "$work/game" "$work"/*.wav
mkdir -p "$work/home" "$work/run" "$work/lib/many" "$work/game"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
music=$work/game/res/Sound/Music
cache=$XDG_CACHE_HOME/harvola/converted
ffmpeg -y -v error -f lavfi -i "sine=frequency=440:duration=6" -ac 2 -ar 44100 "$work/tone.wav"
flac -f -s --totally-silent -o "$work/lib/a.flac" "$work/tone.wav"
lame --quiet -V 0 "$work/tone.wav" "$work/lib/b.mp3"
lame --quiet -b 128 "$work/tone.wav" "$work/lib/first.mp3"
ffmpeg -y -v error -f lavfi -i "sine=frequency=330:duration=60" -ac 2 -ar 44100 "$work/long.wav"
flac -f -s --totally-silent -o "$work/long.flac" "$work/long.wav"
for i in $(seq -w 1 30); do cp "$work/long.flac" "$work/lib/many/track $i.flac"; done

# --- The window -----------------------------------------------------------------
(cd "$work/run" && exec "$harvola" >"$work/harvola.log" 2>&1) &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^Harvola$' | awk 'NR == 1')
[ -n "$window" ] || fail "no window captioned Harvola"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
# The centre of a control, from its place in dialog units (the window is
# 276 by 312 of them).
centre() { echo "$((X + ($1 + $3 / 2) * WIDTH / 276)) $((Y + ($2 + $4 / 2) * HEIGHT / 312))"; }

click() { local x y; read -r x y <<<"$(centre "$@")"; xdotool mousemove --sync "$x" "$y" click 1; }
# The folder typed is remembered at once: the window takes input.
settings=$XDG_CONFIG_HOME/harvola.dev/harvola.conf
for _ in $(seq 50); do
  click 66 187 141 12   # ZAQ Folder
  xdotool windowfocus --sync "$window" || true
  xdotool key ctrl+a
  xdotool type --delay 5 "$work/game"
  for _ in $(seq 20); do grep -qF "PathZAQ=$work/game" "$settings" 2>/dev/null && break 2; sleep 0.1; done
done
grep -qF "PathZAQ=$work/game" "$settings" 2>/dev/null || fail "the typed folder was not remembered"
click 14 161 105 10   # Save log
log=$work/run/hvq.log

drag() {
  local x y out=$work/drag.out
  read -r x y <<<"$(centre 14 37 250 46)"
  : >"$out"
  # The source stays until the end: the window asks it for the files
  # after the drop.
  "$dragsource" --linger 1000 100 "$@" >"$out" 2>"$work/drag.err" &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.1; done
  grep -q ready "$out" || fail "the drag source did not start"
  xdotool mousemove --sync 1040 140 mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((1040 + (x - 1040) * step / 8)) $((140 + (y - 140) * step / 8)); sleep 0.05
  done
  # The source sends the next position only once the window answered the
  # last: on a loaded machine the window needs a moment before the release,
  # or the source drops on a position it was never told it may.
  xdotool mousemove --sync $((x + 1)) "$y" sleep 0.4 mousemove --sync "$x" "$y" sleep 0.4
  xdotool mouseup 1
  for _ in $(seq 100); do grep -qE '^(dropped|refused)$' "$out" && break; sleep 0.1; done
  [ "$(tail -n1 "$out")" = dropped ] || fail "the drop of $* was refused"
}
finished() { cat "$log" 2>/dev/null | grep -c '^Finished' || true; }
start_and_wait() {
  local before; before=$(finished)
  click 7 283 50 16   # Start
  for _ in $(seq 600); do [ "$(finished)" -gt "$before" ] && return 0; grep -q '^The build was cancelled' "$log" 2>/dev/null && return 0; sleep 0.2; done
  fail "the build did not end"
}
cbr_mp3() {  # every frame of $1 at one bit rate, and no Xing/Info frame
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
rates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
pos, seen = 0, set()
while pos + 4 <= len(data):
    h = data[pos:pos + 4]
    assert h[0] == 0xFF and h[1] & 0xFE == 0xFA, f"no frame at {pos}"
    kbps, pad = rates[h[2] >> 4], (h[2] >> 1) & 1
    assert b"Xing" not in data[pos:pos + 64] and b"Info" not in data[pos:pos + 64], "a VBR header"
    seen.add(kbps)
    pos += 144000 * kbps // 44100 + pad
assert len(seen) == 1, f"bit rates {seen}"
PY
}

# --- 0. A FLAC dropped with the convert box off is passed over, with one line -----
drag "$work/lib/a.flac"
passed_over='Left out 1 file in formats the game cannot play (FLAC). Tick "Convert other formats and VBR files to MP3 (slower)" and drop them again.'
for _ in $(seq 50); do grep -qxF "$passed_over" "$log" 2>/dev/null && break; sleep 0.1; done
[ "$(grep -cxF "$passed_over" "$log" 2>/dev/null)" = 1 ] || fail "no one line says the FLAC was passed over"
pass "a FLAC dropped with the convert box off is passed over with one line saying how to take it"
click 14 246 242 10   # Convert ...

# --- 1. A FLAC and a VBR MP3, converted ------------------------------------------
drag "$work/lib/a.flac" "$work/lib/b.mp3"
start_and_wait
grep -q '^Converting a.flac to MP3' "$log" || fail "a.flac was not converted"
grep -q '^Converting b.mp3 to MP3' "$log" || fail "the VBR MP3 was not converted"
for copy in HVRFileG00000.mp3 HVRFileG00001.mp3; do
  cbr_mp3 "$music/$copy" || fail "$copy is no CBR MP3"
  grep -q "^$copy" "$music/inflight.m3u" || fail "$copy is not in the playlist"
done
pass "a FLAC and a -V0 MP3 dropped with the box ticked became CBR MP3 copies in the playlist"

# --- 2. Cancel while converting --------------------------------------------------
cp "$music/inflight.m3u" "$work/previous.m3u"
cp "$music/HVRFileG00000.mp3" "$work/previous-copy.mp3"
drag "$work/lib/many"
click 7 283 50 16   # Start
progress=$(timeout 60 xdotool search --sync --onlyvisible --name '^Converting$' | awk 'NR == 1') \
  || fail "no progress view appeared"
sleep 1
if [ -n "$screenshot" ] && command -v import >/dev/null; then
  import -window root "$work/screen.png"
  eval "$(xdotool getwindowgeometry --shell "$progress" | sed 's/^/P/')"
  right=$(( (X + WIDTH > PX + PWIDTH ? X + WIDTH : PX + PWIDTH) + 8 ))
  bottom=$(( (Y + HEIGHT > PY + PHEIGHT ? Y + HEIGHT : PY + PHEIGHT) + 8 ))
  left=$(( (X < PX ? X : PX) - 8 )); top=$(( (Y < PY ? Y : PY) - 8 ))
  [ "$left" -ge 0 ] || left=0; [ "$top" -ge 0 ] || top=0
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$screenshot"
  pass "screenshot $screenshot"
fi
xdotool windowfocus --sync "$progress" || true
xdotool key space   # Cancel has the focus
for _ in $(seq 300); do grep -q '^The build was cancelled.$' "$log" && break; sleep 0.2; done
grep -q '^The build was cancelled.$' "$log" || fail "Cancel did not end the build"
[ "$(grep -c '^Finished' "$log")" = 1 ] || fail "the cancelled build finished"
cmp -s "$music/inflight.m3u" "$work/previous.m3u" || fail "the previous playlist changed"
cmp -s "$music/HVRFileG00000.mp3" "$work/previous-copy.mp3" || fail "a previous copy changed"
! ls -A "$music" | grep -q harvola-part || fail "a temporary is left: $(ls "$music")"
[ -d "$cache" ] || fail "no conversion cache at $cache"
for entry in $(ls -A "$cache"); do
  [[ "$entry" =~ ^([0-9a-f]{32}\.mp3|\.harvola-cache\.lock)$ ]] || fail "a half cache entry: $entry"
done
pass "Cancel during the conversions left the previous playlist, its copies and the cache whole"
