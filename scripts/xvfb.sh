# Sourced by the scripts and tests that need an X server of their own.
#   start_xvfb DIR [XVFB_ARGUMENT...]
# starts Xvfb on a display it picks itself, with DIR for its display number
# and log; sets xvfb_pid and exports DISPLAY.  Returns 1 when the server did
# not start within a minute (its log is DIR/xvfb.log), which only a machine
# under heavy load comes near.
#   start_window_manager DIR
# starts openbox on DISPLAY (its home is DIR) and waits until it manages a
# window of another client; sets wm_pid.  Returns 1 when it did not within
# a minute.
start_xvfb() {
  local dir=$1
  shift
  # A display file of an earlier server in DIR would name a display that
  # is gone: the new server writes a file of its own.
  rm -f "$dir/display"
  : >"$dir/display.new"
  Xvfb -displayfd 9 -nolisten tcp "$@" 9>"$dir/display.new" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  local number=
  for _ in $(seq 1200); do
    # Xvfb writes the number and a newline once it accepts connections.
    [ "$(wc -l <"$dir/display.new")" -ge 1 ] && number=$(head -n1 "$dir/display.new") && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  [ -n "$number" ] || return 1
  mv "$dir/display.new" "$dir/display"
  export DISPLAY=":$number"
}

start_window_manager() {
  local dir=$1 probe probe_pid
  HOME="$dir" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  # Openbox announces itself a moment before it manages windows, and a
  # window mapped in that moment stays undecorated: it is ready once a
  # window of another client has its frame extents.  A window mapped too
  # early is given up after a few seconds and another one mapped.
  for _ in $(seq 20); do
    xmessage -name wm-ready -title wm-ready -geometry 20x20+0+0 ready >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 60); do
      probe=$(xdotool search --name '^wm-ready$' 2>/dev/null | head -n1)
      if [ -n "$probe" ] && xprop -id "$probe" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
        kill "$probe_pid" 2>/dev/null
        wait "$probe_pid" 2>/dev/null
        return 0
      fi
      sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
    kill -0 "$wm_pid" 2>/dev/null || return 1
  done
  return 1
}
