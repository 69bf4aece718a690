#!/usr/bin/env bash
# Cross-builds Harvola's Windows dependencies as static MinGW-w64 libraries,
# from Debian's source packages: zlib, TagLib, libmpg123, FFmpeg (a few audio
# demuxers and decoders, libswresample), LAME's encoder, libebur128,
# GoogleTest/gmock.
#
#   windows/deps.sh [BUILD_DIR]        (or HARVOLA_BUILD=BUILD_DIR)
#
# BUILD_DIR defaults to <repo>/build. Everything lands in BUILD_DIR/windows/deps:
#   src/     Debian source packages, unpacked and patched
#   work/    build trees
#   prefix/  include/, lib/*.a, lib/pkgconfig/*.pc, lib/cmake/GTest
#   stamps/  one file per finished step, holding what it was built from
#   logs/    one log per step
# A step runs again only when its inputs change, so a second call is a quick
# no-op. Package installs use $SUDO (empty when running as root).
set -euo pipefail
shopt -s inherit_errexit

script_start=$(date +%s)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${HARVOLA_BUILD:-$repo/build}}
mkdir -p "$build"
build=$(cd "$build" && pwd)

deps=$build/windows/deps
src=$deps/src
work=$deps/work
prefix=$deps/prefix
stamps=$deps/stamps
logs=$deps/logs
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
          wine wine64 dpkg-dev cmake make pkg-config googletest patch quilt
          bzip2 xz-utils libcli11-dev libxxhash-dev nasm  # nasm: FFmpeg's x86 assembly
          imagemagick xvfb xauth xdotool  # harvola.exe's icon; its window tests
          locales)  # the Polish locale the code page tests make for Wine

timings=()

log() { printf '[windows-deps] %s\n' "$*"; }
die() { printf '[windows-deps] error: %s\n' "$*" >&2; exit 1; }
source "$repo/packaging/install-missing.sh"

# Runs "$@" with its output in logs/<name>.log; shows the log's end on failure.
# The subshell keeps errexit, which bash drops inside `if` and `||` conditions.
run_logged() {
  local name=$1 status; shift
  set +e
  ( set -e; "$@" ) >>"$logs/$name.log" 2>&1
  status=$?
  set -e
  if [ "$status" != 0 ]; then
    tail -n 40 "$logs/$name.log" >&2
    die "$name failed; full log: $logs/$name.log"
  fi
}

# Runs step <name> <key> <function> unless stamps/<name> already holds <key>.
step() {
  local name=$1 key=$2 fn=$3 t0
  if [ -f "$stamps/$name" ] && [ "$(cat "$stamps/$name")" = "$key" ]; then
    return 0
  fi
  log "$name ..."
  t0=$(date +%s)
  rm -f "$stamps/$name" "$logs/$name.log"
  "$fn"
  printf '%s\n' "$key" >"$stamps/$name"
  timings+=("$(printf '%-18s %4ss' "$name" $(( $(date +%s) - t0 )))")
}

# --- Debian packages -------------------------------------------------------

apt_updated=no
apt_update() {
  if [ "$apt_updated" = no ]; then
    $SUDO apt-get update
    apt_updated=yes
  fi
}

# Writes deb-src entries mirroring the enabled deb entries of Debian's own
# archive (same URIs, suites, components and key), in the file's own format.
deb_src_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (is_deb && is_debian && enabled) { print stanza; print "" }
        stanza = ""; is_deb = 0; is_debian = 0; enabled = 1
      }
      function add(line) { stanza = stanza (stanza == "" ? "" : "\n") line }
      BEGIN { enabled = 1 }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Enabled:[[:space:]]*(no|false)/ { enabled = 0 }
      /^Types:/ {
        if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) is_deb = 1
        add("Types: deb-src"); next
      }
      /^URIs:/ && /debian\.org\/debian/ { is_debian = 1 }
      /^Signed-By:.*debian-archive-keyring/ { is_debian = 1 }
      { add($0) }
      END { flush() }' "$f"
  done
}

deb_src_lines() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's@^[[:space:]]*deb([[:space:]].*debian\.org/debian.*)$@deb-src\1@p' "$f"
  done
}

has_deb_src() {
  grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list && return 0
  grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

ensure_source_index() {
  if apt-cache showsrc zlib 2>/dev/null | grep '^Package: zlib' >/dev/null; then
    return 0
  fi
  if ! has_deb_src; then
    local entries
    entries=$(deb_src_entries)
    if [ -n "$entries" ]; then
      log "adding /etc/apt/sources.list.d/harvola-deb-src.sources"
      printf '%s\n' "$entries" | $SUDO tee /etc/apt/sources.list.d/harvola-deb-src.sources >/dev/null
    else
      entries=$(deb_src_lines)
      [ -n "$entries" ] || die "found no deb entry for Debian's archive to mirror as deb-src"
      log "adding /etc/apt/sources.list.d/harvola-deb-src.list"
      printf '%s\n' "$entries" | $SUDO tee /etc/apt/sources.list.d/harvola-deb-src.list >/dev/null
    fi
  fi
  apt_updated=no
  apt_update
  apt-cache showsrc zlib 2>/dev/null | grep '^Package: zlib' >/dev/null || die "apt still knows no source packages"
}

# --- Source packages -------------------------------------------------------

# Versions of a source package that apt knows, newest first.
source_versions() {
  local v sorted=() i inserted
  for v in $(apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -u); do
    inserted=no
    for i in "${!sorted[@]}"; do
      if dpkg --compare-versions "$v" gt "${sorted[$i]}"; then
        sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
        inserted=yes
        break
      fi
    done
    [ "$inserted" = yes ] || sorted+=("$v")
  done
  printf '%s\n' "${sorted[@]}"
}

dsc_path() { echo "$src/download/${1}_${2#*:}.dsc"; }

# True when the .dsc and every file it lists are present with the right
# SHA-256. Upstream signatures (.asc) are not needed to build and are skipped:
# the archive does not serve every one of them.
dsc_complete() {
  local dsc=$1 sum size name
  [ -f "$dsc" ] || return 1
  while read -r sum size name; do
    [ -n "$name" ] || continue
    case $name in *.asc) continue ;; esac
    [ -f "$src/download/$name" ] || return 1
    echo "$sum  $src/download/$name" | sha256sum --quiet -c - >/dev/null 2>&1 || return 1
  done < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on' "$dsc")
}

# Downloads source package $1 and prints the version it got. Tries the newest
# version first and falls back to older ones: a security update's files are
# not always on the mirror even when its index lists them.
fetch_source() {
  local pkg=$1 v sandbox=()
  [ "$(id -u)" = 0 ] && sandbox=(-o APT::Sandbox::User=root)
  mkdir -p "$src/download"
  touch "$src/download/unavailable"
  for v in $(source_versions "$pkg"); do
    # Versions the mirror failed to serve before are not asked for again;
    # delete download/unavailable to retry them.
    grep -qxF "$pkg=$v" "$src/download/unavailable" && continue
    if ! dsc_complete "$(dsc_path "$pkg" "$v")"; then
      (cd "$src/download" && apt-get "${sandbox[@]}" source --download-only "$pkg=$v") \
        >>"$logs/fetch-$pkg.log" 2>&1 || true
    fi
    if dsc_complete "$(dsc_path "$pkg" "$v")"; then
      echo "$v"
      return 0
    fi
    log "$pkg $v: the mirror does not serve all its files, trying an older version" >&2
    echo "$pkg=$v" >>"$src/download/unavailable"
  done
  die "could not download the source of $pkg (see $logs/fetch-$pkg.log)"
}

# Unpacks source package $1 version $2 into src/$1 and applies Debian's patches
# except those named in the remaining arguments.
unpack_source() {
  local pkg=$1 ver=$2; shift 2
  local dsc orig debian tmp top patch opts
  dsc=$(dsc_path "$pkg" "$ver")
  orig=$(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc" | grep -E '\.orig\.tar\.[a-z0-9]+$')
  debian=$(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc" | grep -E '\.debian\.tar\.[a-z0-9]+$')
  tmp=$(mktemp -d "$src/.unpack.XXXXXX")
  tar -xf "$src/download/$orig" -C "$tmp"
  top=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d)
  [ "$(echo "$top" | wc -l)" = 1 ] || die "$orig does not hold a single top folder"
  tar -xf "$src/download/$debian" -C "$top"
  rm -rf "${src:?}/$pkg"
  mv "$top" "$src/$pkg"
  rmdir "$tmp"
  [ -f "$src/$pkg/debian/patches/series" ] || return 0
  while read -r patch opts; do
    case $patch in ''|'#'*) continue ;; esac
    if printf '%s\n' "$@" | grep -xF "$patch" >/dev/null; then
      echo "skipping $patch"
      continue
    fi
    echo "applying $patch"
    patch -d "$src/$pkg" --batch --forward ${opts:--p1} <"$src/$pkg/debian/patches/$patch"
  done <"$src/$pkg/debian/patches/series"
}

# --- Builds ----------------------------------------------------------------

# The libraries' __FILE__ texts (mpg123's messages, LAME's asserts) name
# their sources from this folder down, never the machine's own folders:
# given as CPPFLAGS, which leaves each library's own CFLAGS as they are.
no_build_paths="-ffile-prefix-map=$deps/="

build_zlib() {
  rm -rf "$work/zlib"
  mkdir -p "$work/zlib"
  cd "$work/zlib"
  run_logged zlib env CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib \
    CFLAGS="-O2" "$src/zlib/configure" --static --prefix="$prefix"
  run_logged zlib make -j "$jobs" libz.a
  run_logged zlib make install
  cd - >/dev/null
}

cmake_cross() {
  local name=$1 source=$2; shift 2
  rm -rf "${work:?}/$name"
  run_logged "$name" cmake -S "$source" -B "$work/$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DHARVOLA_WINDOWS_DEPS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
  run_logged "$name" cmake --build "$work/$name" -j "$jobs"
  run_logged "$name" cmake --install "$work/$name"
}

build_taglib() {
  # TAGLIB_STATIC is defined for the library itself by BUILD_SHARED_LIBS=OFF;
  # Harvola's CMakeLists.txt defines it for the code that uses the library.
  cmake_cross taglib "$src/taglib" \
    -DWITH_ZLIB=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF
  grep -q 'ZLIB_LIBRARY.*libz\.a' "$work/taglib/CMakeCache.txt" \
    || die "TagLib did not pick up the cross-built zlib"
}

build_googletest() {
  cmake_cross googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_mpg123() {
  rm -rf "$work/mpg123"
  mkdir -p "$work/mpg123"
  cd "$work/mpg123"
  # Only the decoder library is built: no audio output, modules or network.
  run_logged mpg123 "$src/mpg123/configure" --host=$host CC=$host-gcc-posix CPPFLAGS="$no_build_paths" \
    --prefix="$prefix" --enable-static --disable-shared \
    --with-audio=dummy --enable-modules=no --enable-network=no
  run_logged mpg123 make -j "$jobs" src/libmpg123/libmpg123.la
  install -d "$prefix/include" "$prefix/lib/pkgconfig"
  install -m 644 src/libmpg123/.libs/libmpg123.a "$prefix/lib/"
  install -m 644 src/libmpg123/mpg123.h "$src/mpg123/src/libmpg123/fmt123.h" "$prefix/include/"
  install -m 644 libmpg123.pc "$prefix/lib/pkgconfig/"
  cd - >/dev/null
}

# FFmpeg's demuxers, parsers and decoders for the formats Harvola converts,
# and libswresample; nothing else (no programs, devices, filters, encoders,
# muxers, network or external libraries), and no GPL parts.
ffmpeg_demuxers=flac,wav,aiff,mov,aac,ogg,asf,mp3
ffmpeg_decoders=flac,alac,aac,vorbis,opus,wmav1,wmav2,wmapro,wmalossless,mp3,mp3float
ffmpeg_decoders+=,pcm_s8,pcm_u8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be
ffmpeg_decoders+=,pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw
ffmpeg_parsers=flac,aac,vorbis,opus,mpegaudio

build_ffmpeg() {
  rm -rf "$work/ffmpeg"
  mkdir -p "$work/ffmpeg"
  cd "$work/ffmpeg"
  # --disable-autodetect also drops the threading library, so w32threads is
  # named. pkg-config is confined to the prefix: nothing external is wanted.
  run_logged ffmpeg env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
    "$src/ffmpeg/configure" --prefix="$prefix" --libdir="$prefix/lib" \
    --enable-cross-compile --target-os=mingw32 --arch=x86_64 \
    --cross-prefix=$host- --cc=$host-gcc-posix --pkg-config=pkg-config --x86asmexe=nasm \
    --enable-static --disable-shared --disable-debug \
    --disable-programs --disable-doc --disable-network --disable-autodetect \
    --disable-everything --disable-avdevice --disable-avfilter --disable-swscale \
    --enable-swresample --enable-w32threads --enable-protocol=file \
    --enable-demuxer=$ffmpeg_demuxers --enable-decoder=$ffmpeg_decoders \
    --enable-parser=$ffmpeg_parsers
  grep -q '^License: LGPL' "$logs/ffmpeg.log" || die "FFmpeg is not configured as LGPL"
  # The configure line FFmpeg keeps in its libraries names the prefix below
  # this folder only.
  sed -i "/^#define FFMPEG_CONFIGURATION /s|$deps/||g" config.h
  run_logged ffmpeg make -j "$jobs"
  # Libraries, headers and .pc files; `make install` would add the examples.
  run_logged ffmpeg make install-libs install-headers
  cd - >/dev/null
}

# glibc's math functions for the Windows programs, in place of MinGW-w64's
# and msvcrt's, whose results differ from glibc's in the last bit (exp, pow,
# sin by one in a thousand arguments, log10 and atan by one in twenty): LAME
# and FFmpeg decide by them, and their MP3s would differ from the Linux
# build's by a few bytes. Compiled as glibc compiles them, each function that
# glibc builds for several processors in each of its variants, picked at run
# time as glibc picks (windows/glibc-math/dispatch.c).
glibc_math_plain="dbl-64/e_exp_data dbl-64/e_log_data dbl-64/e_pow_log_data dbl-64/e_log2_data
  dbl-64/sincostab dbl-64/branred dbl-64/math_err dbl-64/e_exp2 dbl-64/e_log2 dbl-64/s_cbrt dbl-64/e_log10
  flt-32/e_exp2f_data flt-32/e_logf_data flt-32/e_log2f_data flt-32/e_powf_log2_data flt-32/s_sincosf_data
  flt-32/math_errf flt-32/e_log10f"
# file:names: each name N (or MACRO=N) of the file is compiled as N_sse2,
# N_fma and, for the double functions, N_fma4.
glibc_math_variants="dbl-64/e_exp:__exp dbl-64/e_log:__log dbl-64/e_pow:__pow
  dbl-64/s_atan:__atan,__add,__dbl_mp,__mpatan,__mul,__sub
  dbl-64/s_sin:__sin,__cos,__docos,__dubsin,__mpcos,__mpcos1,__mpsin,__mpsin1 dbl-64/s_sincos:__sincos
  flt-32/e_expf:__expf flt-32/e_logf:__logf flt-32/e_powf:__powf flt-32/e_exp2f:__exp2f flt-32/e_log2f:__log2f
  flt-32/s_sinf:SINF=__sinf flt-32/s_cosf:COSF=__cosf flt-32/s_sincosf:SINCOSF=__sincosf"

build_glibc() {
  local out=$work/glibc-math ieee=$src/glibc/sysdeps/ieee754 h entry file names variant flags defs n o
  rm -rf "$out"
  mkdir -p "$out/include"
  for h in math-barriers math-narrow-eval math-svid-compat math-underflow libm-alias-finite libm-alias-double \
           libm-alias-float fenv_private nan-high-order-bit fix-int-fp-convert-zero endian; do
    echo '#include "math_private.h"' >"$out/include/$h.h"
  done
  cp "$repo/windows/glibc-math/math_private.h" "$out/include/"
  # glibc's own flags for its math (Makeconfig), and -O2 as Debian builds it.
  local cflags=(-O2 -std=gnu11 -frounding-math -fno-math-errno -fmerge-all-constants $no_build_paths)
  compile_glibc() {  # compile_glibc SOURCE OBJECT FLAGS...
    local source=$1 object=$2; shift 2
    run_logged glibc-math $host-gcc-posix "${cflags[@]}" "$@" -I"$out/include" -I"$(dirname "$source")" \
      -I"$ieee" -c "$source" -o "$object"
  }
  for file in $glibc_math_plain; do
    compile_glibc "$ieee/$file.c" "$out/${file//\//-}.o"
  done
  for entry in $glibc_math_variants; do
    file=${entry%%:*} names=${entry#*:}
    for variant in sse2 fma fma4; do
      case $variant in
        sse2) flags=() ;;
        fma) flags=(-mfma -mavx2) ;;
        fma4) [ "${file%%/*}" = dbl-64 ] || continue; flags=(-mfma4) ;;
      esac
      defs=()
      for n in ${names//,/ }; do
        case $n in *=*) defs+=("-D${n%%=*}=${n#*=}_$variant") ;; *) defs+=("-D$n=${n}_$variant") ;; esac
      done
      compile_glibc "$ieee/$file.c" "$out/${file//\//-}-$variant.o" "${flags[@]}" "${defs[@]}"
    done
  done
  compile_glibc "$repo/windows/glibc-math/dispatch.c" "$out/dispatch.o" -fno-builtin
  rm -f "$prefix/lib/libglibc-math.a"
  run_logged glibc-math $host-ar rcs "$prefix/lib/libglibc-math.a" "$out"/*.o
  local symbols; symbols=$($host-nm "$prefix/lib/libglibc-math.a")
  for o in exp pow sin log10 log10f sincosf cbrt; do
    grep -q " T $o\$" <<<"$symbols" || die "libglibc-math.a has no $o"
  done
}

# LAME's encoder library alone. Debian's CFLAGS (-O2, none of LAME's own
# -ffast-math set) keep the encoder's arithmetic that of the Linux library.
# So does its plain C quantizer: MinGW-w64's headers define _M_X64, for which
# LAME would take its SSE sums (init_xrpow_core_sse), which Debian's build
# never takes on x86-64 and which round differently: with HAVE_XMMINTRIN_H
# taken out of its config.h, LAME builds no SSE code at all.
build_lame() {
  rm -rf "$work/lame"
  mkdir -p "$work/lame"
  cd "$work/lame"
  run_logged lame "$src/lame/configure" --host=$host CC=$host-gcc-posix CFLAGS=-O2 CPPFLAGS="$no_build_paths" \
    --prefix="$prefix" --enable-static --disable-shared \
    --disable-frontend --disable-decoder --disable-gtktest
  sed -i '/^#define HAVE_XMMINTRIN_H /d' config.h
  ! grep -q HAVE_XMMINTRIN_H config.h || die "LAME's config.h still asks for its SSE code"
  run_logged lame make -j "$jobs" -C libmp3lame
  install -d "$prefix/include/lame" "$prefix/lib/pkgconfig"
  install -m 644 libmp3lame/.libs/libmp3lame.a "$prefix/lib/"
  install -m 644 "$src/lame/include/lame.h" "$prefix/include/lame/"
  # The lame.pc that Debian's libmp3lame-dev installs; its patch that makes
  # it is left out (see lame_skip).
  cat >"$prefix/lib/pkgconfig/lame.pc" <<PC
prefix=$prefix
exec_prefix=\${prefix}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: lame
Description: high quality MPEG Audio Layer III (MP3) encoder library
Version: ${version[lame]%-*}
Libs: -L\${libdir} -lmp3lame
Libs.private: -lm
Cflags: -I\${includedir}/lame
PC
  cd - >/dev/null
}

# libebur128, the loudness meter, as a static library with its libebur128.pc.
# MinGW has no <sys/queue.h>: its own copy is taken, as its CMake file does
# by itself when the system lacks one.
build_libebur128() {
  cmake_cross libebur128 "$src/libebur128" -DBUILD_STATIC_LIBS=ON -DENABLE_TESTS=OFF
  [ -f "$prefix/lib/libebur128.a" ] || die "libebur128 installed no static library"
  [ -f "$prefix/lib/pkgconfig/libebur128.pc" ] || die "libebur128 installed no libebur128.pc"
}

# CLI11 is headers and a CMake package file only: Debian's copy is put in the
# prefix, where the cross build's lookups are confined.
install_cli11() {
  rm -rf "$prefix/include/CLI" "$prefix/share/cmake/CLI11"
  install -d "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/CLI "$prefix/include/"
  cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
}

# xxHash is compiled into the conversion cache from its one header
# (XXH_INLINE_ALL): Debian's copy is put in the prefix, as CLI11's is.
install_xxhash() {
  install -d "$prefix/include"
  install -m 644 /usr/include/xxhash.h "$prefix/include/xxhash.h"
}

# Every library that computes with the math functions takes glibc's
# (build_glibc): their pkg-config files name it after themselves, so a static
# link line (pkg-config --static) puts it where they need it.
link_glibc_math() {
  local pc
  for pc in "$prefix"/lib/pkgconfig/{libavutil,lame,libmpg123,libebur128}.pc; do
    grep -q -- '-lglibc-math' "$pc" || sed -i -E 's/^(Libs:.*)$/\1 -lglibc-math/' "$pc"
  done
}

# --- Main ------------------------------------------------------------------

mkdir -p "$src" "$work" "$prefix" "$stamps" "$logs"
exec 9>"$deps/.lock"
flock 9

log "build folder: $build"
install_missing "${packages[@]}"
command -v $host-g++-posix >/dev/null || die "$host-g++-posix not found after installing packages"
ensure_source_index

recipe() { declare -f "$@" | sha256sum | cut -c1-16; }
# A moved build folder rebuilds: the .pc files hold absolute paths.
toolchain_key="$(sha256sum "$toolchain" | cut -c1-16) $prefix"
gtest_version=$(dpkg-query -W -f='${Version}' googletest)

declare -A version
for pkg in zlib taglib mpg123 ffmpeg lame libebur128 glibc; do
  version[$pkg]=$(fetch_source "$pkg")
done
# The Linux build computes with the installed C library's math.
libc_version=$(dpkg-query -W -f='${source:Version}' libc6)
[ "${version[glibc]}" = "$libc_version" ] \
  || log "note: glibc's math comes from glibc ${version[glibc]}; this machine runs $libc_version"

# Debian switches TagLib to its own utf8cpp package; the bundled copy is used.
taglib_skip=0001-Use-system-libutf8cpp-library.patch
unpack_zlib()   { run_logged src-zlib   unpack_source zlib   "${version[zlib]}"; }
unpack_taglib() { run_logged src-taglib unpack_source taglib "${version[taglib]}" $taglib_skip; }
unpack_mpg123() { run_logged src-mpg123 unpack_source mpg123 "${version[mpg123]}"; }
# LAME's two patches for its autotools inputs do nothing here, where configure
# is not made again: -msse is part of x86-64, and build_lame writes lame.pc.
lame_skip="msse.patch pkg-config.patch"
unpack_ffmpeg() { run_logged src-ffmpeg unpack_source ffmpeg "${version[ffmpeg]}"; }
unpack_lame()   { run_logged src-lame   unpack_source lame   "${version[lame]}" $lame_skip; }
unpack_libebur128() { run_logged src-libebur128 unpack_source libebur128 "${version[libebur128]}"; }
unpack_glibc()  { run_logged src-glibc  unpack_source glibc  "${version[glibc]}"; }
src_key_zlib="${version[zlib]} $(recipe unpack_source)"
src_key_taglib="${version[taglib]} $taglib_skip $(recipe unpack_source)"
src_key_mpg123="${version[mpg123]} $(recipe unpack_source)"
src_key_ffmpeg="${version[ffmpeg]} $(recipe unpack_source)"
src_key_lame="${version[lame]} $lame_skip $(recipe unpack_source)"
src_key_libebur128="${version[libebur128]} $(recipe unpack_source)"
src_key_glibc="${version[glibc]} $(recipe unpack_source)"
step src-zlib   "$src_key_zlib"   unpack_zlib
step src-taglib "$src_key_taglib" unpack_taglib
step src-mpg123 "$src_key_mpg123" unpack_mpg123
step src-ffmpeg "$src_key_ffmpeg" unpack_ffmpeg
step src-lame   "$src_key_lame"   unpack_lame
step src-libebur128 "$src_key_libebur128" unpack_libebur128
step src-glibc  "$src_key_glibc"  unpack_glibc

zlib_key="$src_key_zlib $toolchain_key $(recipe build_zlib)"
step zlib       "$zlib_key"                                                         build_zlib
step taglib     "$src_key_taglib $toolchain_key $(recipe cmake_cross build_taglib) zlib: $zlib_key" build_taglib
step mpg123     "$src_key_mpg123 $toolchain_key $(recipe build_mpg123)"            build_mpg123
ffmpeg_parts="$ffmpeg_demuxers $ffmpeg_decoders $ffmpeg_parsers"
step ffmpeg     "$src_key_ffmpeg $toolchain_key $(recipe build_ffmpeg) $ffmpeg_parts"  build_ffmpeg
step lame       "$src_key_lame $toolchain_key $(recipe build_lame)"                 build_lame
step libebur128 "$src_key_libebur128 $toolchain_key $(recipe cmake_cross build_libebur128)" build_libebur128
glibc_math_files="$(sha256sum "$repo"/windows/glibc-math/* | cut -c1-16 | tr '\n' ' ')"
step glibc-math "$src_key_glibc $toolchain_key $(recipe build_glibc) $glibc_math_plain $glibc_math_variants $glibc_math_files" build_glibc
step googletest "$gtest_version $toolchain_key $(recipe cmake_cross build_googletest)" build_googletest
step cli11      "$(dpkg-query -W -f='${Version}' libcli11-dev) $prefix $(recipe install_cli11)" install_cli11
step xxhash     "$(dpkg-query -W -f='${Version}' libxxhash-dev) $prefix $(recipe install_xxhash)" install_xxhash
link_glibc_math

log "prefix: $prefix"
if [ ${#timings[@]} -gt 0 ]; then
  log "timings:"
  printf '  %s\n' "${timings[@]}"
else
  log "everything up to date"
fi
log "total $(( $(date +%s) - script_start ))s, prefix $(du -sh "$prefix" | cut -f1), deps folder $(du -sh "$deps" | cut -f1)"
