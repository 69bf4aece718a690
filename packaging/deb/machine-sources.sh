#!/usr/bin/env bash
# Prints this machine's apt sources for binary packages of one Debian suite
# (and its -updates and -security suites) as one-line "deb URI SUITE
# COMPONENTS" entries, from /etc/apt/sources.list and the deb822 files of
# /etc/apt/sources.list.d, so that a clean system is made from the archive
# this machine already uses.
#
#   packaging/deb/machine-sources.sh SUITE
set -euo pipefail
suite=${1:?suite}
apt_dir=/etc/apt

one_line() {  # sources.list: deb [options] URI SUITE COMPONENT...
  [ -f "$1" ] || return 0
  sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$1" | awk '$1 == "deb" && NF >= 4 { print }'
}

deb822() {  # blank-line separated stanzas: Types, URIs, Suites, Components
  [ -f "$1" ] || return 0
  awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && enabled != "no")
        for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print "deb", uris[u], suites[s], components
      types = ""; enabled = ""; components = ""; nu = 0; ns = 0
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
    key == "types:" { types = $0 }
    key == "enabled:" { enabled = tolower($0) }
    key == "uris:" { nu = split($0, uris, /[ \t]+/) }
    key == "suites:" { ns = split($0, suites, /[ \t]+/) }
    key == "components:" { components = $0 }
    END { flush() }' "$1"
}

{
  one_line "$apt_dir/sources.list"
  for f in "$apt_dir"/sources.list.d/*.list; do one_line "$f"; done
  for f in "$apt_dir"/sources.list.d/*.sources; do deb822 "$f"; done
} | awk -v suite="$suite" '$3 == suite || $3 == suite "-updates" || $3 == suite "-security" { print $1, $2, $3, "main" }' \
  | awk '!seen[$0]++'
