# SPDX-License-Identifier: MIT
# Sourced by the scripts and tests that need an X server of their own.
#   start_xvfb DIR [XVFB_ARGUMENT...]
# starts Xvfb on a display it picks itself, with DIR for its display number
# and log; sets xvfb_pid and exports DISPLAY.  Returns 1 when the server did
# not start within a minute (its log is DIR/xvfb.log), which only a machine
# under heavy load comes near.
#   start_window_manager DIR [NAME]
# starts the window manager NAME (one of window_managers; openbox when none
# is named) on DISPLAY, its home and configuration in DIR, its output in
# DIR/NAME.log, and waits until it manages a window of another client.  It
# runs as a process group of its own (xfwm4 brings a session bus and a
# settings daemon), whose leader is wm_pid: stop_window_manager, or
# kill -- -$wm_pid, ends all of it.  Returns 1 when it did not manage a
# window within a minute.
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

# The window managers the desktop tests run under, besides a bare server.
window_managers="openbox xfwm4 fluxbox i3 twm mutter"

# Whether the window manager gives its windows _NET_FRAME_EXTENTS: those
# that do are ready only once a window of another client has them.
wm_gives_extents() {
  case "$1" in openbox | xfwm4 | xfwm4-composited | fluxbox | mutter) return 0 ;; esac
  return 1
}

# Runs window manager NAME in the foreground, as one of window_managers,
# with its home and configuration in DIR.
run_window_manager() {
  local name=$1 dir=$2
  # No accessibility bus: xfwm4's toolkit would start one that outlives it.
  export HOME="$dir" NO_AT_BRIDGE=1
  case "$name" in
    openbox) exec openbox --sm-disable ;;
    # Its settings come over a session bus: without one it ends at once.
    xfwm4) exec dbus-run-session -- xfwm4 --compositor=off ;;
    # The same compositing (for the benchmark; not a row of the matrix).
    xfwm4-composited) exec dbus-run-session -- xfwm4 --compositor=on ;;
    fluxbox)
      # The default style's wallpaper setter shows a message on a bare X
      # server.
      mkdir -p "$dir/.fluxbox"
      echo 'background: none' >"$dir/.fluxbox/overlay"
      exec fluxbox
      ;;
    i3)
      # A font is all a configuration needs; without one i3 asks for one in
      # a window of its own.
      echo 'font -misc-fixed-medium-r-normal--13-120-75-75-C-70-iso10646-1' >"$dir/i3.config"
      exec i3 -c "$dir/i3.config"
      ;;
    twm)
      # A window without a position of its own is otherwise placed by hand,
      # twm holding the server grabbed until then.
      echo 'RandomPlacement' >"$dir/.twmrc"
      exec twm
      ;;
    # GNOME's, in its X11 mode (where it always composites); it too wants a
    # session bus.
    mutter) exec dbus-run-session -- mutter --x11 ;;
    *)
      echo "no window manager named $name" >&2
      return 2
      ;;
  esac
}

# Whether a window has been taken into a window manager's frame (and been
# given its extents, where the window manager gives any).
wm_manages() {
  local id=$1 name=$2 root parent
  root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ {print $4}')
  parent=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4}')
  [ -n "$parent" ] && [ "$((parent))" != "$((root))" ] || return 1
  ! wm_gives_extents "$name" || xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

start_window_manager() {
  local dir=$1 name=${2:-openbox} probe probe_pid
  # A process group of its own, led by wm_pid (perl is part of every Debian
  # system; setsid forks where its caller leads a group already), holding
  # no descriptor of its caller's but its output: a test runner's pipe kept
  # open by a window manager would keep the runner waiting.
  perl -e 'use POSIX (); POSIX::close($_) for 3 .. 1023; setpgrp(0, 0); exec @ARGV' \
    bash -c "source '${BASH_SOURCE[0]}' && run_window_manager '$name' '$dir'" >"$dir/$name.log" 2>&1 &
  wm_pid=$!
  # Some announce themselves a moment before they manage windows (openbox),
  # and a window mapped in that moment stays undecorated: the window manager
  # is ready once a window of another client is in its frame.  A window
  # mapped too early is given up after a few seconds and another one mapped.
  for _ in $(seq 20); do
    xmessage -name wm-ready -title wm-ready -geometry 20x20+0+0 ready >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 60); do
      probe=$(xdotool search --name '^wm-ready$' 2>/dev/null | head -n1)
      if [ -n "$probe" ] && wm_manages "$probe" "$name"; then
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

# Ends the processes given (a negative one a process group), the last first:
# the X server after what runs on it.  What has not gone 3 s later is killed:
# fluxbox, ended while busy, can hang in its own SIGTERM handler for ever.
end_processes() {
  local i p left
  for ((i = $#; i >= 1; i--)); do kill -- "${!i}" 2>/dev/null; done
  for _ in $(seq 30); do
    left=0
    for p in "$@"; do kill -0 -- "$p" 2>/dev/null && left=1; done
    [ "$left" = 0 ] && break
    sleep 0.1
  done
  for p in "$@"; do kill -KILL -- "$p" 2>/dev/null; done
  wait 2>/dev/null
}

# Ends the window manager and everything it started.
stop_window_manager() {
  [ -n "${wm_pid:-}" ] || return 0
  kill -- "-$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=
}
