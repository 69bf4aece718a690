# The arguments of the scripts that run the Linux harvola-build beside
# harvola-build.exe under Wine, sourced by each with its own arguments:
#
#   source two-programs.sh LINUX_HARVOLA_BUILD WINDOWS_HARVOLA_BUILD_EXE [WORK_DIR]
#
# Sets linux_exe, windows_exe, repo, work (made, absolute; a new temporary
# folder if not given) and wine_run, the command that runs a program under
# Wine in $WINEPREFIX when set.
if [ $# -lt 2 ]; then
  echo "usage: $0 LINUX_HARVOLA_BUILD WINDOWS_HARVOLA_BUILD_EXE [WORK_DIR]" >&2
  exit 64
fi
linux_exe=$(realpath "$1")
windows_exe=$(realpath "$2")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${3:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
wine_run=("$repo/windows/wine-run.sh")
[ -n "${WINEPREFIX:-}" ] && wine_run+=(--prefix "$WINEPREFIX")
