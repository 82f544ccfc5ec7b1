#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshots from the real program under an X server of
# its own: the main window, the QuickPick menu, each dialog and the help
# viewer, into docs/screenshots/ (or the directory given).
#   bash scripts/screenshots.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

out=$(realpath -m "${1:-docs/screenshots}")
build=${BUILD_DIR:-build}
bash scripts/packages.sh test screenshots >/dev/null
[ -x "$build/tarvo" ] || { cmake -S . -B "$build" >/dev/null && cmake --build "$build" -j "$(nproc)" >/dev/null; }
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid= tarvo= wm=
trap 'kill $tarvo $wm $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
source scripts/xvfb.sh
start_xvfb "$work" -screen 0 1024x768x24 -dpi 96 || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
HOME="$work" openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
# Openbox announces itself before it is ready, and a window mapped in that
# moment is never shown, whatever the program (xmessage alike).
sleep 1
# A white desktop, so the shots show the windows alone.
xsetroot -solid white 2>/dev/null || true

cp "$build/tarvo" "$build/TARVO.HLP" "$work/"
[ -f "$build/DEFAULT.QP" ] && cp "$build/DEFAULT.QP" "$work/"
# The default settings (0, 30, 0), so that no warning box comes first.
cp desktop/TARVO.CFG "$work/"
HOME="$work" "$work/tarvo" 2>"$work/tarvo.err" &
tarvo=$!

window() {  # waits for a mapped window with this title, gives its id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  cat "$work/tarvo.err" >&2
  echo "no window '$1'" >&2
  return 1
}
shot() {  # name, then the window whose rectangle, frame (and what hangs below it) to keep
  sleep 0.4
  # xwininfo, not xdotool, whose position counts a window manager's frame twice
  local info X Y WIDTH HEIGHT extra=${3:-0} l=0 r=0 t=0 b=0 e
  info=$(xwininfo -id "$2")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
  # The window manager's frame around it: left, right, top, bottom.
  e=$(xprop -id "$2" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$e" ] && IFS=, read -r l r t b <<<"$e"
  import -window root -crop "$((WIDTH + l + r + 16))x$((HEIGHT + t + b + 16 + extra))+$((X - l - 8))+$((Y - t - 8))" \
    +repage "$out/$1.png"
  echo "$out/$1.png"
}
keys() { xdotool key --delay 60 "$@"; sleep 0.2; }

main=$(window Tarvo)
xdotool windowfocus --sync "$main"
shot main-window "$main"
keys alt+q
shot quickpick-menu "$main" 200
keys Escape Escape
keys alt+q Up Right Return
d=$(window "Edit Program Properties"); shot edit-entry "$d"; keys Escape
xdotool windowfocus --sync "$main"; keys alt+o g
d=$(window Options); shot general-options "$d"; keys Escape
xdotool windowfocus --sync "$main"; keys alt+o t
d=$(window "Tarvo Options"); shot session-options "$d"; keys Escape
xdotool windowfocus --sync "$main"; keys alt+h a
d=$(window "About Tarvo"); shot about "$d"; keys Escape
xdotool windowfocus --sync "$main"; keys alt+h g
d=$(window "Tarvo Help"); shot help-viewer "$d"
