#!/usr/bin/env bash
# Checks the Windows toolchain end to end: cross-builds windows/smoke against
# the dependency prefix, checks that the program imports only DLLs that ship
# with Windows, and runs it under Wine.
#
#   windows/smoke/run.sh [BUILD_DIR]     (or HARVOLA_BUILD=BUILD_DIR)
#
# Needs windows/deps.sh to have run for the same BUILD_DIR. Set
# FRESH_WINEPREFIX=1 to time the set-up of a new Wine prefix.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-${HARVOLA_BUILD:-$repo/build}}
build=$(cd "$build" && pwd)
prefix=$build/windows/deps/prefix
smoke=$build/windows/smoke
wineprefix=$build/windows/wineprefix
host=x86_64-w64-mingw32
failures=0

log() { printf '[windows-smoke] %s\n' "$*"; }
fail() { printf '[windows-smoke] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
seconds_since() { echo "$(( ($(date +%s%N) - $1) / 1000000 ))" | sed -E 's/(...)$/.\1/; s/^\./0./'; }

[ -f "$prefix/lib/pkgconfig/taglib.pc" ] || { echo "run windows/deps.sh $build first" >&2; exit 1; }

t0=$(date +%s%N)
cmake -S "$repo/windows/smoke" -B "$smoke" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DHARVOLA_WINDOWS_DEPS_PREFIX="$prefix" -DHARVOLA_WINEPREFIX="$wineprefix" >/dev/null
cmake --build "$smoke" >"$smoke/build.log" 2>&1 || { cat "$smoke/build.log"; exit 1; }
if grep -q 'warning:' "$smoke/build.log"; then
  grep -A4 'warning:' "$smoke/build.log" >&2
  fail "compiler warnings"
fi
exe=$smoke/smoke.exe
log "built $exe ($(du -h "$exe" | cut -f1)) in $(seconds_since "$t0")s"

# Only DLLs that every Windows has: no libstdc++, libgcc or winpthread.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|ole32|oleaut32|comdlg32|comctl32|ws2_32|winmm|version|bcrypt|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
check_imports() {
  local imports dll
  imports=$($host-objdump -p "$1" | awk '/DLL Name:/ { print $3 }')
  log "$(basename "$1") imports: $(echo $imports)"
  for dll in $imports; do
    [[ ${dll,,} =~ $system_dlls ]] || fail "$(basename "$1") imports non-system DLL $dll"
  done
}
check_imports "$exe"
check_imports "$smoke/convert_smoke.exe"

if [ "${FRESH_WINEPREFIX:-0}" = 1 ]; then
  rm -rf "$wineprefix"
fi
wine_run=("$repo/windows/wine-run.sh" --prefix "$wineprefix")

# Runs the program with the given arguments; sets $out and $code.
run_smoke() {
  local t
  t=$(date +%s%N)
  code=0
  out=$("${wine_run[@]}" "$exe" "$@" 2>&1) || code=$?
  log "ran $(basename "$exe") $* in $(seconds_since "$t")s, exit code $code"
  printf '%s\n' "$out" | sed 's/^/    /'
}

# Little-endian bytes of $1 in $2 bytes, as printf %b escapes.
le() {
  local i
  for ((i = 0; i < $2; i++)); do printf '\\x%02x' $(( ($1 >> (8 * i)) & 255 )); done
}

# One second of 16-bit mono silence at 44.1 kHz.
write_silent_wav() {
  local data=88200
  {
    printf 'RIFF%bWAVEfmt %b' "$(le $((36 + data)) 4)" "$(le 16 4)"
    printf '%b' "$(le 1 2)$(le 1 2)$(le 44100 4)$(le 88200 4)$(le 2 2)$(le 16 2)"
    printf 'data%b' "$(le $data 4)"
    head -c "$data" /dev/zero
  } >"$1"
}

expect() {  # expect WHAT CODE TEXT
  [ "$code" = "$2" ] || fail "$1: exit code $code, expected $2"
  grep -qF -- "$3" <<<"$out" || fail "$1: output lacks \"$3\""
}

run_smoke
expect "in-memory tag" 0 'title "Grüße aus Wine ✓"'
expect "decoder" 0 'libmpg123 decoder:'

run_smoke 'C:\no\such\file.mp3'
expect "missing file" 2 'TagLib cannot read C:\no\such\file.mp3'

if command -v lame >/dev/null; then
  mp3=$smoke/Grüße.mp3
  wav=$smoke/silence.wav
  write_silent_wav "$wav"
  lame --quiet -m m --id3v2-only --id3v2-utf16 --tt "Grüße ✓" "$wav" "$mp3"
  run_smoke 'Z:'"${mp3//\//\\}"
  expect "UTF-8 file name and tag" 0 'title "Grüße ✓"'
  expect "mpg123 format" 0 '44100 Hz, 1 channel(s)'
else
  log "lame not installed: skipping the MP3 file check"
fi

# On a terminal Wine draws the console with escape sequences; what is left
# without them must be the same text.
if command -v script >/dev/null; then
  out=$(script -qec "$(printf '%q ' "${wine_run[@]}" "$exe")" /dev/null 2>&1 \
        | sed -E 's/\x1b\[[?0-9;]*[a-zA-Z]//g; s/\x1b\][^\x07]*\x07//g') && code=0 || code=$?
  log "ran smoke.exe on a terminal, exit code $code"
  printf '%s\n' "$out" | sed 's/^/    /'
  expect "terminal output" 0 'title "Grüße aus Wine ✓"'
fi

# FFmpeg and LAME. Files made here by the Linux ffmpeg, one per demuxer and
# decoder family, decode under Wine; the lossless ones to the very samples the
# Linux FFmpeg gives. A tone goes through LAME and back.
if command -v ffmpeg >/dev/null; then
  tones=$smoke/tones
  rm -rf "$tones" && mkdir -p "$tones"
  make_tone() {  # make_tone FILE FFMPEG-OUTPUT-ARGS...
    local file=$1; shift
    ffmpeg -v error -nostdin -f lavfi -i 'sine=frequency=440:duration=1:sample_rate=44100' \
      -af 'pan=stereo|c0=c0|c1=0.5*c0' "$@" "$tones/$file"
  }
  lossless=(tone.flac tone.oga tone.m4a tone.aiff tone.wav)
  lossy=(tone.opus tone.ogg tone.wma tone.aac tone.mp3)
  make_tone tone.flac -c:a flac
  make_tone tone.oga  -c:a flac
  make_tone tone.m4a  -c:a alac
  make_tone tone.aiff -c:a pcm_s16be
  make_tone tone.wav  -c:a pcm_s24le
  make_tone tone.opus -c:a libopus -b:a 96k
  make_tone tone.ogg  -c:a libvorbis
  make_tone tone.wma  -c:a wmav2
  make_tone tone.aac  -c:a aac
  make_tone tone.mp3  -c:a libmp3lame -b:a 128k
  convert_args=()
  for f in "${lossless[@]}" "${lossy[@]}"; do convert_args+=("$(printf 'Z:%s' "${tones//\//\\}\\$f")"); done
  exe=$smoke/convert_smoke.exe
  run_smoke "${convert_args[@]}"
  expect "FFmpeg and LAME" 0 'decoded back with mp3float: 44100 Hz, 2 channel(s)'
  # The same samples, encoded by the Linux LAME with the same settings, must
  # give the same MP3 bytes.
  if command -v lame >/dev/null; then
    ffmpeg -v error -nostdin -i "$tones/tone.flac" -c:a pcm_s16le "$tones/tone16.wav"
    lame --quiet -b 128 -m j -q 3 -t "$tones/tone16.wav" "$tones/linux.mp3"
    linux=$(md5sum <"$tones/linux.mp3" | cut -d' ' -f1)
    if grep -q "bytes of MP3, md5 $linux" <<<"$out"; then
      log "LAME: the same MP3 bytes as the Linux LAME"
    else
      fail "LAME: other MP3 bytes than the Linux LAME gives ($linux)"
    fi
  fi
  for f in "${lossless[@]}" "${lossy[@]}"; do
    linux=$(ffmpeg -v error -nostdin -i "$tones/$f" -f s16le - | md5sum | cut -d' ' -f1)
    line=$(grep -F "\\$f: " <<<"$out" | tr -d '\r') || { fail "$f: not decoded"; continue; }
    if [[ $line == *"s16 md5 $linux" ]]; then
      log "$f: the same samples as the Linux FFmpeg"
    elif [[ " ${lossless[*]} " == *" $f "* ]]; then
      fail "$f: other samples than the Linux FFmpeg gives ($linux)"
    else
      log "$f: decoded, other samples than the Linux FFmpeg gives (lossy, allowed)"
    fi
  done
else
  log "ffmpeg not installed: skipping the FFmpeg and LAME check"
fi

t0=$(date +%s%N)
if (cd "$smoke" && ctest --output-on-failure >"$smoke/ctest.log" 2>&1); then
  log "ctest through Wine: $(grep -E 'tests passed|tests failed' "$smoke/ctest.log") ($(seconds_since "$t0")s)"
else
  cat "$smoke/ctest.log" >&2
  fail "ctest"
fi

log "wine prefix $wineprefix: $(du -sh "$wineprefix" | cut -f1)"
if [ "$failures" -gt 0 ]; then
  log "$failures check(s) failed"
  exit 1
fi
log "all checks passed"
