#!/usr/bin/env bash
# No environment variable changes what the programs of the zip do:
#
#   no-test-hooks.sh TEST_BUILD_EXE PROGRAM.exe...
#
# The window tests' build of harvola.exe reads HARVOLA_MESSAGE_LOG and must
# show the name (in UTF-16, as the program asks the system for it), which
# proves the search finds it; the programs given after it must not hold it
# in any encoding.
set -eu  # no pipefail: grep -q may end a search before strings does

hook=HARVOLA_MESSAGE_LOG
holds_hook() { strings -a "$1" | grep -q "$hook" || strings -a -el "$1" | grep -q "$hook"; }

test_build=$1
shift
holds_hook "$test_build" || { echo "FAIL: $hook not found in the test build $test_build" >&2; exit 1; }
for program in "$@"; do
  if holds_hook "$program"; then
    echo "FAIL: $program reads $hook" >&2
    exit 1
  fi
  echo "ok: $(basename "$program") holds no $hook"
done
