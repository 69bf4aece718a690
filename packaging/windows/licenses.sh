#!/usr/bin/env bash
# Writes LICENSES.txt for the Windows zip: Harvola's licence, every library
# linked statically into harvola.exe and harvola-build.exe with its licence,
# the Debian source package and version it was built from, and the copyright
# files of those source packages.
#
#   packaging/windows/licenses.sh DEPS_DIR CROSS_BUILD_DIR OUT_FILE
#
# DEPS_DIR is what windows/deps.sh fills (stamps/ name the versions, src/
# holds the unpacked sources). The link lines in CROSS_BUILD_DIR tell which
# libraries the two programs link: one this script does not know about stops
# it, so the zip cannot ship a library without its licence.
set -euo pipefail
shopt -s inherit_errexit

deps=${1:?deps folder}
cross=${2:?cross build folder}
out=${3:?output file}
[ -d "$deps" ] || { printf '[licenses] error: no folder %s\n' "$deps" >&2; exit 1; }
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix

die() { printf '[licenses] error: %s\n' "$*" >&2; exit 1; }

# Debian source package|name|what Harvola uses it for|static libraries in
# the prefix|licence, with \n where a line breaks.
libraries=(
  "zlib|zlib|compressed ID3v2 frames, through TagLib|libz.a|zlib licence (in its copyright file below)"
  "taglib|TagLib|reading and removing tags|libtag.a|GNU LGPL 2.1 (TagLib is also offered under the MPL 1.1);\nits bundled copy of UTF8-CPP: Boost Software License 1.0"
  "mpg123|libmpg123|MPEG audio frames and lengths|libmpg123.a|GNU LGPL 2.1"
  "ffmpeg|FFmpeg|decoding and resampling the tracks it converts|libavformat.a libavcodec.a libswresample.a libavutil.a|GNU LGPL 2.1 or later: built without FFmpeg's GPL and non-free parts"
  "lame|LAME|MP3 encoding of the tracks it converts|libmp3lame.a|GNU LGPL 2 or later"
  "glibc|the GNU C Library's math functions|the same arithmetic as the Linux build (exp, log, pow, sin, cos...)|libglibc-math.a|GNU LGPL 2.1 or later"
  "libebur128|libebur128|measuring the loudness of tracks|libebur128.a|MIT licence (in its copyright file below);\nits bundled copy of BSD's sys/queue.h: BSD 3-clause licence"
)

# The stamp of an unpacked source: "<version> [skipped patches...] <recipe>".
stamp_words() {
  [ -f "$deps/stamps/src-$1" ] || die "no stamps/src-$1: run windows/deps.sh first"
  cat "$deps/stamps/src-$1"
}
upstream_version() { sed -E 's/^[0-9]+://; s/-[^-]*$//; s/[+~.](dfsg|ds)[0-9.]*$//' <<<"$1"; }
source_package_of() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }

# Libraries on the two programs' link lines, as file names. The line is in
# link.txt and the response files it names (@file, from the target's folder).
linked=()
for target in harvola harvola-build; do
  link=$(find "$cross" -path "*/CMakeFiles/$target.dir/link.txt" -print -quit)
  [ -n "$link" ] || die "no link line for $target in $cross (build the Windows programs first)"
  folder=$(dirname "$(dirname "$(dirname "$link")")")
  files=("$link")
  for word in $(cat "$link"); do
    case $word in @*) files+=("$folder/${word#@}") ;; esac
  done
  count=${#linked[@]}
  for word in $(cat "${files[@]}" | tr -d '"'); do
    case $word in
      "$prefix"/lib/*.a) linked+=("$(basename "$word")") ;;
      -l*) if [ -f "$prefix/lib/lib${word#-l}.a" ]; then linked+=("lib${word#-l}.a"); fi ;;
    esac
  done
  [ ${#linked[@]} -gt "$count" ] || die "found no library of $prefix on the link line of $target"
done
for a in "${linked[@]}"; do
  known=no
  for entry in "${libraries[@]}"; do
    IFS='|' read -r _ _ _ archives _ <<<"$entry"
    [[ " $archives " == *" $a "* ]] && known=yes
  done
  [ "$known" = yes ] || die "the Windows programs link $a, which $(basename "$0") does not describe"
done
is_linked() { local a; for a in "${linked[@]}"; do [ "$a" = "$1" ] && return 0; done; return 1; }

gcc_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
gcc_version=${gcc_version%%-*}
mingw=$(source_package_of mingw-w64-x86-64-dev)
gcc=$(source_package_of g++-mingw-w64-x86-64-posix)
cli11_version=$(cut -d' ' -f1 "$deps/stamps/cli11" 2>/dev/null) || die "no stamps/cli11"
xxhash_version=$(cut -d' ' -f1 "$deps/stamps/xxhash" 2>/dev/null) || die "no stamps/xxhash"

source_lines() {  # package version
  printf '  Source:   Debian source package %s, version %s:\n' "$1" "$2"
  printf '              apt-get source %s=%s\n' "$1" "$2"
}

{
  cat <<'EOF'
Harvola for Windows - licences
==============================

Harvola (harvola.exe and harvola-build.exe) is free software: you can
redistribute it and/or modify it under the terms of the GNU General Public
License as published by the Free Software Foundation, either version 3 of
the License, or (at your option) any later version. The licence is in
LICENSE.txt. Harvola comes with ABSOLUTELY NO WARRANTY.

Harvola's complete source code, with the scripts that build this zip and the
libraries below (the Makefile's "windows" target and windows/deps.sh), is
available from https://harvola.dev/ under the same licence.

Both programs are single files: the libraries below are linked into them
statically. The GNU LGPL allows this when you can relink the program with
your own version of the library. With Harvola's complete source you can:
"make windows" on Debian 12 builds this zip, and windows/deps.sh builds each
library from the Debian source package named below, which you may replace
with a modified one.


Libraries linked into harvola.exe and harvola-build.exe
-------------------------------------------------------
EOF
  for entry in "${libraries[@]}"; do
    IFS='|' read -r id name use archives licence <<<"$entry"
    used=no
    for a in $archives; do is_linked "$a" && used=yes; done
    [ "$used" = yes ] || continue
    read -r -a words <<<"$(stamp_words "$id")"
    version=${words[0]}
    skipped=("${words[@]:1:${#words[@]}-2}")
    printf '\n%s %s, for %s\n' "$name" "$(upstream_version "$version")" "$use"
    printf '  Linked:   %s\n' "$archives"
    printf '  Licence:  %b\n' "${licence//\\n/\\n            }"
    source_lines "$id" "$version"
    printf '  Built:    by windows/deps.sh (build_%s), with Debian'"'"'s patches' "$id"
    if [ ${#skipped[@]} -gt 0 ]; then
      printf '\n            except %s' "$(printf '%s\n' "${skipped[@]}" | paste -sd, - | sed 's/,/, /g')"
    fi
    printf '.\n'
  done
  printf '\nCLI11 %s, for the command line of harvola-build.exe (headers only)\n' \
    "$(upstream_version "$cli11_version")"
  printf '  Linked:   compiled in from its headers\n'
  printf '  Licence:  BSD 3-clause licence (in its copyright file below)\n'
  source_lines cli11 "$cli11_version"
  printf '\nxxHash %s, for the digests of the conversion cache (header only)\n' \
    "$(upstream_version "$xxhash_version")"
  printf '  Linked:   compiled in from its header\n'
  printf '  Licence:  BSD 2-clause licence (in its copyright file below)\n'
  source_lines xxhash "$xxhash_version"
  read -r pkg version <<<"$mingw"
  printf '\nMinGW-w64 runtime and winpthreads %s, for program start-up and threads\n' \
    "$(upstream_version "$version")"
  printf '  Licence:  Zope Public License 2.1 and public domain (runtime), MIT licence\n'
  printf '            (winpthreads); all in its copyright file below\n'
  source_lines "$pkg" "$version"
  read -r pkg version <<<"$gcc"
  printf '\nGCC %s runtime, for C++ (libstdc++) and the compiler'"'"'s helpers (libgcc)\n' "$gcc_version"
  printf '  Licence:  GNU GPL 3 with the GCC Runtime Library Exception, which sets no\n'
  printf '            conditions on programs compiled with GCC\n'
  source_lines "$pkg" "$version"

  printf '\n\nCopyright files of the source packages\n'
  printf -- '--------------------------------------\n'
  for entry in "${libraries[@]}"; do
    IFS='|' read -r id _ _ archives _ <<<"$entry"
    used=no
    for a in $archives; do is_linked "$a" && used=yes; done
    [ "$used" = yes ] || continue
    [ -f "$deps/src/$id/debian/copyright" ] || die "no debian/copyright in $deps/src/$id"
    printf '\n=== %s: debian/copyright ===\n\n' "$id"
    cat "$deps/src/$id/debian/copyright"
  done
  for pkg in libcli11-dev libxxhash-dev mingw-w64-x86-64-dev; do
    printf '\n=== %s: debian/copyright ===\n\n' "$(source_package_of "$pkg" | cut -d' ' -f1)"
    cat "/usr/share/doc/$pkg/copyright"
  done

  printf '\n\nGNU Lesser General Public License, version 2.1\n'
  printf -- '----------------------------------------------\n\n'
  cat /usr/share/common-licenses/LGPL-2.1
} >"$out.tmp"
mv "$out.tmp" "$out"
