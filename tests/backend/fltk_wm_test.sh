#!/usr/bin/env bash
# The real program's windows where a person sees them, on a bare X server and
# under a window manager (openbox, or another of xvfb.sh's): the message boxes' texts read back from
# the screen's pixels, the frame's outer rectangle as the program asked for
# it, a frame moved by the user and the dialog placed by it, a message box
# that holds the program, and placement on a desktop of two monitors.
#
#   fltk_wm_test.sh CASE TARVO PROBE SHOT_DIR
#
# CASE is one of boxes, modal, extents, moves, monitors, long_box, each with
# _bare or a window manager's name after it, boxes and long_box also with _96 or _192;
# quiet, hostile_extents, hostile_size, help_escape and pointer_keys
# likewise.
set -uo pipefail

case_name=$1
tarvo=$2
probe=$3
shots=$4
other_client=$(dirname "$probe")/x_other_client
source "$(dirname "$0")/../../scripts/xvfb.sh"
source "$(dirname "$0")/x_windows.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# Tesseract's threads spin while they wait for each other: on a loaded
# machine, with other tests reading at the same time, one read could take
# minutes.  One thread reads a window in a fraction of a second.
export OMP_THREAD_LIMIT=1

work=$(mktemp -d)
pids=()
cleanup() {
  end_processes "${pids[@]}"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -d "$shots" ] && import -window root "$shots/$case_name-failed.png" 2>/dev/null
  exit 1
}

# Waits, at most 30 s (the machine may be loaded), for a command to succeed.
wait_for() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# An X server of the size and resolution given, on a display it picks.
start_x() {
  local size=$1 dpi=$2 dir
  # A directory of its own for each server: a display file left by the one
  # before could be read before the new server has written it.
  dir=$(mktemp -d "$work/x.XXXX")
  start_xvfb "$dir" -screen 0 "${size}x24" -dpi "$dpi" -noreset || fail "Xvfb did not start"
  pids+=("$xvfb_pid")
  wait_for xwininfo -root >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
  [ "$dpi" = 96 ] || xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
}

# The window manager the case's name asks for (a word of window_managers in
# it), its home in the work directory; wm is 1 then, else 0.
start_wm() {
  local name
  wm=0
  wm_name=
  for name in $window_managers; do
    [[ "_${case_name}_" == *"_${name}_"* ]] || continue
    mkdir -p "$work/wm"
    start_window_manager "$work/wm" "$name" || fail "$name did not come up: $(cat "$work/wm/$name.log")"
    pids+=("-$wm_pid")
    wm=1
    wm_name=$name
  done
}

# The program from a directory of its own (what it finds there is the
# caller's choice), its HOME there too.
start_tarvo() {
  mkdir -p "$work/prog"
  cp "$tarvo" "$work/prog/tarvo"
  (cd "$work/prog" && HOME="$work/prog" exec ./tarvo >"$work/tarvo.out" 2>&1) &
  tarvo_pid=$!
  pids+=($tarvo_pid)
}

# The files that spare the start-up boxes: settings 0, 30, 0 and an empty
# QuickPick table (no byte of either is a line feed), and the help library.
program_files() {
  mkdir -p "$work/prog"
  printf '\0\0\0\0\036\0\0\0\0\0\0\0' >"$work/prog/TARVO.CFG"
  head -c 1620 /dev/zero >"$work/prog/DEFAULT.QP"
  cp "$(dirname "$0")/../../resources/TARVO.HLP" "$work/prog/"
}

visible_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .
}



# left right top bottom of the window manager's decorations (0s without).
extents() {
  local e
  e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' | tr -d ,)
  echo "${e:-0 0 0 0}"
}

# The window is decorated: in the window manager's frame, with its extents
# where the window manager gives any.
has_extents() {
  [ "$wm" = 0 ] || wm_manages "$1" "$wm_name"
}

# x y w h of the window with its decorations: by its extents, or the frame
# in the window tree under a window manager that gives none (twm).
outer() {
  local x y w h l r t b
  if [ "$wm" = 1 ] && ! wm_gives_extents "$wm_name"; then
    frame_geometry "$1"
    return
  fi
  read -r x y w h < <(geometry "$1")
  read -r l r t b < <(extents "$1")
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# Waits until the window has stayed in one place for half a second: the
# window manager has placed and decorated it.
settled() {
  local last now
  last=$(outer "$1")
  for _ in $(seq 60); do
    sleep 0.5
    now=$(outer "$1")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  return 1
}

# What OCR reads in the window with its decorations, as one line of words:
# the capture 3 times enlarged, and larger in grey, with a margin, where the
# dotted focus frame of a button hides its label less.
read_window() {
  local x y w h
  wait_for has_extents "$1"
  sleep 0.5  # drawn
  read -r x y w h < <(outer "$1")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/read.png"
  convert "$work/read.png" -resize 300% "$work/read3.png"
  convert "$work/read.png" -colorspace Gray -resize 400% -bordercolor white -border 40 "$work/read4.png"
  convert "$work/read.png" -colorspace Gray -resize 600% "$work/read6.png"
  for f in read3 read4 read6; do tesseract "$work/$f.png" - --psm 11 2>/dev/null; done | tr -s ' \n' '  '
}

# Every word of a text is read on the window.
expect_read() {
  local id=$1 text=$2 seen word
  seen=$(read_window "$id")
  for word in $text; do
    grep -qF -- "$word" <<<"$seen" || fail "'$word' of '$text' not read on the screen; read: $seen"
  done
}

click_at() {
  xdotool mousemove "$1" "$2" click 1
}

# The main window's interior point (dx, dy) from its top-left corner.
click_in_main() {
  local x y w h
  read -r x y w h < <(geometry "$main")
  click_at $((x + $1)) $((y + $2))
}

# Into the main window's entry field, at the bottom of its client.
click_field() {
  local x y w h
  read -r x y w h < <(geometry "$main")
  click_at $((x + w / 3)) $((y + h - h / 4))
}

# Waits until no visible window has this title.
gone() {
  wait_for bash -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1"
}

# A screen of 1024 x 768 at 96 dpi, or twice that at 192 as the case's name
# ends, with the window manager the name asks for: size, dpi.
start_x_at_case_dpi() {
  dpi=${case_name##*_}
  size=1024x768
  [ "$dpi" = 192 ] && size=2048x1536
  start_x "$size" "$dpi"
  start_wm
}

# The program on a 1024 x 768 screen with its files beside it, its main
# window placed and decorated: main.
start_main_window() {
  start_x 1024x768 96
  start_wm
  program_files
  start_tarvo
  main=$(window_named Tarvo) || fail "no main window"
  wait_for has_extents "$main"
  settled "$main"
}

# A missing program typed into the entry field and started: its box, box.
start_missing_program() {
  click_field
  xdotool type --delay 20 nosuchprogram
  xdotool key Return
  box=$(window_named "Fatal Error!") || fail "no Fatal Error! box"
}

# x y w h of the work area (the screen where the window manager gives none).
work_area() {
  local a
  a=$(xprop -root _NET_WORKAREA 2>/dev/null | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' | head -n1 | tr -d ,)
  [ -n "$a" ] || a="0 0 $(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')"
  echo "$a"
}

# The window's frame lies wholly inside the work area.
inside_work_area() {
  local x y w h ax ay aw ah
  read -r x y w h < <(outer "$1")
  read -r ax ay aw ah < <(work_area)
  [ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $((x + w)) -le $((ax + aw)) ] && [ $((y + h)) -le $((ay + ah)) ] ||
    fail "the frame at $x $y $w $h is not inside the work area $ax $ay $aw $ah"
}

count_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

case "$case_name" in
  boxes_*)
    start_x_at_case_dpi
    # Nothing beside the program: each start-up box in turn, its texts read
    # from the screen; then a missing program's box.
    start_tarvo
    for box in "Help Creation Error|Help Terminated Due to Error" \
      "Load Initial Menu|Could not load default file 'DEFAULT.QP'" \
      "Load Configuration Failure|Could not load default configuration file 'TARVO.CFG'"; do
      caption=${box%%|*}
      text=${box#*|}
      id=$(window_named "$caption") || fail "no box '$caption'"
      words="$text OK"
      [ "$wm" = 1 ] && words="$caption $words"
      expect_read "$id" "$words"
      mkdir -p "$shots" && import -window root "$shots/$case_name-${caption// /_}.png"
      xdotool windowfocus --sync "$id" 2>/dev/null
      xdotool key Return
      gone "$caption" ||
        fail "box '$caption' did not close"
    done
    main=$(window_named Tarvo) || fail "no main window"
    start_missing_program
    id=$box
    expect_read "$id" "TarvoDosStartSession ERROR 2 OK"
    import -window root "$shots/$case_name-Fatal_Error.png"
    ;;

  long_box_*)
    start_x_at_case_dpi
    text="A long message wraps over several lines, and each of them is shown whole inside the box, whatever the window manager draws around it: nothing of it is hidden under the title bar or cut at the right edge of the frame; the last words close the text here."
    "$probe" --box --box-text "$text" >"$work/probe.out" 2>&1 &
    pids+=($!)
    id=$(window_named "Probe Box") || fail "no box"
    read -r _ _ w h < <(outer "$id")
    [ "$w" -le $((${size%x*} / 2 + 8)) ] || fail "the box is $w pels wide, over half the screen"
    expect_read "$id" "$text"
    import -window root "$shots/$case_name.png"
    ;;

  modal_*)
    start_main_window
    start_missing_program
    # A click into the main window and Enter: no second box, nothing else.
    click_field
    sleep 0.3
    xdotool key Return
    sleep 1
    [ "$(count_named 'Fatal Error!')" -le 1 ] || fail "a second Fatal Error! box"
    # File > Exit by the mouse under an open box: the program stays.
    if [ -z "$(visible_named 'Fatal Error!')" ]; then
      click_field
      xdotool key Return
      box=$(window_named "Fatal Error!") || fail "no Fatal Error! box the second time"
    fi
    # File on the menu bar, then where its pull-down shows Exit.
    click_in_main 15 8
    sleep 0.5
    click_in_main 37 95
    sleep 1
    kill -0 "$tarvo_pid" 2>/dev/null || fail "File > Exit ended the program under the box"
    [ -n "$(visible_named 'Fatal Error!')" ] || fail "the box went"
    [ "$(count_named 'Fatal Error!')" = 1 ] || fail "more than one box"
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    gone "Fatal Error!" || fail "the box did not close"
    ;;

  extents_*)
    # The frame's outer rectangle is the one the program asks for on a
    # 1024 x 768 screen: (256, 256) 467 x 81, origin lower left.
    start_main_window
    read -r x y w h < <(outer "$main")
    [ "$x $y $w $h" = "256 431 467 81" ] || fail "the frame is $x $y $w $h, asked for 256 431 467 81"
    ;;

  quiet_*)
    # Once placed, the program tells the window manager nothing more until
    # something changes: a handful of property and configure events on the
    # main window in 2 s, where xfwm4 and the program once answered each
    # other endlessly.  The frame lies inside the work area, which fluxbox's
    # temporary frame at the bottom left (given before it places the window)
    # once made the program take for a move.
    start_x 1920x1080 96
    start_wm
    program_files
    start_tarvo
    main=$(window_named Tarvo) || fail "no main window"
    wait_for has_extents "$main"
    settled "$main"
    inside_work_area "$main"
    read -r _ properties _ configures < <("$other_client" --count "$main" 2)
    [ $((properties + configures)) -le 20 ] ||
      fail "$properties property and $configures configure events on the main window in 2 s after it settled"
    kill -0 "$tarvo_pid" 2>/dev/null || fail "the program ended"
    ;;

  hostile_size_*)
    # Another client resizes the main window past what the server can back
    # (anyone may, on a bare server): the window goes back to its own size,
    # without an X error, and answers keys.
    start_main_window
    read -r _ _ w0 h0 < <(geometry "$main")
    "$other_client" --resize "$main" 65535 65535 || fail "could not ask for the size"
    wait_for bash -c "[ \"\$(xwininfo -id $main | awk '/Width:/{w=\$2} /Height:/{h=\$2} END{print w, h}')\" = '$w0 $h0' ]" ||
      fail "the window did not go back to $w0 x $h0: $(geometry "$main")"
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key alt+o g
    window_named Options >/dev/null || fail "no Options dialog after the resize"
    ! grep 'X error' "$work/tarvo.out" || fail "X errors after the resize"
    ;;

  help_escape_*)
    # Escape closes the help viewer while the pointer is over the main
    # window (the key was handed to the window under the pointer, which took
    # it and did nothing); the keys are the main window's again after it.
    # On a screen this large the viewer, centred, leaves the field uncovered.
    start_x 1920x1080 96
    start_wm
    program_files
    start_tarvo
    main=$(window_named Tarvo) || fail "no main window"
    settled "$main"
    click_field
    xdotool key alt+h g
    viewer=$(window_named "Tarvo Help") || fail "no help viewer"
    wait_for bash -c "[ \"\$(xdotool getwindowfocus 2>/dev/null)\" = $viewer ]" || fail "the help viewer has not the focus"
    xdotool key Escape
    gone "Tarvo Help" || fail "Escape did not close the help viewer"
    xdotool type --delay 20 nosuchprogram
    xdotool key Return
    window_named "Fatal Error!" >/dev/null || fail "a command typed after the help viewer did not start"
    ;;

  pointer_keys_*)
    # The keys go to the window under the pointer (the X focus PointerRoot,
    # which tells that window nothing, as where a window manager never
    # focuses it): the main window answers them.
    start_x 1024x768 96
    start_wm
    program_files
    start_tarvo
    main=$(window_named Tarvo) || fail "no main window"
    settled "$main"
    xdotool mousemove 0 0
    "$other_client" --focus-pointer-root || fail "could not set the focus"
    read -r x y w h < <(geometry "$main")
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    sleep 0.3
    xdotool key alt+o g
    window_named Options >/dev/null || fail "the main window did not answer Alt+O G"
    ;;

  screen_change_*)
    # The screen changes size after the start, in a nested server that can
    # change it (Xvfb has one size only).  The toolkit follows such changes
    # through RandR, which it looks up with dlopen; a program that links RandR
    # in answers the lookup from itself (its link wraps dlopen and exports the
    # calls): each call the toolkit asks for is found in the program, none is
    # missing, and no RandR library is mapped.  The program lives on through
    # the change, and its file dialog still opens.
    start_x 1280x1024 96
    dir=$(mktemp -d "$work/x.XXXX")
    : >"$dir/display"
    Xephyr -displayfd 9 -nolisten tcp -screen 1024x768 -resizeable 9>"$dir/display" 2>"$dir/xephyr.log" &
    pids+=($!)
    wait_for test -s "$dir/display" || fail "Xephyr did not start: $(cat "$dir/xephyr.log")"
    export DISPLAY=":$(head -n1 "$dir/display")"
    wait_for xwininfo -root >/dev/null 2>&1 || fail "Xephyr on $DISPLAY does not answer"
    program_files
    LD_DEBUG=bindings LD_DEBUG_OUTPUT="$work/ld" start_tarvo
    main=$(window_named Tarvo) || fail "no main window"
    if ! ldd "$tarvo" | grep -q 'libXrandr\.so'; then
      for call in XRRQueryExtension XRRSelectInput XRRUpdateConfiguration XRRSizes; do
        grep -q "to \./tarvo \[0\]: normal symbol \`$call'" "$work"/ld.* || fail "the toolkit's $call was not found in the program"
      done
      grep -q 'undefined symbol: XRR' "$work"/ld.* && fail "a RandR call the toolkit asks for is missing: $(grep -o 'undefined symbol: XRR[A-Za-z]*' "$work"/ld.* | sort -u)"
      grep -q 'libXrandr' "/proc/$tarvo_pid/maps" && fail "a RandR library is mapped"
    fi
    xrandr -s 800x600 >/dev/null 2>&1
    wait_for sh -c 'xdpyinfo | grep -q "dimensions: *800x600"' || fail "the screen did not change"
    sleep 0.5
    kill -0 "$tarvo_pid" 2>/dev/null || fail "the program ended at the change: $(cat "$work/tarvo.out")"
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key alt+f o
    window_named "Open QuickPick File" >/dev/null || fail "no file dialog after the change"
    ;;

  hostile_extents_*)
    # Frame extents that no window manager could mean, set by another client:
    # the frame stays on the screen at a sane size, and the program runs on.
    start_main_window
    read -r _ _ w0 h0 < <(geometry "$main")
    for value in 0x7FFFFFFF 1000000 0xFFFFFFFF; do
      "$other_client" --extents "$main" "$value" "$value" "$value" "$value" || fail "could not set the extents"
      "$other_client" --count "$main" 0.5 >/dev/null
      kill -0 "$tarvo_pid" 2>/dev/null || fail "the program ended at extents of $value"
      read -r x y w h < <(geometry "$main")
      [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
        fail "at extents of $value the window is at $x $y $w $h, off the 1024 x 768 screen"
      [ "$w" -ge $((w0 / 2)) ] && [ "$h" -ge $((h0 / 2)) ] ||
        fail "at extents of $value the window is $w x $h, was $w0 x $h0"
    done
    # The program still answers: the Options dialog opens from its key.
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key alt+o g
    window_named Options >/dev/null || fail "no Options dialog after the extents"
    ;;

  moves_*)
    start_main_window
    options_at() {  # the Options dialog's interior position, opened from the menu
      xdotool windowfocus --sync "$main" 2>/dev/null
      xdotool key alt+o g
      local d
      d=$(window_named "Options") || fail "no Options dialog"
      wait_for has_extents "$d"
      settled "$d"
      outer "$d" | cut -d' ' -f1,2
      xdotool key Escape
      gone Options ||
        fail "the Options dialog did not close"
    }
    options_at >"$work/pos" && read -r dx0 dy0 <"$work/pos"
    read -r x0 y0 _ _ < <(outer "$main")
    # The user moves the frame: by its title bar under a window manager, else
    # as a program would ask the server.  twm holds the server grabbed while
    # a frame is dragged, where xdotool would wait for ever: its frame is
    # moved as twm moves it, telling the window inside nothing.
    if [ "$wm_name" = twm ]; then
      xdotool windowmove "$(frame_id "$main")" $((x0 - 150)) $((y0 + 200))
    elif [ "$wm" = 1 ]; then
      xdotool mousemove $((x0 + 100)) $((y0 + 8)) mousedown 1
      for step in 1 2 3 4 5; do
        xdotool mousemove $((x0 + 100 - 30 * step)) $((y0 + 8 + 40 * step))
        sleep 0.05
      done
      xdotool mouseup 1
    else
      xdotool windowmove "$main" $((x0 - 150)) $((y0 + 200))
    fi
    settled "$main"
    read -r x1 y1 _ _ < <(outer "$main")
    [ "$x1 $y1" != "$x0 $y0" ] || fail "the frame did not move"
    # New frame extents leave the frame where the user put it.
    [ "$wm" = 1 ] && xprop -id "$main" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "$(extents "$main" | tr ' ' ,)"
    settled "$main"
    read -r x2 y2 _ _ < <(outer "$main")
    [ "$x2 $y2" = "$x1 $y1" ] || fail "the frame went from $x1 $y1 to $x2 $y2 with new extents"
    # The dialog opens over the frame's new place.
    options_at >"$work/pos" && read -r dx1 dy1 <"$work/pos"
    [ $((dx1 - dx0)) = $((x1 - x0)) ] && [ $((dy1 - dy0)) = $((y1 - y0)) ] ||
      fail "the frame moved from $x0 $y0 to $x1 $y1, the dialog from $dx0 $dy0 to $dx1 $dy1"
    ;;

  monitors_*)
    # Pairs of monitors: side by side, the same size side by side, stacked.
    # The program places on the primary monitor (B when it is marked with
    # a "*"), else on the one with the pointer; the whole frame lies on it,
    # and the first box is centred on it.
    #   screen, monitor A, monitor B, pointer, the monitor expected (x,y,w,h)
    for layout in "3926x1440 1366x768+0+0 2560x1440+1366+0 200,200 0,0,1366,768" \
      "3926x1440 1366x768+0+0 2560x1440+1366+0 2000,700 1366,0,2560,1440" \
      "3840x1080 1920x1080+0+0 1920x1080+1920+0 2500,500 1920,0,1920,1080" \
      "1920x1848 1024x768+0+0 1920x1080+0+768 300,300 0,0,1024,768" \
      "1920x1848 1024x768+0+0 1920x1080+0+768 300,1000 0,768,1920,1080" \
      "3926x1440 1366x768+0+0 *2560x1440+1366+0 200,200 1366,0,2560,1440"; do
      read -r size a b pointer monitor <<<"$layout"
      IFS=, read -r mx my mw mh <<<"$monitor"
      start_x "$size" 96
      for m in "A $a" "B $b"; do
        read -r name geo <<<"$m"
        [ "${geo:0:1}" = "*" ] && name="*$name" geo=${geo:1}
        xrandr --setmonitor "$name" "$(sed -E 's#^([0-9]+)x([0-9]+)#\1/300x\2/200#' <<<"$geo")" none ||
          fail "xrandr --setmonitor $name $geo"
      done
      start_wm
      xdotool mousemove "${pointer%,*}" "${pointer#*,}"
      rm -rf "$work/prog"
      start_tarvo
      box=$(window_named "Help Creation Error") || fail "no first box ($layout)"
      wait_for has_extents "$box"
      sleep 0.3
      read -r x y w h < <(outer "$box")
      cx=$((x + w / 2 - mx - mw / 2)) cy=$((y + h / 2 - my - mh / 2))
      [ "${cx#-}" -le 2 ] && [ "${cy#-}" -le 2 ] ||
        fail "box at $x $y $w $h, not centred on the monitor $monitor ($layout)"
      for _ in 1 2 3; do
        xdotool key Return
        sleep 0.5
      done
      main=$(window_named Tarvo) || fail "no main window ($layout)"
      wait_for has_extents "$main"
      sleep 0.3
      read -r x y w h < <(outer "$main")
      [ "$x" -ge "$mx" ] && [ "$y" -ge "$my" ] && [ $((x + w)) -le $((mx + mw)) ] && [ $((y + h)) -le $((my + mh)) ] ||
        fail "frame at $x $y $w $h, not wholly on the monitor $monitor ($layout)"
      # The file dialog, which the toolkit draws, lies on the same monitor.
      xdotool windowfocus --sync "$main" 2>/dev/null
      xdotool key alt+f o
      chooser=$(window_named "Open QuickPick File") || fail "no file dialog ($layout)"
      wait_for has_extents "$chooser"
      settled "$chooser"
      read -r x y w h < <(outer "$chooser")
      [ "$x" -ge "$mx" ] && [ "$y" -ge "$my" ] && [ $((x + w)) -le $((mx + mw)) ] && [ $((y + h)) -le $((my + mh)) ] ||
        fail "file dialog at $x $y $w $h, not wholly on the monitor $monitor ($layout)"
      mkdir -p "$shots" && import -window root -resize 25% "$shots/$case_name-$size-${pointer/,/_}.png"
      for p in "${pids[@]}"; do kill -- "$p" 2>/dev/null; done
      wait 2>/dev/null
      pids=()
    done
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
