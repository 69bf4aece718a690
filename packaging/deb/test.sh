#!/usr/bin/env bash
# Checks the Debian package as a player gets it: lintian, then an install in a
# clean Debian 12 made with mmdebstrap, where harvola-build builds a playlist
# of two tracks and the Harvola window opens on Xvfb and closes.
#
#   packaging/deb/test.sh BUILD_DIR PACKAGE.deb
#
# BUILD_DIR/chroot keeps the base system as a tarball and apt's downloaded
# packages, so a second run only unpacks them. Needs root (or $SUDO) for
# mmdebstrap, mounts and chroot, and the Debian archive this machine's apt
# sources name.
set -euo pipefail
shopt -s inherit_errexit

suite=bookworm
build=${1:?build folder}
deb=${2:?package}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

log() { printf '[test-deb] %s\n' "$*"; }
die() { printf '[test-deb] FAILED: %s\n' "$*" >&2; exit 1; }
source "$here/../install-missing.sh"

script_start=$(date +%s)
timings=()
phase_start=$script_start
phase_done() {
  local now; now=$(date +%s)
  timings+=("$(printf '%-22s %4ss' "$1" $((now - phase_start)))")
  phase_start=$now
}

[ -f "$deb" ] || die "no package at $deb"
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
mkdir -p "$build/chroot"
work=$(cd "$build/chroot" && pwd)
# mmdebstrap checks the archive's keys with gpg.
install_missing lintian mmdebstrap gpg debian-archive-keyring appstream desktop-file-utils lame perl
phase_done tools

# --- The package's own checks ---------------------------------------------

log "lintian $(basename "$deb")"
lintian --fail-on error --display-info "$deb" || die "lintian reports errors"
unpacked=$work/unpacked
rm -rf "$unpacked" && dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml \
  || die "appstreamcli does not accept the metainfo file"
desktop-file-validate "$unpacked"/usr/share/applications/harvola.desktop \
  || die "desktop-file-validate does not accept the desktop entry"
phase_done lintian

# --- A clean Debian ---------------------------------------------------------

# The archive this machine's apt uses, for the suite and its updates.
mapfile -t sources < <(bash "$here/machine-sources.sh" "$suite")
[ ${#sources[@]} -gt 0 ] || die "this machine's apt sources name no archive for $suite"
base=$work/$suite-base.tar
base_key="mmdebstrap --variant=apt $suite ${sources[*]}"
if [ ! -f "$base" ] || [ "$(cat "$base.key" 2>/dev/null)" != "$base_key" ]; then
  log "making the base system with mmdebstrap (kept in $base)"
  rm -f "$base" "$base.key"
  # The name's ending tells mmdebstrap to write a tarball. apt's lists stay,
  # so the update in each run only fetches what changed.
  partial=$work/partial-base.tar
  $SUDO mmdebstrap --quiet --variant=apt --skip=cleanup/apt/lists "$suite" "$partial" "${sources[@]}"
  mv "$partial" "$base"
  printf '%s\n' "$base_key" >"$base.key"
fi
phase_done base-system

root=$work/root
archives=$work/archives
mounts=()
xvfb_pid=
window_pid=
cleanup() {
  local pid m i
  for pid in $window_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  window_pid= xvfb_pid=
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=${mounts[$i]}
    $SUDO umount -R "$m" 2>/dev/null || $SUDO umount -R -l "$m" || true
  done
  mounts=()
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in_root() {
  $SUDO mount "$@"
  mounts+=("${*: -1}")
}

# The system lives in memory: unpacking is quick, and unmounting removes it.
if findmnt -rn -o TARGET | grep -qE "^$root(/|\$)"; then
  die "something is still mounted at $root (an earlier run that was killed?)"
fi
$SUDO rm -rf --one-file-system "$root"
mkdir -p "$root" "$archives"
mount_in_root -t tmpfs -o size=3g,mode=755 harvola-test-root "$root"
$SUDO tar -C "$root" --numeric-owner -xpf "$base"
mount_in_root -t proc proc "$root/proc"
# A /dev of its own with the few devices a system needs, each the host's.
mount_in_root -t tmpfs -o mode=755,nosuid devices "$root/dev"
for device in null zero full random urandom tty; do
  $SUDO touch "$root/dev/$device"
  mount_in_root --bind "/dev/$device" "$root/dev/$device"
done
$SUDO mkdir -p -m 1777 "$root/dev/shm"
$SUDO ln -s /proc/self/fd "$root/dev/fd"
mount_in_root --bind "$archives" "$root/var/cache/apt/archives"
$SUDO cp /etc/resolv.conf "$root/etc/resolv.conf"

# Commands run in the chroot as root, or as a player: uid 1000 with its home.
# Arrays, not functions, so `"${in_root[@]}" prog &` gives prog's own pid.
in_root=($SUDO chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
         LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
as_player=($SUDO chroot "$root" /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups
           /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/player LC_ALL=C.UTF-8)
in_root() { "${in_root[@]}" "$@"; }
as_player() { "${as_player[@]}" "$@"; }
phase_done unpack-base

# --- Install ----------------------------------------------------------------

in_root apt-get -qq update
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/before.txt"
cp "$deb" "$root/tmp/"
log "apt-get install ./$(basename "$deb")"
in_root apt-get -q -y --no-install-recommends install "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 \
  || { tail -n 30 "$work/install.log" >&2; die "apt-get install failed (log: $work/install.log)"; }
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/after.txt"
added=$(comm -13 "$work/before.txt" "$work/after.txt")
log "installed $(echo "$added" | wc -l) packages: $(echo "$added" | tr '\n' ' ')"
dev=$(grep -E -- '-dev(:[a-z0-9]+)?$' "$work/after.txt" || true)
[ -z "$dev" ] || die "development packages were installed: $dev"
in_root dpkg-query -W -f='${Status}' harvola | grep -q 'ok installed' || die "harvola is not installed"
for f in /usr/bin/harvola /usr/bin/harvola-build "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/harvola/harvola-convert.so" \
         "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/harvola/harvola-settings.so" \
         /usr/share/applications/harvola.desktop \
         /usr/share/icons/hicolor/48x48/apps/harvola.png /usr/share/man/man1/harvola-build.1.gz \
         /usr/share/doc/harvola/copyright; do
  [ -e "$root$f" ] || die "the package did not install $f"
done
phase_done install

# --- harvola-build ----------------------------------------------------------

help=$(as_player harvola-build --help) || die "harvola-build --help failed"
grep -q '^Usage: harvola-build ' <<<"$help" || die "harvola-build --help printed no usage line: $help"

# Two short CBR tracks with ID3v2 tags, encoded on this machine.
player=$root/home/player
$SUDO mkdir -p "$player/music" "$player/ZAQ"
encode() {  # file title frequency: 1 s of a 16-bit mono sine, 128 kbit/s
  perl -e 'print pack("s<*", map { int(8000 * sin(6.2831853 * $ARGV[0] * $_ / 44100)) } 0 .. 44099)' \
    "$3" >"$work/tone.raw"
  # lame warns that libsndfile may seek in raw input; a plain file allows it.
  lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -b 128 \
    --id3v2-only --ta "Harvola Test" --tt "$2" "$work/tone.raw" "$work/$1" 2>&1 \
    | { grep -v -e 'libsndfile may ignore -r' -e 'Compile without libsndfile' >&2 || true; }
  [ -s "$work/$1" ] || die "lame made no $1"
  $SUDO cp "$work/$1" "$player/music/$1"
}
encode 1-first.mp3 "First Tone" 440
encode 2-second.mp3 "Second Tone" 660
$SUDO chown -R 1000:1000 "$player"

as_player harvola-build --game-folder /home/player/ZAQ /home/player/music >"$work/build.log" 2>&1 \
  || { cat "$work/build.log" >&2; die "harvola-build did not finish the build"; }
grep -qx 'Finished' "$work/build.log" || { cat "$work/build.log" >&2; die "no 'Finished' line"; }

music=$player/ZAQ/res/Sound/Music
[ -f "$music/inflight.m3u" ] || die "no inflight.m3u in the music folder"
playlist=$(tr -d '\r' <"$music/inflight.m3u")
[ "$(grep -c $'\r$' "$music/inflight.m3u")" = "$(wc -l <"$music/inflight.m3u")" ] \
  || die "inflight.m3u does not end every line with CR LF"
expected_lines=("#EXTM3U" "#EXTINF:1,Harvola Test - First Tone" "HVRFileG00000.mp3"
                "#EXTINF:1,Harvola Test - Second Tone" "HVRFileG00001.mp3")
mapfile -t lines <<<"$playlist"
[ ${#lines[@]} = ${#expected_lines[@]} ] || die "inflight.m3u has ${#lines[@]} lines: $playlist"
for i in "${!expected_lines[@]}"; do
  [ "${lines[$i]}" = "${expected_lines[$i]}" ] || die "inflight.m3u line $((i + 1)) is '${lines[$i]}'"
done
# Each copy is its source without the ID3v2 tag: the tag's size is in bytes 6-9.
without_tag() {
  local size
  size=$(od -An -tu1 -j6 -N4 "$1" | awk '{ print $1 * 2097152 + $2 * 16384 + $3 * 128 + $4 + 10 }')
  tail -c +$((size + 1)) "$1"
}
for pair in "1-first.mp3 HVRFileG00000.mp3" "2-second.mp3 HVRFileG00001.mp3"; do
  set -- $pair
  cmp -s <(without_tag "$work/$1") "$music/$2" || die "$2 is not $1 without its tag"
done
log "harvola-build: inflight.m3u and two tag-free copies"

# A VBR track, converted through the installed conversion module.
(
  cd "$work"
  perl -e 'print pack("s<*", map { int(8000 * sin(6.2831853 * 550 * $_ / 44100)) } 0 .. 88199)' >vbr.raw
  lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -V 2 vbr.raw 3-vbr.mp3 2>&1 \
    | { grep -v -e 'libsndfile may ignore -r' -e 'Compile without libsndfile' >&2 || true; }
)
$SUDO mkdir -p "$player/vbr" && $SUDO cp "$work/3-vbr.mp3" "$player/vbr/" && $SUDO chown -R 1000:1000 "$player/vbr"
as_player harvola-build --convert --type login --game-folder /home/player/ZAQ /home/player/vbr >"$work/convert.log" 2>&1 \
  || { cat "$work/convert.log" >&2; die "harvola-build --convert did not finish the build"; }
grep -qxE 'Converting 3-vbr.mp3 to MP3 \([0-9]+ kbit/s\)' "$work/convert.log" \
  || { cat "$work/convert.log" >&2; die "the VBR track was not converted"; }
[ "$(tr -d '\r' <"$music/login.m3u")" = $'#EXTM3U\n#EXTINF:2,3-vbr\nHVRFileL00000.mp3' ] \
  || die "login.m3u does not list the converted track: $(cat "$music/login.m3u")"
log "harvola-build --convert: the conversion module converts a VBR track"
phase_done harvola-build

# --- The window -------------------------------------------------------------

# Installed only now, after the dependency check above.
in_root apt-get -q -y --no-install-recommends install xvfb xdotool >"$work/install-x.log" 2>&1 \
  || { tail -n 30 "$work/install-x.log" >&2; die "could not install xvfb and xdotool"; }
phase_done install-xvfb

display=:57
$SUDO rm -f "$root/tmp/.X11-unix/X${display#:}"
"${in_root[@]}" Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -S "$root/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
[ -S "$root/tmp/.X11-unix/X${display#:}" ] || { cat "$work/xvfb.log" >&2; die "Xvfb did not start"; }

"${as_player[@]}" DISPLAY="$display" harvola >"$work/window.log" 2>&1 &
window_pid=$!
window=$(in_root env DISPLAY="$display" timeout 30 xdotool search --sync --onlyvisible --name '^Harvola$' | head -n 1) \
  || true
[ -n "$window" ] || { cat "$work/window.log" >&2; die "the Harvola window did not appear within 30 s"; }
log "window $window: $(in_root env DISPLAY="$display" xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# Escape closes the dialog, as Exit does.
in_root env DISPLAY="$display" xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 100); do
  kill -0 "$window_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$window_pid" 2>/dev/null && die "harvola did not close on Escape"
status=0
wait "$window_pid" || status=$?
window_pid=
[ "$status" = 0 ] || { cat "$work/window.log" >&2; die "harvola exited with status $status"; }
log "harvola opened on Xvfb and closed with status 0"
phase_done window

cleanup
rmdir "$root"
rm -rf "$unpacked"
phase_done cleanup

log "timings:"
printf '  %s\n' "${timings[@]}"
log "passed in $(( $(date +%s) - script_start ))s"
