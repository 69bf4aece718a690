#!/usr/bin/env bash
# Runs a Windows console program under 64-bit Wine, headless and quiet, and
# passes its output and exit code through.
#
#   windows/wine-run.sh [--prefix WINEPREFIX] program.exe [args...]
#
# The Wine prefix defaults to $WINEPREFIX, else <repo>/build/windows/wineprefix.
# A new prefix is set up once, under a lock, so parallel test runs do not race.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=${WINEPREFIX:-$repo/build/windows/wineprefix}
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--prefix WINEPREFIX] program.exe [args...]" >&2
  exit 64
fi

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64   # Debian keeps wine64 off PATH
if [ ! -x "$wine" ]; then
  echo "wine-run: wine64 is not installed (make windows-deps installs it)" >&2
  exit 127
fi

mkdir -p "$prefix"
export WINEPREFIX=$(cd "$prefix" && pwd)
export WINEARCH=win64
export WINEDEBUG=${HARVOLA_WINEDEBUG:--all}
# No Mono or Gecko install prompts, no window system: console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
      "$wineserver" -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Wine's background services (services.exe, winedevice, ...) start with the
# first program and inherit its standard handles: a caller reading the
# program's output through a pipe would wait until they end, 3 s after the
# program by default. So the server is kept for a while after the last program
# and the services are started here, on /dev/null. Later calls find them
# running; everything ends by itself HARVOLA_WINE_PERSIST seconds after the
# last program. Starting a server fails when one runs, and then the services
# run too. Under the prefix's lock: a call that found the server started by
# another could otherwise run its program before that call's wineboot, and the
# services would hold its output open until the server ends, 30 s after the
# last of the parallel tests.
# The server and the services must not inherit the lock.
(
  flock 9
  if "$wineserver" -p"${HARVOLA_WINE_PERSIST:-30}" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"

exec "$wine" "$@"
