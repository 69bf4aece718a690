# install_missing [--with-recommends] PACKAGE...: installs with apt-get the
# PACKAGEs that dpkg does not list as installed, as root or through $SUDO
# (sudo unless root; empty when set so). Recommended packages come along only
# with --with-recommends.
#
# Sourced by the build and packaging scripts; the Makefile runs it:
#   bash packaging/install-missing.sh [--with-recommends] PACKAGE...
if [ -z "${SUDO+set}" ]; then
  SUDO=$([ "$(id -u)" = 0 ] || echo sudo)
fi

install_missing() {
  local recommends=--no-install-recommends missing=() p
  if [ "${1:-}" = --with-recommends ]; then
    recommends=
    shift
  fi
  # No grep -q: ending the pipe early would fail it under pipefail.
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'ok installed' >/dev/null || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if declare -F log >/dev/null; then
    log "installing: ${missing[*]}"
  else
    echo "Installing: ${missing[*]}"
  fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $recommends "${missing[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  install_missing "$@"
fi
