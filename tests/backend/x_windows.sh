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
