#!/usr/bin/env bash
# Builds the Debian package with CPack: a Release build of harvola and
# harvola-build with Debian's hardening flags, in a build folder of its own.
#
#   packaging/deb/build.sh BUILD_DIR DIST_DIR
#
# Prints the package's path last and writes it to BUILD_DIR/package-path.
# Installs the packaging tools it needs with $SUDO (empty when root); the
# build's own packages come from `make deps`.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:?build folder}
dist=${2:?dist folder}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

log() { printf '[deb] %s\n' "$*"; }
die() { printf '[deb] error: %s\n' "$*" >&2; exit 1; }
source "$repo/packaging/install-missing.sh"

# dpkg-shlibdeps (dpkg-dev) and `file` are what CPack's shlibdeps step runs.
install_missing help2man dpkg-dev file xz-utils

# Debian's flags for packages, hardening included; no debug information,
# since the programs are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cxxflags=$(printf '%s\n' "$cxxflags" | sed -E 's/(^| )-g( |$)/ /g')
ldflags=$(dpkg-buildflags --get LDFLAGS)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

mkdir -p "$build" "$dist"
build=$(cd "$build" && pwd)
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DHARVOLA_BUILD_TESTS=OFF -DHARVOLA_PACKAGE=ON "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$jobs"

rm -f "$build"/harvola_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; die "cpack failed"; }
debs=("$build"/harvola_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || die "cpack left no single harvola_*.deb in $build"
deb=${debs[0]}

# Every library the programs and the conversion module link must be named in
# the copyright file, so a new dependency cannot slip into the package
# without its licence.
copyright=$repo/packaging/copyright
for exe in "$build"/bin/harvola "$build"/bin/harvola-build "$build"/bin/harvola-build.so \
           "$build"/lib/*/harvola/harvola-convert.so "$build"/lib/*/harvola/harvola-settings.so; do
  for soname in $(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }'); do
    stem=${soname%%.so*}
    case $stem in libc|libm|libstdc++|libgcc_s|libpthread|libdl|ld-linux-*) continue ;; esac
    grep -qwF -- "$stem" "$copyright" || die "$(basename "$exe") links $soname, which packaging/copyright does not name"
  done
done

cp "$deb" "$dist/"
path=$(cd "$dist" && pwd)/$(basename "$deb")
printf '%s\n' "$path" >"$build/package-path"
log "Depends: $(dpkg-deb -f "$path" Depends)"
log "built $path"
