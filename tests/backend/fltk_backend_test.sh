#!/usr/bin/env bash
# End-to-end tests of the desktop backend: each case starts its own Xvfb on a
# free display, runs the probe program on it, acts with xdotool as a user
# would and checks what the X server reports (xwininfo, xprop, the pixels of
# a screenshot, the texts read back from them) and what reached the probe's
# window procedures (its standard output).  Every wait ends at an event or
# after a generous limit, so that a loaded machine passes too.
#
#   fltk_backend_test.sh CASE PROBE OTHER_CLIENT SHOT_DIR
set -uo pipefail

case_name=$1
probe=$2
other=$3
shots=$4
scripts="$(dirname "$0")/../../scripts"
source "$scripts/xvfb.sh"
source "$(dirname "$0")/x_windows.sh"

# Under the sanitizers, the toolkit's and fontconfig's caches that live until
# the process ends are not the program's leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

work=$(mktemp -d)
pids=()
cleanup() {
  # The last started first: the X server after what runs on it.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -- "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/out" ]; then
    echo "--- probe output" >&2
    cat "$work/out" >&2
  fi
  exit 1
}

# Starts Xvfb on a display it picks itself; exports DISPLAY.
start_x() {
  local dpi=$1 size=${2:-1024x768}
  start_xvfb "$work" -screen 0 "${size}x24" -dpi "$dpi" -noreset || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  pids+=("$xvfb_pid")
  for _ in $(seq 1200); do
    xwininfo -root >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  fail "Xvfb on $DISPLAY does not answer"
}

# Runs the probe with the given arguments; waits until its loop runs.
start_probe() {
  : >"$work/out"
  "$probe" "$@" >"$work/out" 2>"$work/err" &
  probe_pid=$!
  pids+=($probe_pid)
  wait_line '^ready$' || fail "the probe did not come up: $(cat "$work/err")"
}

stop_probe() {
  kill "$probe_pid" 2>/dev/null
  wait "$probe_pid" 2>/dev/null
}

# Starts the window manager on the server (openbox, or the one named); its
# frames around the windows.
start_wm() {
  local name=${1:-openbox}
  start_window_manager "$work" "$name" || fail "$name did not start: $(cat "$work/$name.log")"
  pids+=("-$wm_pid")
}

# Waits (at most 30 s) for a line of the probe's output matching a pattern.
wait_line() {
  for _ in $(seq 600); do
    grep -qE "$1" "$work/out" && return 0
    sleep 0.05
  done
  return 1
}

expect_line() {
  wait_line "$1" || fail "expected a line matching '$1'"
}



# Waits (at most 30 s) until the window has the X input focus.
wait_focus() {
  for _ in $(seq 600); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

settle() {
  sleep "${1:-0.4}"
}

shot() {
  import -window root "$1"
}

# The colour of one pel of a screenshot, as RRGGBB.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6
}

# Whether the first window is stacked above the second (xwininfo lists the
# top first).
above() {
  local order upper lower
  order=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | tr -d ' ')
  upper=$(echo "$order" | grep -n "^$(printf '0x%x' "$1")\$" | cut -d: -f1)
  lower=$(echo "$order" | grep -n "^$(printf '0x%x' "$2")\$" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -lt "$lower" ]
}

# The pixmaps the X server holds for the client that made a window.
pixmaps_of() {
  local base
  base=$(printf '0x%x' $(($1 & ~0x1fffff)))
  xrestop -b -m 1 | awk -v base="$base" '/res_base/ {mine = ($3 == base)} mine && /pixmaps/ {print $3}'
}

# The first black column of a screenshot's row from x over w pels: an entry
# field's cursor where the field shows nothing else.
cursor_column() {
  convert "$1" -crop "$4x1+$2+$3" +repage -depth 8 txt:- |
    awk -F'[,:]' -v x0="$2" '/#000000/ && !found {print x0 + $1; found = 1} END {exit !found}'
}

# The number of distinct colours in a rectangle of a screenshot.
colours() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -format '%k' info:
}

# A dialog's controls on the screen, from the probe's "layout" lines and the
# dialog's X window: "id x y w h" in screen pels, top-left origin.
control_boxes() {
  local dialog=$1 win=$2
  read -r wx wy ww wh < <(geometry "$win")
  read -r _ _ _ fx fy fcx fcy < <(grep "^layout $dialog frame" "$work/out" | tail -n1)
  local border=$(((fcx - ww) / 2))
  local top=$((fcy - wh - border))
  grep "^layout $dialog item" "$work/out" | while read -r _ _ _ id ix iy icx icy; do
    echo "$id $((wx + ix - border)) $((wy + fcy - top - iy - icy)) $icx $icy"
  done
}

box_of() {
  grep "^$1 " "$work/boxes" | head -n1 | cut -d' ' -f2-
}

# Reads the texts back from the pixels of a window (its window manager's
# frame included) until each is found, for at most a minute: the window may
# not be drawn yet on a loaded machine.  The last capture stays as SHOT.  With
# LAYOUT, the name of the probe's layout lines for the window, each
# control's box is also read alone.
expect_texts() {
  local win=$1 shot=$2 layout=$3 fx fy
  shift 3
  : >"$work/regions"
  if [ -n "$layout" ]; then
    read -r fx fy _ _ < <(bash "$scripts/screen_text.sh" frame "$win")
    control_boxes "$layout" "$win" | awk -v fx="$fx" -v fy="$fy" '{print $2 - fx, $3 - fy, $4, $5}' >"$work/regions"
  fi
  local end=$((SECONDS + 60))
  while :; do
    if bash "$scripts/screen_text.sh" capture "$win" "$shot" &&
      bash "$scripts/screen_text.sh" expect --regions "$work/regions" "$shot" "$@" 2>"$work/ocr"; then
      return 0
    fi
    [ "$SECONDS" -lt "$end" ] || break
    sleep 0.5
  done
  fail "$(basename "$shot"): $(cat "$work/ocr")${layout:+
(controls read alone, x y w h: $(tr '\n' ';' <"$work/regions"))}"
}

# Every control of a core window (the probe's layout lines named NAME) lies
# wholly inside the window's visible interior, and the window manager's
# frame wholly on the screen.
expect_inside() {
  local name=$1 win=$2 x y w h
  control_boxes "$name" "$win" | awk '$4 > 0 && $5 > 0' >"$work/boxes"
  read -r x y w h < <(geometry "$win")
  bash "$scripts/screen_text.sh" inside "$x" "$y" "$w" "$h" <"$work/boxes" 2>"$work/outside" ||
    fail "$name: $(cat "$work/outside")"
  read -r _ _ sw sh < <(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print 0, 0, w, h}')
  echo "frame $(bash "$scripts/screen_text.sh" frame "$win")" | bash "$scripts/screen_text.sh" inside 0 0 "$sw" "$sh" \
    2>"$work/outside" || fail "$name: $(cat "$work/outside")"
}

# The probe's Save As dialog on NAME, the name field's text replaced by
# TEXT, and Enter; sets chooser.
save_as_typed() {
  start_probe --file save --file-name "$1"
  chooser=$(window_named "Save As") || fail "no Save As dialog"
  wait_focus "$chooser" || fail "the file dialog has not the focus"
  settle 0.2
  xdotool key ctrl+a BackSpace
  xdotool type "$2"
  xdotool key Return
}

# Enter in the Save As dialog CHOOSER, on the name of a file that exists:
# the question before it is replaced, another window named Save As (waits
# at most 30 s).
save_over_existing() {
  local question
  xdotool key Return
  for _ in $(seq 600); do
    question=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | grep -vx "$1" | head -n1)
    [ -n "$question" ] && echo "$question" && return 0
    sleep 0.05
  done
  return 1
}

case "$case_name" in
  frame)
    start_x 96
    start_probe
    read -r _ fx fy fcx fcy < <(grep '^frame ' "$work/out")
    win=$(window_named Tarvo) || fail "no window named Tarvo"
    xprop -id "$win" WM_CLASS | grep -q '"tarvo", "Tarvo"' || fail "WM_CLASS: $(xprop -id "$win" WM_CLASS)"
    xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32 x 32 _NET_WM_ICON"
    read -r x y w h < <(geometry "$win")
    hints=$(xprop -id "$win" WM_NORMAL_HINTS)
    echo "$hints" | grep -q "minimum size: $w by $h" && echo "$hints" | grep -q "maximum size: $w by $h" ||
      fail "not a fixed size: $hints"
    # Motif hints: move, minimise and close (no resize, no maximise); border,
    # title bar, system menu and minimise button.
    xprop -id "$win" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x2c, 0x3a, 0x0, 0x0' ||
      fail "Motif hints: $(xprop -id "$win" _MOTIF_WM_HINTS)"
    # The frame as the probe placed it: (256, 256) 467 x 81 on a 768 high
    # screen, origin lower left.  A bare server draws no decorations, so the
    # window is the whole frame, its top edge at 768 - 256 - 81.
    [ "$fx $fy $fcx $fcy" = "256 256 467 81" ] || fail "frame placed at $fx $fy $fcx $fcy"
    [ "$x $y $w $h" = "256 431 467 81" ] || fail "frame's window at $x $y $w $h, expected 256 431 467 81"
    # DosBeep sounds through the server's bell, with no X error.
    wait_focus "$win" || fail "the frame did not get the focus when shown"
    xdotool key F6
    expect_line '^beep 0$'
    [ ! -s "$work/err" ] || fail "the probe complained: $(cat "$work/err")"
    # The window manager's close is the system menu's Close: WM_CLOSE, then
    # the loop ends.
    "$other" --close "$win" || fail "could not send WM_DELETE_WINDOW"
    expect_line '^close$'
    expect_line '^quit$'
    wait "$probe_pid"
    [ $? -eq 0 ] || fail "the probe did not end with 0"
    ;;

  menu)
    start_x 96
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    xdotool windowfocus --sync "$win"
    before=$(xwininfo -root -children | grep -c '^ *0x')
    xdotool key alt+f
    settle
    after=$(xwininfo -root -children | grep -c '^ *0x')
    [ "$after" -gt "$before" ] || fail "Alt+F opened no pull-down"
    xdotool key o
    expect_line '^command 101$'
    expect_line '^file dialog open$'
    xdotool key Escape
    expect_line '^file cancel$'
    # By the mouse: File on the bar, then "Save as...".
    read -r x y _ _ < <(geometry "$win")
    xdotool mousemove $((x + 15)) $((y + 8)) click 1
    settle
    xdotool mousemove $((x + 40)) $((y + 52)) click 1
    expect_line '^command 102$'
    ;;

  menu_highlight)
    # The highlight follows the item: "~About" shares its id with the Help
    # submenu, and is drawn lit only when it is the item highlighted.
    lit_rows() {  # the rows of a pull-down's shot drawn in the highlight's colour, at its left
      convert "$1" -crop "1x$(identify -format %h "$1")+4+0" +repage -depth 8 txt:- |
        awk -F'[,:]' '/#0A246A/ {print $2}'
    }
    start_x 96
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    wait_focus "$win" || fail "the frame has not the focus"
    pd=$(open_pull_down alt+h) || fail "Alt+H opened no pull-down"
    settle
    bash "$scripts/screen_text.sh" capture "$pd" "$work/help_menu.png"
    half=$(($(identify -format %h "$work/help_menu.png") / 2))
    rows=$(lit_rows "$work/help_menu.png")
    [ -n "$rows" ] || fail "nothing highlighted in the Help pull-down"
    echo "$rows" | awk -v half="$half" '$1 >= half {bad = 1} END {exit bad}' ||
      fail "About is drawn highlighted with General Help"
    xdotool key Down
    settle
    bash "$scripts/screen_text.sh" capture "$pd" "$work/help_menu_about.png"
    rows=$(lit_rows "$work/help_menu_about.png")
    [ -n "$rows" ] || fail "nothing highlighted after Down"
    echo "$rows" | awk -v half="$half" '$1 < half {bad = 1} END {exit bad}' ||
      fail "General Help is still drawn highlighted with About"
    # By the pointer: General Help, then About.
    read -r px py pw ph < <(geometry "$pd")
    for target in "General_Help $((py + 6)) upper" "About $((py + ph - 6)) lower"; do
      read -r item row part <<<"$target"
      xdotool mousemove $((px + 20)) "$row"
      settle
      bash "$scripts/screen_text.sh" capture "$pd" "$work/help_menu_pointer.png"
      rows=$(lit_rows "$work/help_menu_pointer.png")
      [ -n "$rows" ] || fail "nothing highlighted with the pointer on ${item//_/ }"
      echo "$rows" | awk -v half="$half" -v part="$part" '(part == "upper") != ($1 < half) {bad = 1} END {exit bad}' ||
        fail "the pointer on ${item//_/ } lights another item"
    done
    ;;

  help_over_menu)
    # F1 on a menu item: the pull-down goes, and the first Escape closes the
    # help viewer.
    start_x 96
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    wait_focus "$win" || fail "the frame has not the focus"
    pd=$(open_pull_down alt+f) || fail "Alt+F opened no pull-down"
    xdotool key F1
    viewer=$(window_named "Tarvo Help") || fail "F1 on a menu item showed no help"
    for _ in $(seq 600); do
      xwininfo -id "$pd" 2>/dev/null | grep -q IsViewable || break
      sleep 0.05
    done
    xwininfo -id "$pd" 2>/dev/null | grep -q IsViewable && fail "the pull-down stays over the help viewer"
    wait_focus "$viewer" || fail "the help viewer has not the focus"
    xdotool key Escape
    for _ in $(seq 600); do
      xdotool search --onlyvisible --name '^Tarvo Help$' >/dev/null 2>&1 || break
      sleep 0.05
    done
    xdotool search --onlyvisible --name '^Tarvo Help$' >/dev/null 2>&1 && fail "the first Escape did not close the help"
    ;;

  spin_caret)
    # The caret of the focused spin button stands after its right-justified
    # digits, where what is typed goes.
    start_x 96
    start_probe --dialog 1100
    win=$(window_named Options) || fail "no dialog"
    wait_focus "$win" || fail "the dialog has not the focus"
    settle
    xdotool key Tab Tab Tab
    settle
    control_boxes 1100 "$win" >"$work/boxes"
    read -r x y w h < <(box_of 103)
    shot "$work/spin.png"
    # Above and below the digits only the caret is drawn in black; through
    # their middle the digits are too.
    caret=$(cursor_column "$work/spin.png" "$x" $((y + 4)) "$w") || fail "no caret drawn in the spin button"
    digits=$(convert "$work/spin.png" -crop "${w}x1+$x+$((y + h / 2))" +repage -depth 8 txt:- |
      awk -F'[,:]' -v x0="$x" -v c="$caret" '/#000000/ && x0 + $1 != c {last = x0 + $1} END {print last}')
    [ -n "$digits" ] || fail "no digits drawn"
    [ "$caret" -ge "$digits" ] || fail "the caret at $caret is drawn left of the digits (up to $digits)"
    ;;

  dialog_layout)
    start_x 96
    for dialog in 1000 1100 500; do
      start_probe --dialog $dialog
      expect_line "^layout $dialog frame"
      case $dialog in
        1000) title="Edit Program Properties" ;;
        1100) title="Options" ;;
        500) title="About Tarvo" ;;
      esac
      win=$(window_named "$title") || fail "no dialog $title"
      settle
      control_boxes $dialog "$win" >"$work/boxes"
      shot "$work/d$dialog.png"
      img="$work/d$dialog.png"
      case $dialog in
        1000)
          read -r x y w h < <(box_of 105)
          [ "$(pixel "$img" $((x + w - 4)) $((y + h / 2)))" = FFFFFF ] || fail "entry field 105 not at $x $y $w $h"
          [ "$(colours "$img" $((x + 2)) $((y + 2)) 30 $((h - 4)))" -gt 2 ] || fail "entry field 105 shows no text"
          read -r x y w h < <(box_of 1)
          [ "$(pixel "$img" "$x" $((y + h / 2)))" = 000000 ] || fail "OK is not drawn as the default button"
          read -r x y w h < <(box_of 2)
          [ "$(pixel "$img" "$x" $((y + h / 2)))" = FFFFFF ] || fail "Cancel not at $x $y or drawn as default"
          read -r x y w h < <(box_of 111)
          [ "$(pixel "$img" $((x + 6)) $((y + h / 2)))" = 000000 ] || fail "radio 111 not shown checked"
          read -r x y w h < <(box_of 109)
          [ "$(pixel "$img" $((x + 6)) $((y + h / 2)))" = FFFFFF ] || fail "radio 109 not shown clear"
          read -r x y w h < <(box_of 101)
          [ "$(pixel "$img" "$x" $((y + h / 2)))" = 808080 ] || fail "group box 101 not at $x $y"
          read -r x y w h < <(box_of 104)
          [ "$(colours "$img" "$x" "$y" "$w" "$h")" -gt 2 ] || fail "static text 104 not shown"
          ;;
        1100)
          read -r x y w h < <(box_of 101)
          [ "$(colours "$img" "$x" "$y" 14 "$h")" -gt 2 ] || fail "check box 101 not at $x $y"
          read -r x y w h < <(box_of 103)
          [ "$(pixel "$img" $((x + w - 3)) $((y + 2)))" = D4D0C8 ] || fail "spin button arrows not at $x $y $w $h"
          [ "$(colours "$img" $((x + 2)) $((y + 2)) $((w / 2)) $((h - 4)))" -gt 2 ] || fail "spin value not shown"
          ;;
        500)
          read -r x y w h < <(box_of 600)
          [ "$(colours "$img" "$x" "$y" "$w" "$h")" -ge 4 ] || fail "bitmap 600 not at $x $y"
          read -r x y w h < <(box_of 101)
          [ "$(colours "$img" "$x" "$y" "$w" "$h")" -gt 2 ] || fail "static text 101 not shown"
          ;;
      esac
      stop_probe
    done
    ;;

  dialog_keys)
    start_x 96
    # Escape is Cancel.
    start_probe --dialog 1200
    window_named "Tarvo Options" >/dev/null || fail "no dialog"
    settle
    xdotool key Escape
    expect_line '^dialog 1200 cancel$'
    stop_probe
    # Tab from OK to Cancel; Enter on the focused Cancel gives Cancel.
    start_probe --dialog 1200
    window_named "Tarvo Options" >/dev/null || fail "no dialog"
    settle
    xdotool key Tab Return
    expect_line '^dialog 1200 cancel$'
    stop_probe
    # Tab on to the radio group; Down selects the next button as it moves;
    # Enter presses the default OK.
    start_probe --dialog 1200
    window_named "Tarvo Options" >/dev/null || fail "no dialog"
    settle
    xdotool key Tab Tab Down Return
    expect_line '^dialog 1200 ok option=1$'
    stop_probe
    # Shift+Tab goes back in template order: from OK to the radio group.
    start_probe --dialog 1200
    window_named "Tarvo Options" >/dev/null || fail "no dialog"
    settle
    xdotool key shift+Tab Down space
    xdotool key Return
    expect_line '^dialog 1200 ok option=1$'
    ;;

  spin)
    start_x 96
    # From OK over Cancel and the check box to the spin button; 5 steps up.
    start_probe --dialog 1100
    window_named Options >/dev/null || fail "no dialog"
    settle
    xdotool key Tab Tab Tab
    xdotool key --delay 20 Up Up Up Up Up
    xdotool key Return
    expect_line '^dialog 1100 ok enabled=1 interval=35$'
    stop_probe
    # The limits hold: 40 steps up stop at 60, 70 down at 0.
    for steps in "Up 40 60" "Down 70 0"; do
      read -r key count limit <<<"$steps"
      start_probe --dialog 1100
      window_named Options >/dev/null || fail "no dialog"
      settle
      xdotool key Tab Tab Tab
      xdotool key --delay 10 $(printf "$key %.0s" $(seq "$count"))
      xdotool key Return
      expect_line "^dialog 1100 ok enabled=1 interval=$limit\$"
      stop_probe
    done
    # The arrows by the mouse: two clicks on the up arrow.
    start_probe --dialog 1100
    win=$(window_named Options) || fail "no dialog"
    settle
    control_boxes 1100 "$win" >"$work/boxes"
    read -r x y w h < <(box_of 103)
    xdotool mousemove $((x + w - 3)) $((y + 3)) click 1
    settle 0.2
    xdotool click 1
    settle 0.2
    xdotool key Return
    expect_line '^dialog 1100 ok enabled=1 interval=32$'
    ;;

  paste)
    start_x 96
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    text=$(printf 'abcdefghij%.0s' $(seq 6))
    "$other" 0 0 10 10 "$text" >"$work/other" &
    pids+=($!)
    for _ in $(seq 100); do grep -q window "$work/other" && break; sleep 0.05; done
    xdotool windowfocus --sync "$win"
    read -r x y w h < <(geometry "$win")
    xdotool mousemove $((x + 100)) $((y + h - 14)) click 1
    settle 0.2
    xdotool key ctrl+v
    settle
    xdotool key Return
    expect_line "^enter 50 ${text:0:50}\$"
    ;;

  mouse_buttons)
    # The middle button pastes the primary selection where it is pressed,
    # into a field that has not the focus too, which takes it; the right
    # button pastes nothing.
    start_x 96
    "$other" 0 0 10 10 " and more" >"$work/other" &
    pids+=($!)
    for _ in $(seq 600); do grep -q window "$work/other" && break; sleep 0.05; done
    for button in 3 2; do
      start_probe --dialog 1000
      win=$(window_named "Edit Program Properties") || fail "no dialog"
      wait_focus "$win" || fail "the dialog has not the focus"
      settle
      control_boxes 1000 "$win" >"$work/boxes"
      read -r x y w h < <(box_of 105)
      # X numbers the buttons 1 left, 2 middle, 3 right.
      xdotool mousemove $((x + w - 4)) $((y + h / 2)) click "$button"
      settle
      if [ "$button" = 2 ]; then
        # OK comes first in the tab order and has the focus: unless the
        # field took it, the x is typed into no field.
        xdotool type x
        xdotool key Return
        expect_line '^dialog 1000 ok caption=Editor and morex$'
      else
        xdotool key Return
        expect_line '^dialog 1000 ok caption=Editor$'
      fi
      stop_probe
    done
    ;;

  entry_click)
    # Two em spaces draw nothing, so the one black column in the field is
    # its cursor: a ruler for where the characters' boundaries are drawn. A
    # click just right of the middle of a character puts the cursor after
    # it, one just left of the middle before it.
    em=$(printf '\342\200\203')
    for dpi in 96 192; do
      start_x "$dpi" 2048x1536
      start_probe --entry-text "$em$em"
      win=$(window_named Tarvo) || fail "no frame"
      wait_focus "$win" || fail "the frame did not get the focus"
      read -r x y w h < <(geometry "$win")
      # The field: 6 pels above the client's bottom, 40 high on this screen.
      row=$((y + h - 6 - 20))
      settle
      shot "$work/end.png"
      xdotool key Home
      settle
      shot "$work/home.png"
      c2=$(cursor_column "$work/end.png" "$x" "$row" "$w") || fail "no cursor drawn at the end ($dpi dpi)"
      c0=$(cursor_column "$work/home.png" "$x" "$row" "$w") || fail "no cursor drawn at Home ($dpi dpi)"
      half=$(((c2 - c0) / 4))
      [ "$half" -ge 3 ] || fail "em spaces only $(((c2 - c0) / 2)) pels wide ($dpi dpi)"
      xdotool mousemove $((c0 + half + 2)) "$row" click 1
      settle 0.2
      xdotool key x Return
      expect_line "^enter 7 ${em}x${em}\$"
      xdotool key BackSpace
      settle 0.8  # not a double click
      xdotool mousemove $((c0 + half - 2)) "$row" click 1
      settle 0.2
      xdotool key y Return
      expect_line "^enter 7 y${em}${em}\$"
      stop_probe
      kill "$xvfb_pid" 2>/dev/null
    done
    ;;

  help_focus)
    # Closing the help viewer gives the keys back to the window that had
    # them.
    start_x 96
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    wait_focus "$win" || fail "the frame has not the focus"
    xdotool key F5
    expect_line '^help shown$'
    viewer=$(window_named "Tarvo Help") || fail "no help viewer"
    wait_focus "$viewer" || fail "the help viewer has not the focus"
    xdotool key Escape
    wait_focus "$win" || fail "the keyboard did not come back to the frame"
    xdotool type abc
    xdotool key Return
    expect_line '^enter 3 abc$'
    ;;

  about_pixmaps)
    # The About box's bitmaps are let go with it: opening it again and
    # again holds no more of the server's memory than opening it once.
    start_x 96
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    wait_focus "$win" || fail "the frame has not the focus"
    counts=()
    for round in 1 2 3 4; do
      xdotool key alt+h a
      about=$(window_named "About Tarvo") || fail "no About box"
      wait_focus "$about" || fail "the About box has not the focus"
      settle 0.2
      xdotool key Return
      for _ in $(seq 600); do
        [ "$(grep -c '^dialog 500 closed$' "$work/out")" -ge "$round" ] && break
        sleep 0.05
      done
      [ "$(grep -c '^dialog 500 closed$' "$work/out")" = "$round" ] || fail "About box $round did not close"
      settle 0.2
      counts+=("$(pixmaps_of "$win")")
    done
    [ -n "${counts[0]}" ] || fail "xrestop gave no pixmap count"
    [ "${counts[3]}" = "${counts[0]}" ] || fail "pixmaps after each About box: ${counts[*]}"
    ;;

  raise)
    start_x 96
    start_probe --raise-ms 400
    win=$(window_named Tarvo) || fail "no frame"
    # The frame was shown active: it has the focus before the other client
    # takes it.
    wait_focus "$win" || fail "the frame did not get the focus when shown"
    "$other" 0 0 1024 768 >"$work/other" &
    pids+=($!)
    other_win=$(window_named other-client) || fail "no other client"
    xdotool windowfocus --sync "$other_win"
    settle 0.2
    n=$(grep -c '^timer' "$work/out")
    expect_line "^timer $((n + 2))\$"
    settle 0.2
    # xwininfo lists the root's children top first: the frame comes before
    # the other client's window.
    order=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | tr -d ' ')
    pos_frame=$(echo "$order" | grep -n "^$(printf '0x%x' "$win")\$" | cut -d: -f1)
    pos_other=$(echo "$order" | grep -n "^$(printf '0x%x' "$other_win")\$" | cut -d: -f1)
    [ -n "$pos_frame" ] && [ -n "$pos_other" ] && [ "$pos_frame" -lt "$pos_other" ] ||
      fail "the frame ($pos_frame) is not above the other client ($pos_other)"
    [ "$(xdotool getwindowfocus)" = "$other_win" ] || fail "the raise took the focus"
    ;;

  modal_timers)
    start_x 96
    start_probe --raise-ms 200 --box
    expect_line '^box open$'
    box=$(window_named "Probe Box") || fail "no message box"
    xprop -id "$box" WM_TRANSIENT_FOR | grep -q 'window id' || fail "the box is not transient for its owner"
    n=$(grep -c '^timer' "$work/out")
    expect_line "^timer $((n + 3))\$"
    # The frame's raise brings the box it owns up with it, above it (xwininfo
    # lists the top first).
    frame=$(window_named Tarvo) || fail "no frame"
    above "$box" "$frame" || fail "the box is not above its owner"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    expect_line '^box closed$'
    stop_probe
    start_probe --raise-ms 200 --file open
    expect_line '^file dialog open$'
    chooser=$(window_named Open) || fail "no file dialog"
    n=$(grep -c '^timer' "$work/out")
    expect_line "^timer $((n + 3))\$"
    above "$chooser" "$frame" || fail "the frame's raise covered the file dialog"
    xdotool windowfocus --sync "$chooser"
    xdotool key Escape
    expect_line '^file cancel$'
    ;;

  file_dialog)
    start_x 96
    # The toolkit's options are read for the dialog, and no preference file
    # of the toolkit is written: none made in a fresh home, and, run as
    # root, the system's neither made nor rewritten (told from the probe's
    # own calls: other programs may write the system's file meanwhile).
    export HOME="$work/home"
    mkdir "$HOME"
    : >"$work/out"
    strace -f -e trace=openat,mkdir -o "$work/trace" "$probe" --file open --file-name "$work/*.QP" \
      >"$work/out" 2>"$work/err" &
    probe_pid=$!
    pids+=($probe_pid)
    wait_line '^ready$' || fail "the probe did not come up: $(cat "$work/err")"
    chooser=$(window_named "Open") || fail "no Open dialog"
    wait_focus "$chooser" || fail "the file dialog has not the focus"
    xdotool key Escape
    expect_line '^file cancel$'
    kill "$(pgrep -P "$probe_pid" | head -n1)" 2>/dev/null  # the probe, under strace
    wait "$probe_pid" 2>/dev/null
    grep -q 'fltk\.prefs", O_RDONLY' "$work/trace" || fail "the toolkit read no options"
    written=$(grep -E 'fltk[^"]*", O_WRONLY[^)]*\) = [0-9]|mkdir\("[^"]*fltk[^"]*", [0-9]+\) = 0' "$work/trace") &&
      fail "the toolkit wrote its preferences: $written"
    # Save over an existing file: asked first, in a box as wide as its
    # directory's name; Yes gives the whole name.
    long_dir="$work/$(printf 'd%.0s' $(seq 120))"
    mkdir "$long_dir"
    : >"$long_dir/exists.QP"
    start_probe --file save --file-name "$long_dir/exists.QP"
    chooser=$(window_named "Save As") || fail "no Save As dialog"
    wait_focus "$chooser" || fail "the file dialog has not the focus"
    question=$(save_over_existing "$chooser") || fail "no question before replacing"
    wait_focus "$question" || fail "the question has not the focus"
    read -r _ _ qw _ < <(geometry "$question")
    [ "$qw" -gt 800 ] || fail "the question is $qw pels wide, too narrow for its directory"
    xdotool key Return
    expect_line "^file ok $long_dir/exists.QP\$"
    stop_probe
    # A name longer than the program can take is refused, not cut; the
    # dialog comes back.
    start_probe --file save --file-name "$work/DEFAULT.QP"
    chooser=$(window_named "Save As") || fail "no Save As dialog"
    wait_focus "$chooser" || fail "the file dialog has not the focus"
    settle 0.2
    xdotool type --delay 2 "$(printf 'n%.0s' $(seq 280)).QP"
    xdotool key Return
    notice=$(window_named "Name too long") || fail "a long name was not refused"
    wait_focus "$notice" || fail "the notice has not the focus"
    xdotool key Return
    chooser=$(window_named "Save As") || fail "the dialog did not come back"
    wait_focus "$chooser" || fail "the file dialog has not the focus again"
    xdotool key Escape
    expect_line '^file cancel$'
    grep -q '^file ok' "$work/out" && fail "a long name was taken"
    stop_probe
    # A directory typed with a ".." step is the directory it leads to, and
    # so is the name chosen in it.
    mkdir "$work/sub"
    : >"$work/out"
    save_as_typed "$work/DEFAULT.QP" "$work/sub/.."
    settle 0.2
    xdotool key ctrl+a BackSpace
    xdotool type new.QP
    xdotool key Return
    expect_line "^file ok $work/new.QP\$"
    stop_probe
    # After a step into a directory the field proposes the program's name
    # again, and Enter takes it there.
    : >"$work/out"
    save_as_typed "$work/DEFAULT.QP" "$work/sub"
    settle
    xdotool key Return
    expect_line "^file ok $work/sub/DEFAULT.QP\$"
    stop_probe
    [ -e "$HOME/.fltk" ] && fail "the toolkit made $HOME/.fltk"
    ;;

  scale)
    # The server's Xft.dpi is the scale: a pull-down's height doubles at 192.
    start_x 96
    pulldown_height() {  # opens File with the mouse at scale $1, gives the pull-down's height
      local before after id
      win=$(window_named Tarvo) || fail "no frame"
      read -r x y _ _ < <(geometry "$win")
      before=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | sort)
      xdotool mousemove $((x + 15 * $1)) $((y + 8 * $1)) click 1
      settle
      after=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | sort)
      for id in $(comm -13 <(echo "$before") <(echo "$after")); do
        xwininfo -id "$id" | grep -q IsViewable && { geometry "$id" | cut -d' ' -f4; return 0; }
      done
      return 1
    }
    start_probe
    h96=$(pulldown_height 1) || fail "no pull-down at 96 dpi"
    stop_probe
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
    start_probe
    h192=$(pulldown_height 2) || fail "no pull-down with Xft.dpi 192"
    [ $((h192 * 10)) -ge $((h96 * 18)) ] || fail "pull-down $h96 high at 96 dpi and $h192 with Xft.dpi 192"
    ;;

  no_display)
    env -u DISPLAY "$probe" >"$work/out" 2>"$work/err"
    rc=$?
    [ $rc -eq 1 ] || fail "exit status $rc without a display"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line on stderr: $(cat "$work/err")"
    DISPLAY=:4711 "$probe" >"$work/out" 2>"$work/err"
    rc=$?
    [ $rc -eq 1 ] || fail "exit status $rc with display :4711"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q ':4711' "$work/err" || fail "stderr: $(cat "$work/err")"
    ;;

  look_*_main | look_*_dialogs | look_*_boxes | look_*_files)
    # Each kind of window, as a person sees it, on a bare server or under a
    # window manager, at 96 or 192 dpi (look_WM_DPI_GROUP): its texts read
    # back from the screen, its controls inside what shows of it.  The shots
    # stay in SHOT_DIR/WM-DPI.
    read -r _ wm dpi group <<<"${case_name//_/ }"
    size=1024x768
    [ "$dpi" = 192 ] && size=2048x1536
    dir="$shots/$wm-$dpi"
    mkdir -p "$dir"
    start_x "$dpi" "$size"
    # The caption is the window manager's to draw; a bare server draws none.
    caption() { [ "$wm" != bare ] && printf '%s\n' "$1"; }
    [ "$wm" != bare ] && start_wm "$wm"
  ;;&

  look_*_main)
    start_probe
    win=$(window_named Tarvo) || fail "no frame"
    expect_line '^layout main item 1000 '
    xdotool windowfocus --sync "$win"
    xdotool type --delay 20 "xterm -e top"
    expect_texts "$win" "$dir/main.png" main $(caption Tarvo) File Options QuickPick Help "xterm -e top"
    expect_inside main "$win"
    for menu in "f File Open... Save_as... Exit..." "o Options General_options... Tarvo_Session..." \
      "q QuickPick Not_Defined_1 Not_Defined_5 Edit" "h Help General_Help About"; do
      read -r key name items <<<"$menu"
      pd=$(open_pull_down "alt+$key") || fail "Alt+$key opened no pull-down"
      expect_texts "$pd" "$dir/menu-$name.png" "" ${items//_/ }
      if [ "$name" = QuickPick ]; then
        sub=$(open_pull_down Up Right) || fail "no Edit submenu"
        expect_texts "$sub" "$dir/menu-Edit.png" "" "Edit Entry #1" "Edit Entry #5"
        xdotool key Escape
      fi
      xdotool key Escape
      for _ in $(seq 600); do
        xwininfo -id "$pd" 2>/dev/null | grep -q IsViewable || break
        sleep 0.05
      done
    done
    ;;

  look_*_dialogs)
    for dialog in "500 About_Tarvo" "1000 Edit_Program_Properties" "1100 Options" "1200 Tarvo_Options"; do
      read -r id title <<<"$dialog"
      title=${title//_/ }
      start_probe --dialog "$id"
      expect_line "^layout $id frame"
      win=$(window_named "$title") || fail "no dialog $title"
      case $id in
        500) texts=(Tarvo "A program launcher for X11 desktops" "Version: 1.0" "consult the online documentation"
          "Help:" "press F1" OK) ;;
        1000) texts=(General "Menu Caption" "Path and Filename" Arguments "Application Type" "PM Application"
          "Fullscreen VDM" "Windowed VDM" "Default Session" OK Cancel Editor /usr/bin/editor --new) ;;
        1100) texts=("Float Tarvo to Surface" Enabled 30 OK Cancel) ;;
        1200) texts=("Default Session" "DOS Window" "OS/2 Window" OK Cancel) ;;
      esac
      expect_texts "$win" "$dir/dialog$id.png" "$id" $(caption "$title") "${texts[@]}"
      expect_inside "$id" "$win"
      stop_probe
    done
    ;;

  look_*_boxes)
    # Each style of message box the program shows, and a long text.
    long="Could not save the QuickPick file '/home/somebody/a directory with a long name/and another one/"
    long+="QUICKPICK.QP': there is no room left on the device, and the file on the disk was left as it was."
    for box in "40 Load_Configuration_Failure Could_not_load_default_configuration_file_'TARVO.CFG'" \
      "4040 Fatal_Error! TarvoDosStartSession_ERROR:_2" "4000 Window_Error! The_main_window_could_not_be_made" \
      "40 Save_QuickPick_File $long"; do
      read -r style boxcaption text <<<"$box"
      boxcaption=${boxcaption//_/ }
      [ "$text" = "$long" ] || text=${text//_/ }
      start_probe --box --box-style "$style" --box-caption "$boxcaption" --box-text "$text"
      expect_line '^layout box item 1 '
      win=$(window_named "$boxcaption") || fail "no box $boxcaption"
      name=$(echo "box-$boxcaption" | tr -c 'A-Za-z0-9\n-' '_')
      expect_texts "$win" "$dir/$name.png" box $(caption "$boxcaption") "$text" OK
      expect_inside box "$win"
      stop_probe
    done
    ;;

  look_*_files)
    # The file dialog, and its question before a file is replaced.
    : >"$work/exists.QP"
    start_probe --file save --file-name "$work/exists.QP"
    chooser=$(window_named "Save As") || fail "no Save As dialog"
    expect_texts "$chooser" "$dir/file_dialog.png" "" $(caption "Save As") exists.QP Save Cancel
    wait_focus "$chooser" || fail "the file dialog has not the focus"
    question=$(save_over_existing "$chooser") || fail "no question before replacing"
    expect_texts "$question" "$dir/file_question.png" "" "exists.QP already exists." "Replace it?" Yes No
    stop_probe

    # A link of the user's own that the save follows: the question names the
    # file that is replaced.
    : >"$work/real.QP"
    ln -s real.QP "$work/link.QP"
    start_probe --file save --file-name "$work/link.QP"
    chooser=$(window_named "Save As") || fail "no Save As dialog"
    wait_focus "$chooser" || fail "the file dialog has not the focus"
    question=$(save_over_existing "$chooser") || fail "no question before replacing through a link"
    expect_texts "$question" "$dir/file_question_link.png" "" "link.QP is a link to real.QP." "Replace real.QP?" \
      Yes No
    stop_probe

    start_probe --help
    expect_line '^help shown$'
    viewer=$(window_named "Tarvo Help") || fail "no help viewer"
    expect_texts "$viewer" "$dir/help.png" "" $(caption "Tarvo Help") Back Tarvo "Typing a command" QuickPick
    ;;

  look_*) ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
