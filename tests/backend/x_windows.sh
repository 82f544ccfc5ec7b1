# Sourced by the desktop backend's tests: finding a window on the test's X
# server and reading where it lies.

# The visible window with this exact name (waits at most 30 s).
window_named() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && {
      echo "$id"
      return 0
    }
    sleep 0.05
  done
  return 1
}

# x y w h of a window's interior on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}
    END{print x, y, w, h}'
}

# The window manager's frame around a window: its ancestor below the root
# (the window itself where it has none).
frame_id() {
  local id=$1 root parent
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ] && [ "$((parent))" != "$((root))" ]; do
    id=$parent
  done
  echo "$id"
}

# x y w h of the frame around a window, its border included.
frame_geometry() {
  xwininfo -id "$(frame_id "$1")" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2}
    /Height:/{h=$2} /Border width:/{b=$3} END{print x - b, y - b, w + 2 * b, h + 2 * b}'
}

# A pull-down opened from the frame with KEYS: the new override-redirect
# window on the screen (waits at most 30 s).
open_pull_down() {
  local before after id
  before=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | sort)
  xdotool key "$@"
  for _ in $(seq 600); do
    after=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | sort)
    for id in $(comm -13 <(echo "$before") <(echo "$after")); do
      xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && xwininfo -id "$id" | grep -q IsViewable && {
        echo "$id"
        return 0
      }
    done
    sleep 0.05
  done
  return 1
}
