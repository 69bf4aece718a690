#!/usr/bin/env bash
# Unix links in the music folder, met by harvola-build.exe under Wine, as a
# player who links their own music library into a game folder makes them.
# Wine lists a link to a folder as a reparse point and a link to a file as a
# plain file, and opens what either leads to whatever the open asks for: a
# removal or rename through that handle acts on the target.
#
# A reset with links in the music folder and in a sub-folder of it, a reset
# through a linked res, Sound or Music, and a build that meets links at the
# names of its playlist, its copies, old copies, leftovers and its log must
# leave the player's folder as it was, entry for entry and byte for byte. A link to a
# folder stays, named by the line the Linux program gives for a link it does
# not delete; a link to a file goes as it goes on Linux. Everything else is
# what the Linux program gives: statuses, lines, the playlist and copies.
#
#   tests/windows/links-under-wine.sh LINUX_HARVOLA_BUILD WINDOWS_HARVOLA_BUILD_EXE [WORK_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/two-programs.sh" "$@"
export LC_ALL=C.UTF-8

fail() { echo "FAIL $*" >&2; exit 1; }

# --- the player's music and the library --------------------------------------
rm -rf "$work/player" "$work/pristine" "$work/library" "$work/out"
mkdir -p "$work/player/Album é/CD 2" "$work/library" "$work/out"
player=$work/player
tone() {  # tone OUT FREQUENCY TITLE: two seconds of a sine, as a 128 kbit/s MP3
  ffmpeg -v error -nostdin -y -f lavfi -i "sine=frequency=$2:duration=2" -ac 2 -ar 44100 "$work/in.wav"
  lame --quiet -b 128 --tt "$3" --ta 'Band' "$work/in.wav" "$1"
}
tone "$player/first.mp3" 330 'First'
tone "$player/Album é/second.mp3" 440 'Second'
tone "$player/Album é/CD 2/third.mp3" 550 'Third'
printf 'the player’s own notes\n' >"$player/notes.txt"
cp -a "$player" "$work/pristine"
tone "$work/library/one.mp3" 660 'One'
tone "$work/library/two.mp3" 770 'Two'

# The player's folder must be as it was: the same entries, the same bytes.
untouched() {  # untouched WHAT
  local now before
  [ -d "$player" ] || fail "$1: the player's folder is gone"
  now=$(cd "$player" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
  before=$(cd "$work/pristine" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
  [ "$now" = "$before" ] || { diff <(echo "$before") <(echo "$now") >&2 || true; fail "$1: the player's folder changed"; }
  diff -r --no-dereference "$work/pristine" "$player" >&2 || fail "$1: a file of the player's folder changed"
}

# The link at PATH is still there and still leads to TARGET.
still_links() {  # still_links WHAT PATH TARGET
  [ -L "$2" ] && [ "$(readlink "$2")" = "$3" ] || fail "$1: the link $2 is gone or changed"
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Runs harvola-build.exe; its standard output and error, with the paths
# written as on Linux, go to out/NAME.out and out/NAME.err, its exit status
# to out/NAME.status.
run_windows() {  # run_windows NAME ARGS...
  local name=$1 status=0; shift
  (cd "$work/out" && "${wine_run[@]}" "$windows_exe" "$@") >"$work/out/$name.raw-out" 2>"$work/out/$name.raw-err" \
    || status=$?
  echo "$status" >"$work/out/$name.status"
  local stream
  for stream in out err; do
    sed -e 's/\r$//' -e 's|\\|/|g' -e "s|Z:$work/|$work/|g" "$work/out/$name.raw-$stream" >"$work/out/$name.$stream"
  done
}
expect_status() {  # expect_status NAME STATUS
  [ "$(cat "$work/out/$1.status")" = "$2" ] \
    || { cat "$work/out/$1.out" "$work/out/$1.err" >&2; fail "$1: exit status $(cat "$work/out/$1.status"), not $2"; }
}
expect_lines() {  # expect_lines NAME STREAM LINE...: these lines, in this order, are all STREAM holds
  local name=$1 stream=$2; shift 2
  diff <(printf '%s\n' "$@") "$work/out/$name.$stream" >&2 || fail "$name: not the lines expected on $stream"
}

# --- a reset --------------------------------------------------------------------
# A link to the folder in the music folder, another in a sub-folder of it,
# and a link to one of its files, which Wine lists as a plain file.
game=$work/game-reset
music=$game/res/Sound/Music
rm -rf "$game"
mkdir -p "$music/sub"
printf 'an old copy\n' >"$music/HVRFileG00000.mp3"
printf '#EXTM3U\nHVRFileG00000.mp3\n' >"$music/inflight.m3u"
printf 'kept nowhere\n' >"$music/sub/leftover.txt"
ln -s "$player" "$music/linked"
ln -s "$player" "$music/sub/linked"
ln -s "$player/first.mp3" "$music/song.mp3"
run_windows reset --reset --game-folder "$(windows_path "$game")"
untouched reset
still_links reset "$music/linked" "$player"
still_links reset "$music/sub/linked" "$player"
# Everything else went, the link to a file as the link, as on Linux. A link
# to a folder cannot go without taking what it leads to under Wine: each
# stays with the Linux program's line for a link it does not delete, and the
# reset fails as a Linux reset fails for any entry it leaves.
[ "$(cd "$music" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" = "./linked ./sub ./sub/linked " ] \
  || fail "reset: the music folder holds $(cd "$music" && find . -mindepth 1 | tr '\n' ' ')"
expect_status reset 1
expect_lines reset out "Could not delete $music/linked: it is a link" "Could not delete $music/sub/linked: it is a link"
expect_lines reset err "harvola-build: The music folder $music is not empty: 2 entries could not be deleted."
echo "ok   reset: the links to folders and the player's folder are left as they were"

# --- a reset through a linked res, Sound or Music ---------------------------------
# Refused with nothing deleted, as on Linux: the same status and message.
for linked in res Sound Music; do
  for side in windows linux; do
    game=$work/game-$side
    rm -rf "$game"
    case $linked in
      res) mkdir -p "$game"; ln -s "$work/player" "$game/res" ;;
      Sound) mkdir -p "$game/res"; ln -s "$work/player" "$game/res/Sound" ;;
      Music) mkdir -p "$game/res/Sound"; ln -s "$work/player" "$game/res/Sound/Music" ;;
    esac
  done
  run_windows "linked-$linked" --reset --game-folder "$(windows_path "$work/game-windows")"
  linux_status=0
  "$linux_exe" --reset --game-folder "$work/game-linux" >"$work/out/linked-$linked.linux-out" \
    2>"$work/out/linked-$linked.linux-err" || linux_status=$?
  untouched "linked $linked"
  expect_status "linked-$linked" "$linux_status"
  for stream in out err; do
    sed "s|$work/game-windows|$work/game-linux|g" "$work/out/linked-$linked.$stream" \
      | diff "$work/out/linked-$linked.linux-$stream" - >&2 || fail "linked $linked: not the Linux program's $stream"
  done
done
echo "ok   reset: a linked res, Sound or Music is refused as on Linux, and nothing is deleted"

# --- a build that meets links -----------------------------------------------------
# Links at the names of the playlist and of a copy it writes, of old copies
# (to a file and to the folder) and of a leftover of a cut-off build, and a
# link to the folder that the build does not touch. The Linux program builds
# in a game folder with the same links; the playlist and copies must match,
# and the links to files go as they go there.
game=$work/game-build
music=$game/res/Sound/Music
rm -rf "$game" "$work/game-linux"
links() {  # links MUSIC_FOLDER
  mkdir -p "$1"
  ln -s "$player/notes.txt" "$1/inflight.m3u"
  ln -s "$player/first.mp3" "$1/HVRFileG00000.mp3"
  ln -s "$player/Album é/second.mp3" "$1/HVRFileG00050.mp3"
  ln -s "$player" "$1/HVRFileG00051.mp3"
  ln -s "$player/Album é/CD 2/third.mp3" "$1/HVRFileG00003.mp3.harvola-part"
  ln -s "$player" "$1/linked"
}
links "$music"
links "$work/game-linux/res/Sound/Music"
# Each program saves its log in the folder it runs in, where hvq.log is a
# link to one of the player's files.
rm -rf "$work/out-linux"
mkdir -p "$work/out-linux"
ln -sfn "$player/notes.txt" "$work/out/hvq.log"
ln -sfn "$player/notes.txt" "$work/out-linux/hvq.log"
run_windows build --game-folder "$(windows_path "$game")" --save-log "$(windows_path "$work/library")"
(cd "$work/out-linux" && "$linux_exe" --game-folder "$work/game-linux" --save-log "$work/library") \
  >"$work/out/build.linux" 2>"$work/out/build.linux-err" || fail "build: the Linux build failed"
untouched build
still_links build "$music/HVRFileG00051.mp3" "$player"
still_links build "$music/linked" "$player"
expect_status build 0
listing_linux=$(cd "$work/game-linux/res/Sound/Music" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
listing_windows=$(cd "$music" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
[ "$listing_windows" = "$(printf '%s\n' "$listing_linux" "l ./HVRFileG00051.mp3" | LC_ALL=C sort)" ] \
  || fail "build: the music folder holds $listing_windows, the Linux one $listing_linux"
for name in inflight.m3u HVRFileG00000.mp3 HVRFileG00001.mp3; do
  cmp "$work/game-linux/res/Sound/Music/$name" "$music/$name" >&2 || fail "build: $name differs from the Linux build's"
done
# The status lines are the Linux build's, and a line for the link left.
sed -e "s|$game/|$work/game-linux/|g" -e "s|$work/out/|$work/out-linux/|g" "$work/out/build.out" \
  | diff <(sed "/^Finished$/i Could not delete $work/game-linux/res/Sound/Music/HVRFileG00051.mp3: it is a link" \
             "$work/out/build.linux") - >&2 \
  || fail "build: the status lines are not the Linux build's and one for the link left"
sed -e "s|$work/out/|$work/out-linux/|g" "$work/out/build.err" | diff "$work/out/build.linux-err" - >&2 \
  || fail "build: not the Linux build's errors"
still_links build "$work/out/hvq.log" "$player/notes.txt"
echo "ok   build: the player's folder is as it was, the playlist and copies are the Linux build's"
