#!/usr/bin/env bash
# Builds the same playlists with the Linux harvola-build and with
# harvola-build.exe under Wine, and checks that both leave the same bytes
# behind: playlists, numbered copies and file names, after a Gameplay build,
# a Login Screen build, a second build over the first, a reset, and a build
# after the reset. Only the status lines may differ (they show the paths).
# Then harvola-build.exe on a Polish system writes by default what the Linux
# program writes with --code-page WINDOWS-1250.
#
#   tests/windows/compare-builds.sh LINUX_HARVOLA_BUILD WINDOWS_HARVOLA_BUILD_EXE [WORK_DIR]
#
# The library is made here with lame: non-ASCII file names, folder names and
# tags (UTF-16 and Latin-1 frames), a VBR track, and a file that is no MP3;
# the sources that --convert takes with flac, ffmpeg and oggenc, lossless and
# lossy; MP3s of every kind of stream for --even-loudness.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/two-programs.sh" "$@"

rm -rf "$work/library" "$work/game-linux" "$work/game-windows" "$work/out"
mkdir -p "$work/library/Sous-dossier é" "$work/game-linux" "$work/game-windows" "$work/out"

# --- the library ------------------------------------------------------------
export LC_ALL=C.UTF-8
# A 16-bit stereo WAV file whose samples are a fixed byte pattern: the same
# audio every run.
le() {  # le VALUE BYTES: VALUE little-endian, as printf escapes
  local i
  for ((i = 0; i < $2; i++)); do printf '\\x%02x' $(( ($1 >> (8 * i)) & 255 )); done
}
wav() {  # wav OUT PATTERN BYTES
  local bytes=$(( $3 / 4 * 4 ))
  { printf 'RIFF'; printf "$(le $((36 + bytes)) 4)"; printf 'WAVEfmt '
    printf "$(le 16 4)$(le 1 2)$(le 2 2)$(le 44100 4)$(le 176400 4)$(le 4 2)$(le 16 2)"
    printf 'data'; printf "$(le "$bytes" 4)"
    head -c "$bytes" < <(yes "$2"); } >"$1"
}
encode() {  # encode OUT PATTERN BYTES LAME-ARGS...
  local out=$1 pattern=$2 bytes=$3; shift 3
  wav "$work/in.wav" "$pattern" "$bytes"
  lame --quiet "$@" "$work/in.wav" "$out"
}
lib=$work/library
encode "$lib/Café del Mar.mp3"           'Harvola 1' 700000 -b 128 --id3v2-only --id3v2-utf16 \
       --tt 'Nuit d’été à Paris' --ta 'Émilie' --tl 'Ça va'
encode "$lib/Motörhead – Ace.mp3"         'zaq-2!' 500000 -b 160 --id3v2-only --id3v2-latin1 \
       --tt 'Ace of Spädes' --ta 'Motörhead'
encode "$lib/日本の歌.mp3"                 'third' 400000 -b 96 --id3v2-only --id3v2-utf16 \
       --tt '夜の歌 € Ж' --ta 'アーティスト'
encode "$lib/no tags.mp3"                 'plain' 300000 -b 128 -t
encode "$lib/variable.mp3"                'vbr vbr vbr' 600000 -V 2
encode "$lib/Sous-dossier é/Ωmega.mp3"    'omega' 350000 -b 192 --id3v1-only --tt 'Omega' --ta 'Band'
printf 'not an mp3 at all\n' >"$lib/Sous-dossier é/readme.mp3"

# --- the two programs -------------------------------------------------------
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# run NAME ARGS...: runs both programs on their own game folder with the same
# arguments; every game folder, library or work folder path is given as @GAME,
# @LIB or @WORK. The Linux program also gets the arguments in linux_extra,
# Wine the variables in windows_env (NAME=VALUE).
linux_extra=()
windows_env=()
# Converted copies are cached in the user's cache folder: the Linux
# program's goes to the work folder, the Windows one's is in the Wine prefix.
linux_env=(XDG_CACHE_HOME="$work/cache-linux")
run() {
  local name=$1; shift
  local linux_args=("${linux_extra[@]}") windows_args=() a
  for a in "$@"; do
    case $a in
      @GAME) linux_args+=("$work/game-linux"); windows_args+=("$(windows_path "$work/game-windows")") ;;
      @LIB*) linux_args+=("$lib${a#@LIB}"); windows_args+=("$(windows_path "$lib${a#@LIB}")") ;;
      @WORK*) linux_args+=("$work${a#@WORK}"); windows_args+=("$(windows_path "$work${a#@WORK}")") ;;
      *) linux_args+=("$a"); windows_args+=("$a") ;;
    esac
  done
  local linux_status=0 windows_status=0
  env "${linux_env[@]}" "$linux_exe" "${linux_args[@]}" >"$work/out/$name.linux.txt" 2>&1 || linux_status=$?
  (cd "$work/out" && env "${windows_env[@]}" "${wine_run[@]}" "$windows_exe" "${windows_args[@]}") \
    >"$work/out/$name.windows.txt" 2>&1 || windows_status=$?
  if [ "$linux_status" != "$windows_status" ]; then
    echo "FAIL $name: exit status $linux_status on Linux, $windows_status on Windows" >&2
    tail -n 5 "$work/out/$name.linux.txt" "$work/out/$name.windows.txt" >&2
    exit 1
  fi
  compare "$name"
  # The status lines must match too, once the paths are written the same way
  # (each system has its own cache folder, and its own reason for the same
  # code page: the locale on Linux, the system's page on Windows).
  local cache_line='s|^# Conversion cache: .*|# Conversion cache: (the user'"'"'s)|'
  local page_line='s|^\(# Code page: [^ ]*\) (.*)$|\1 (the reason)|'
  sed -e 's/\r$//' -e 's|\\|/|g' -e "s|Z:$work/game-windows|$work/game-linux|g" -e "s|Z:$work/|$work/|g" \
    -e "$cache_line" -e "$page_line" "$work/out/$name.windows.txt" >"$work/out/$name.windows-as-linux.txt"
  if ! diff <(sed -e "$cache_line" -e "$page_line" "$work/out/$name.linux.txt") "$work/out/$name.windows-as-linux.txt" >&2; then
    echo "FAIL $name: the status lines differ beyond their paths" >&2
    exit 1
  fi
}

# The music folders must match name for name and byte for byte.
compare() {
  local name=$1 listing_linux listing_windows
  listing_linux=$(cd "$work/game-linux" && find . -mindepth 1 | LC_ALL=C sort)
  listing_windows=$(cd "$work/game-windows" && find . -mindepth 1 | LC_ALL=C sort)
  if [ "$listing_linux" != "$listing_windows" ]; then
    echo "FAIL $name: the game folders hold different entries" >&2
    diff <(echo "$listing_linux") <(echo "$listing_windows") >&2 || true
    exit 1
  fi
  if ! diff -r "$work/game-linux" "$work/game-windows" >"$work/out/$name.diff" 2>&1; then
    echo "FAIL $name: files differ" >&2
    cat "$work/out/$name.diff" >&2
    exit 1
  fi
  local files
  files=$(cd "$work/game-linux" && find . -type f | wc -l)
  echo "ok   $name ($files files alike)"
}

run gameplay     --game-folder @GAME --allow-vbr @LIB
run login        --game-folder @GAME --type login --max-size-mb 1 "@LIB/Sous-dossier é" "@LIB/日本の歌.mp3"
run gameplay-again --game-folder @GAME @LIB "@LIB/Café del Mar.mp3"
run file-names   --game-folder @GAME --use-file-names --code-page UTF-8 @LIB
run reset        --reset --game-folder @GAME
run after-reset  --game-folder @GAME --code-page WINDOWS-1250 --allow-vbr @LIB
run bad-page     --game-folder @GAME --code-page UTF-16 @LIB

# Alike is not enough: the titles must have come through in the code page.
grep -q $'Nuit d\x92\xe9t\xe9 ? Paris' "$work/game-windows/res/Sound/Music/inflight.m3u" \
  || { echo "FAIL: the Windows-1250 title is missing from inflight.m3u" >&2; exit 1; }

# --- the system's code page -------------------------------------------------
# Without --code-page, harvola-build.exe writes the ANSI code page of the
# Windows it runs on. Wine takes it from the locale: Windows-1252 under
# C.UTF-8, as above, and Windows-1250 under pl_PL.UTF-8, made here as Debian
# has no Polish locale made. The Linux program takes the page Wine would
# give the game in its locale: the same bytes, with no --code-page.
mkdir -p "$work/polish"
encode "$work/polish/lodz.mp3" 'lodz' 300000 -b 128 --id3v2-only --id3v2-utf16 --tt 'Łódź Fabryczna'
if [ ! -d "$work/locales/pl_PL.UTF-8" ]; then
  [ -f /usr/share/i18n/locales/pl_PL ] || { echo "FAIL: no Polish locale to make (Debian's package locales)" >&2; exit 1; }
  mkdir -p "$work/locales"
  localedef -i pl_PL -f UTF-8 "$work/locales/pl_PL.UTF-8"
fi
run english      --game-folder @GAME @WORK/polish
LC_ALL=C grep -q $'^#EXTINF:[0-9]*,?\xf3d? Fabryczna\r$' "$work/game-windows/res/Sound/Music/inflight.m3u" \
  || { echo "FAIL: the default title on an English system is not in Windows-1252" >&2; exit 1; }
linux_env+=(LC_ALL=pl_PL.UTF-8)
windows_env=(LC_ALL=pl_PL.UTF-8 LOCPATH="$work/locales")
run polish       --game-folder @GAME @WORK/polish
unset 'linux_env[-1]'
windows_env=()
LC_ALL=C grep -q $'^#EXTINF:[0-9]*,\xa3\xf3d\x9f Fabryczna\r$' "$work/game-windows/res/Sound/Music/inflight.m3u" \
  || { echo "FAIL: the default title on a Polish system is not in Windows-1250" >&2; exit 1; }

# --- converting --------------------------------------------------------------
# With --convert, what the game cannot play becomes CBR MP3s made by FFmpeg
# and LAME, which must give the same bytes on both systems: lossless sources
# (FLAC, ALAC in .m4a, AIFF, 24-bit WAV, a mono 22.05 kHz WAV that is
# resampled) and a VBR MP3; music-like and lossy sources follow below. The
# sources are made anew each run, so the first build converts them all; the
# second takes the copies from each program's cache.
conv=$work/convert
rm -rf "$conv" "$work/cache-linux"
mkdir -p "$conv"
wav "$work/in.wav" 'Harvola converts' 800000
made_by_ffmpeg() {  # made_by_ffmpeg OUT FFMPEG-ARGS...
  local out=$1; shift
  ffmpeg -v error -nostdin -y -i "$work/in.wav" "$@" "$out"
}
flac --silent -f -T 'TITLE=Chanson d’été' -T 'ARTIST=Émilie' -o "$conv/Chanson d’été.flac" "$work/in.wav"
made_by_ffmpeg "$conv/Ωmega.m4a" -c:a alac -metadata title='Ωmega'
made_by_ffmpeg "$conv/big-endian.aiff" -c:a pcm_s16be
made_by_ffmpeg "$conv/24-bit.wav" -af 'volume=0.8' -c:a pcm_s24le
made_by_ffmpeg "$conv/mono 22 kHz.wav" -ac 1 -ar 22050 -c:a pcm_s16le
lame --quiet -V 2 "$work/in.wav" "$conv/variable.mp3"
run convert       --game-folder @GAME --convert --debug @WORK/convert
run convert-again --game-folder @GAME --convert --debug --use-file-names @WORK/convert
for expected in 'convert:# Converted: 6, from the cache: 0' 'convert-again:# Converted: 0, from the cache: 6'; do
  grep -qxF "${expected#*:}" "$work/out/${expected%%:*}.linux.txt" \
    || { echo "FAIL ${expected%%:*}: no line \"${expected#*:}\"" >&2; exit 1; }
done

# --- music-like sources, lossless and lossy ----------------------------------
# Noise with a tone, where LAME's psychoacoustic model and quantizer decide
# on every granule, and lossy sources whose decoders compute in floats: each
# converted copy the same bytes on both systems (the Windows build computes
# with glibc's math functions, as the Linux build does). Every case is a
# source made from the WAV of its seed.
music=$work/music
rm -rf "$music"
mkdir -p "$music"
music_wav() {  # music_wav OUT SEED
  ffmpeg -v error -nostdin -y -f lavfi -i "anoisesrc=d=5:c=pink:seed=$2:a=0.25" \
    -f lavfi -i "sine=f=$((220 + 31 * $2)):d=5" \
    -filter_complex '[0][1]amix=inputs=2,aformat=channel_layouts=stereo' -ar 44100 -c:a pcm_s16le "$1"
}
music_sources=(
  # name             seed  how it is made from the seed's WAV
  "noise-1.flac      1     flac"
  "noise-2.flac      2     flac"
  "noise-3.flac      3     flac"
  "noise-4.flac      4     flac"
  "noise-5.wav       5     copy"
  "noise-6.wav       6     ffmpeg -af volume=0.3 -c:a pcm_s24le"
  "aac.m4a           7     ffmpeg -c:a aac -b:a 160k"
  "wma.wma           8     ffmpeg -c:a wmav2 -b:a 128k"
  "opus.opus         9     ffmpeg -c:a libopus -b:a 96k"
  "vbr.mp3           10    lame -V 2"
  "vorbis.ogg        11    oggenc -q 4"
)
for entry in "${music_sources[@]}"; do
  read -r name seed how args <<<"$entry"
  music_wav "$work/seed.wav" "$seed"
  case $how in
    flac) flac --silent -f -o "$music/$name" "$work/seed.wav" ;;
    copy) cp "$work/seed.wav" "$music/$name" ;;
    # shellcheck disable=SC2086  # the table's arguments, word by word
    ffmpeg) ffmpeg -v error -nostdin -y -i "$work/seed.wav" $args "$music/$name" ;;
    lame) lame --quiet $args "$work/seed.wav" "$music/$name" ;;
    oggenc) oggenc -Q $args -o "$music/$name" "$work/seed.wav" ;;
  esac
done
# Vorbis is copied as it is here; the game plays it. The VBR MP3 is converted.
run music         --game-folder @GAME --convert --debug @WORK/music

# --- even loudness --------------------------------------------------------------
# MP3s that are copied get whole 1.5 dB steps in every granule's global_gain:
# the same measurements (the debug lines), the same gains (the loudness
# lines) and the same bytes on both systems, for every kind of MPEG stream.
# Tracks that are converted get the exact gain before LAME, Vorbis among
# them, and must match as well; the VBR MP3, allowed, is a copy.
loud=$work/loudness
rm -rf "$loud"
mkdir -p "$loud"
loud_sources=(
  # name                    seed  volume  lame arguments
  "cbr-320-joint.mp3        12    8.0     -b 320"
  "cbr-128-stereo-crc.mp3   13    0.5     -b 128 -m s -p"
  "cbr-64-mono.mp3          14    0.03    -b 64 -m m"
  "cbr-160-dual.mp3         15    0.2     -b 160 -m d"
  "mpeg2-22khz.mp3          16    0.1     -b 64 --resample 22.05"
  "mpeg25-11khz-crc.mp3     17    0.4     -b 32 --resample 11.025 -p"
)
for entry in "${loud_sources[@]}"; do
  read -r name seed volume args <<<"$entry"
  music_wav "$work/seed.wav" "$seed"
  ffmpeg -v error -nostdin -y -i "$work/seed.wav" -af "volume=$volume" "$work/loud.wav"
  # shellcheck disable=SC2086  # the table's arguments, word by word
  lame --quiet $args "$work/loud.wav" "$loud/$name"
done
run loudness      --game-folder @GAME --even-loudness --debug @WORK/loudness
run loudness-convert --game-folder @GAME --even-loudness --convert --allow-vbr --debug @WORK/loudness @WORK/music
# Alike is not enough: the copies must have been changed.
for expected in 'loudness:lowered by' 'loudness:raised by' 'loudness-convert:Loudness of vorbis.ogg: '; do
  grep -qF "${expected#*:}" "$work/out/${expected%%:*}.linux.txt" \
    || { echo "FAIL ${expected%%:*}: no line with \"${expected#*:}\"" >&2; exit 1; }
done

echo "Linux and Windows builds left identical files in $work"
