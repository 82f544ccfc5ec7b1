# Sourced by the scripts and tests that need an X server of their own.
#   start_xvfb DIR [XVFB_ARGUMENT...]
# starts Xvfb on a display it picks itself, with DIR for its display number
# and log; sets xvfb_pid and exports DISPLAY.  Returns 1 when the server did
# not start within 10 seconds (its log is DIR/xvfb.log).
start_xvfb() {
  local dir=$1
  shift
  Xvfb -displayfd 9 -nolisten tcp "$@" 9>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    sleep 0.05
  done
  [ -s "$dir/display" ] || return 1
  export DISPLAY=":$(head -n1 "$dir/display")"
}
