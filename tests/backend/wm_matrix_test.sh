#!/usr/bin/env bash
# The real program under one window manager (or on a bare server), every
# kind of window it shows, as a person meets them: one row of the desktop
# matrix.  At 96 dpi one session walks the main window, its pull-downs, the
# four dialogs, Open and Save as with the question before a file is
# replaced, the help viewer and the three styles of message box; at 192 dpi
# the main window and a box.  For each window:
#   - its frame lies wholly inside the work area (_NET_WORKAREA; the screen
#     where the window manager sets none);
#   - once it has settled, at most 20 property and configure events reach it
#     in 2 s (a quiet neighbour: no loop with the window manager);
#   - each text the program asked it to show, and each the test names, is
#     drawn whole inside what shows of the window (the backend's record of
#     its texts, TARVO_TEXT_LOG, read by scripts/text_log.sh), and the
#     pixels show its texts (OCR, one read per kind of window);
#   - a dialog opens within 2 s of its key, and Escape closes it and the help
#     viewer.
# A command typed into the field starts; a second start brings the program
# forward with the keyboard in its field; and the program ends at once by
# the close button or SIGTERM.  The limits are generous for a
# loaded machine: 2 s for a dialog where a person expects half a second,
# every other wait bounded at 30 s.  One failed check does not stop the
# walk: each is named, and the row fails at the end.  The screenshots stay
# in SHOT_DIR/ROW-DPI.
#
#   wm_matrix_test.sh ROW DPI TARVO PROBE OTHER_CLIENT HELPERS_DIR SHOT_DIR
#
# ROW is bare or one of xvfb.sh's window_managers.
set -uo pipefail

row=$1
dpi=$2
tarvo=$3
probe=$4
other=$5
helpers=$(cd "$6" && pwd)
shots=$7/$row-$dpi
scripts="$(dirname "$0")/../../scripts"
source "$scripts/xvfb.sh"
source "$(dirname "$0")/x_windows.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export OMP_THREAD_LIMIT=1

work=$(mktemp -d)
pids=()
cleanup() {
  end_processes "${pids[@]}"
  # The record of the texts drawn beside the screenshots, pass or fail.
  [ -f "$work/text.log" ] && cp "$work/text.log" "$shots/text.log"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots/text.log"

failures=0
# A check that failed: named, the screen kept, and the walk goes on.
problem() {
  failures=$((failures + 1))
  echo "FAIL ($row, $dpi dpi): $*" >&2
  import -window root "$shots/failed-$failures.png" 2>/dev/null
}

# Where the walk cannot go on.
fatal() {
  problem "$@"
  echo "the walk stopped here; $failures check(s) failed" >&2
  exit 1
}

# A figure for the report, on standard error (standard output of the
# helpers is their answer).
note() {
  echo "$row $dpi, $SECONDS s: $*" >&2
}

wait_for() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

scale=$((dpi / 96))
start_xvfb "$work" -screen 0 "$((1920 * scale))x$((1080 * scale))x24" -dpi "$dpi" -noreset || fatal "Xvfb did not start"
pids+=("$xvfb_pid")
wait_for xwininfo -root >/dev/null 2>&1 || fatal "Xvfb on $DISPLAY does not answer"
[ "$dpi" = 96 ] || xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
if [ "$row" != bare ]; then
  mkdir -p "$work/wm"
  start_window_manager "$work/wm" "$row" || fatal "$row did not start: $(cat "$work/wm/$row.log")"
  pids+=("-$wm_pid")
fi

# The work area, x y w h: the window manager's, else the whole screen.
read -r area < <(xprop -root _NET_WORKAREA 2>/dev/null | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' | head -n1 | tr -d ,)
[ -n "${area:-}" ] || area=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print 0, 0, w, h}')
note "work area $area"

# The program in a directory of its own with its help library, an empty
# QuickPick table and no settings file (its box is the first window); its
# texts recorded, and what it starts recording its arguments.
mkdir -p "$work/prog" "$work/home"
cp "$tarvo" "$work/prog/tarvo"
cp "$(dirname "$0")/../../resources/TARVO.HLP" "$work/prog/"
head -c 1620 /dev/zero >"$work/prog/DEFAULT.QP"
log=$work/text.log
(cd "$work/prog" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TARVO_TEXT_LOG="$log" \
  TARVO_RECORD="$work/started.record" PATH="$helpers:/usr/bin:/bin" exec ./tarvo >"$work/tarvo.out" 2>&1) &
tarvo_pid=$!
pids+=("$tarvo_pid")

# The frame's outer rectangle: the window manager's frame, or the window.
frame() {
  bash "$scripts/screen_text.sh" frame "$1"
}

# Waits until the window's frame has stayed in one place for half a second.
settled() {
  local last now
  last=$(frame "$1")
  for _ in $(seq 60); do
    sleep 0.5
    now=$(frame "$1")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  return 1
}

# The property and configure events that reach a window in 2 s.
events_in_two_seconds() {
  timeout 2 xev -id "$1" -event property -event structure 2>/dev/null | grep -cE '^(PropertyNotify|ConfigureNotify) event'
}

# Turns to a window as a person does before typing into it: under twm,
# whose focus follows the pointer, by pointing at it; elsewhere by nothing,
# as the program or the window manager gives the focus to a window that
# opens and back to the one below when it goes.  The focus is never set
# here, so that a window which does not get it fails.
point_at() {
  [ "$row" = twm ] || return 0
  local x y w h
  read -r x y w h < <(geometry "$1")
  # Without --sync, which waits for a move that never comes when the
  # pointer is there already.
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) 2>/dev/null
  sleep 0.1
}

# The checks every window gets once it shows: KIND names it in the report
# and the screenshots, TEXTS are its texts the test knows; one written
# "=TEXT" is checked in the record alone (a button's label inside the
# focus's dotted frame is more than OCR reads reliably).  With OCR=1 (the
# default) its pixels are read too.  The events are counted while the texts
# are checked, which sends the window nothing.
check_window() {
  local kind=$1 win=$2 text exact=() seen=()
  shift 2
  for text in "$@"; do
    exact+=("${text#=}")
    [ "${text:0:1}" = "=" ] || seen+=("$text")
  done
  settled "$win" || problem "$kind: its frame does not stay still"
  echo "frame $(frame "$win")" | bash "$scripts/screen_text.sh" inside $area 2>"$work/outside" ||
    problem "$kind: $(cat "$work/outside") (the work area)"
  events_in_two_seconds "$win" >"$work/events" &
  local counting=$!
  local end=$((SECONDS + 10))
  until bash "$scripts/text_log.sh" expect "$log" "$win" "${exact[@]}" 2>"$work/drawn"; do
    [ "$SECONDS" -lt "$end" ] || {
      problem "$kind: $(cat "$work/drawn")"
      break
    }
    sleep 0.3
  done
  if [ "${OCR:-1}" = 1 ]; then
    local shot="$shots/$kind.png"
    end=$((SECONDS + 30))
    until bash "$scripts/screen_text.sh" capture "$win" "$shot" &&
      bash "$scripts/screen_text.sh" expect "$shot" "${seen[@]}" 2>"$work/ocr"; do
      [ "$SECONDS" -lt "$end" ] || {
        problem "$kind: $(cat "$work/ocr")"
        break
      }
      sleep 0.5
    done
  fi
  wait "$counting"
  local events
  events=$(cat "$work/events")
  note "$kind: frame $(frame "$win"), $events property and configure events in 2 s"
  [ "$events" -le 20 ] || problem "$kind: $events property and configure events in the 2 s after it settled"
}

# Presses keys in a window and waits for a window of this title: its id.
# Within 2 s it should be there; later is a failure, but it is still used.
open_by_keys() {
  local title=$1 from=$2 start id
  shift 2
  point_at "$from"
  start=$(date +%s%N)
  xdotool key --delay 40 "$@"
  for _ in $(seq 1500); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    sleep 0.02
  done
  [ -n "$id" ] || return 1
  local ms=$((($(date +%s%N) - start) / 1000000))
  note "$title shown ${ms} ms after its keys"
  [ "$ms" -le 2000 ] || problem "$title shown $ms ms after its keys"
  echo "$id"
}

# Escape in the window: it goes (within 10 s).
escape_closes() {
  local title=$1 win=$2
  point_at "$win"
  xdotool key Escape
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  problem "Escape did not close $title"
  # Closed otherwise, so that the walk goes on.
  xdotool windowclose "$win" 2>/dev/null || xdotool windowkill "$win" 2>/dev/null
  return 1
}

# The first box, for the missing settings file; its OK closes it.
box=$(window_named "Load Configuration Failure") || fatal "no box for the missing settings file"
check_window box-info "$box" "Could not load default configuration file 'TARVO.CFG'" =OK
point_at "$box"
xdotool key Return
main=$(window_named Tarvo) || fatal "no main window"
check_window main "$main" File Options QuickPick Help

if [ "$dpi" = 96 ]; then
  # The pull-downs, each read exactly, the first also by OCR.
  read_menu=1
  for menu in "f File Open... Save_as... Exit..." "o Options General_options... Tarvo_Session..." \
    "q QuickPick #1 #5 Edit" "h Help General_Help About"; do
    read -r key name items <<<"$menu"
    point_at "$main"
    pd=$(open_pull_down "alt+$key") || {
      problem "Alt+$key opened no pull-down"
      continue
    }
    OCR=$read_menu check_window "menu-$name" "$pd" ${items//_/ }
    read_menu=0
    xdotool key Escape
    for _ in $(seq 100); do
      xwininfo -id "$pd" 2>/dev/null | grep -q IsViewable || break
      sleep 0.1
    done
  done

  # The four dialogs, opened from the main window by their keys.
  for dialog in "Options|alt+o g|Float Tarvo to Surface|Enabled|30|=OK|Cancel" \
    "Tarvo Options|alt+o t|Default Session|DOS Window|OS/2 Window|=OK|Cancel" \
    "About Tarvo|alt+h a|A program launcher for X11 desktops|Version: 1.0|=OK" \
    "Edit Program Properties|alt+q Up Right Return|Menu Caption|Path and Filename|Arguments|Application Type|PM Application|=OK|Cancel"; do
    IFS='|' read -r -a d <<<"$dialog"
    # shellcheck disable=SC2086
    win=$(open_by_keys "${d[0]}" "$main" ${d[1]}) || {
      problem "no dialog ${d[0]} after ${d[1]}"
      continue
    }
    check_window "dialog-${d[0]// /_}" "$win" "${d[@]:2}"
    escape_closes "${d[0]}" "$win"
  done

  # Open, and Save as with the question before the file is replaced: the
  # proposed name is DEFAULT.QP, which is there.
  win=$(open_by_keys "Open QuickPick File" "$main" alt+f o) || fatal "no Open dialog"
  check_window open "$win" DEFAULT.QP Cancel
  escape_closes "Open QuickPick File" "$win"
  win=$(open_by_keys "Save QuickPick File" "$main" alt+f s) || fatal "no Save as dialog"
  check_window save-as "$win" DEFAULT.QP Save Cancel
  point_at "$win"
  xdotool key Return
  question=$(window_named "Save As") || fatal "no question before DEFAULT.QP is replaced"
  check_window replace-question "$question" "DEFAULT.QP already exists." "Replace it?" Yes No
  # Escape is No: the dialog comes back (a window of its own again).
  escape_closes "Save As" "$question"
  win=$(window_named "Save QuickPick File") || fatal "the Save as dialog did not come back after No"
  escape_closes "Save QuickPick File" "$win"

  # The help viewer.
  win=$(open_by_keys "Tarvo Help" "$main" alt+h g) || fatal "no help viewer"
  check_window help "$win" Back Tarvo "Typing a command"
  escape_closes "Tarvo Help" "$win"

  # A typed command starts; a missing one gets its box.
  read -r x y w h < <(geometry "$main")
  xdotool mousemove $((x + w / 3)) $((y + h - h / 4)) click 1
  xdotool type --delay 20 "argv_recorder matrix row"
  xdotool key Return
  wait_for test -s "$work/started.record" || problem "the typed command did not start"
  point_at "$main"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "nosuchprogram"
  xdotool key Return
  box=$(window_named "Fatal Error!") || fatal "no box for a missing program"
  check_window box-error "$box" "TarvoDosStartSession ERROR 2" =OK
  point_at "$box"
  xdotool key Return


  # The third style of box, which the program shows only when its window
  # cannot be made: the probe shows it.
  TARVO_TEXT_LOG="$log" "$probe" --box --box-style 4000 --box-caption "Window Error!" --box-text "The main window could not be made" \
    >"$work/probe.out" 2>&1 &
  pids+=($!)
  box=$(window_named "Window Error!") || fatal "the probe showed no box"
  check_window box-plain "$box" "The main window could not be made" =OK
fi

# Every text the program asked for, in every window it drew, was drawn
# whole the last time the window was drawn.
bash "$scripts/text_log.sh" asked "$log" 2>"$work/drawn" || problem "$(cat "$work/drawn")"

if [ "$dpi" = 96 ]; then
  # A second start on the same files, as a key bound to tarvo gives it, while
  # a terminal over the whole screen has the keyboard: it brings this one up
  # with the keyboard in its field and ends at once, and no second main
  # window maps; what is typed next (no click) starts.  After the texts'
  # check: the terminal's cover and the raise redraw parts of the window.
  xterm -T Cover -geometry 320x90+0+0 >/dev/null 2>&1 &
  pids+=($!)
  cover=$(window_named Cover) || fatal "no terminal to cover the screen"
  settled "$cover" || true
  # The terminal has the keyboard: on a bare server it is given, twm gives it
  # to the window under the pointer, the others to the one clicked.
  if [ "$row" = bare ]; then
    xdotool windowfocus --sync "$cover"
  else
    xdotool windowactivate "$cover" 2>/dev/null || true
  fi
  read -r x y w h < <(geometry "$cover")
  xdotool mousemove $((x + 40)) $((y + h - 40)) click 1
  focus_left_main() { [ "$(xdotool getwindowfocus 2>/dev/null)" != "$main" ]; }
  wait_for focus_left_main || problem "the terminal did not get the keyboard"
  main_windows() { xdotool search --onlyvisible --name '^Tarvo$' 2>/dev/null | wc -l; }
  before=$(main_windows)
  start=$(date +%s%N)
  status=0
  (cd "$work/prog" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PATH="$helpers:/usr/bin:/bin" \
    exec timeout 10 ./tarvo >"$work/second.out" 2>&1) || status=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  note "a second start ended with status $status after $ms ms"
  [ "$status" = 0 ] || problem "a second start ended with status $status"
  [ "$ms" -le 1000 ] || problem "a second start took $ms ms to end"
  [ "$(main_windows)" = "$before" ] || problem "a second main window mapped"
  point_at "$main"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "argv_recorder forward"
  xdotool key Return
  wait_for grep -q forward "$work/started.record" || problem "what was typed after a second start did not start"
  mkdir -p "$shots" && import -window root "$shots/second-start.png" 2>/dev/null || true
fi

# The end, at once: by the close button at 96 dpi (the window manager's
# WM_DELETE_WINDOW), by SIGTERM at 192.
start=$(date +%s%N)
if [ "$dpi" = 96 ]; then
  how="the close button"
  "$other" --close "$main" || problem "could not send WM_DELETE_WINDOW"
else
  how=SIGTERM
  kill "$tarvo_pid"
fi
for _ in $(seq 100); do
  kill -0 "$tarvo_pid" 2>/dev/null || break
  sleep 0.02
done
kill -0 "$tarvo_pid" 2>/dev/null && problem "$how did not end the program within 2 s"
note "ended $((($(date +%s%N) - start) / 1000000)) ms after $how"

[ "$failures" = 0 ] || {
  echo "$failures check(s) failed" >&2
  exit 1
}
echo "PASS: $row $dpi"
