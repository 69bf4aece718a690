# Sourced by the window tests: start_virtual_display WORK starts an Xvfb of
# its own (display number from -displayfd, 1280x800), adds its pid to the
# caller's pids array for its cleanup, and exports DISPLAY. Needs the
# caller's fail function.
start_virtual_display() {
  local work=$1
  rm -f "$work/display"
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start (see $work/xvfb.log)"
  DISPLAY=:$(head -n1 "$work/display")
  export DISPLAY
}
