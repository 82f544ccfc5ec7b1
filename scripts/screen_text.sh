#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reads what a person sees of a window back from the X server's pixels, and
# checks where a window's parts lie.  For the tests, on the server DISPLAY
# names; tesseract-ocr and imagemagick do the reading.
#
#   screen_text.sh capture WINDOW PNG
#       The screen's pixels where the window shows, its window manager's
#       frame included, to PNG (what is stacked over it is in it too).
#   screen_text.sh words PNG [REGIONS]
#       The words OCR reads in the image, normalised, one per line; with
#       REGIONS, a file of lines "x y w h" in the image, also those read in
#       each of these parts alone (a control's box: a text inside a frame
#       reads better on its own).
#   screen_text.sh expect [--regions REGIONS] PNG TEXT...
#       Whether every TEXT is read in the image: each of its words must be
#       found (normalised; a word of four letters or more also inside a word
#       read or split over words read, or one letter off, from nine letters
#       on two, but never with a letter missing at either end).  Names each
#       TEXT not found, with its missing words and what was read, on
#       standard error; exit 1 then.
#   screen_text.sh frame WINDOW
#       "x y w h" on the screen of the window's outer frame: the window
#       manager's frame around it, or the window itself on a bare server.
#   screen_text.sh inside X Y W H < BOXES
#       Reads lines "NAME x y w h" and names each box that does not lie
#       wholly inside the rectangle X Y W H; exit 1 when there is one.
#
# OCR reads sparse text (--psm 11) from the image enlarged three times: as it
# is, with the smallest text lines admitted (which finds short labels inside
# a button's frame), with frames' lines painted over, with dotted lines
# painted over too, and with light text on dark made dark on light; the
# words of all five readings count.  A "|" read is taken both for an l and for the edge
# of a frame or a text cursor.
set -uo pipefail

# Tests run side by side: one thread for each reading.
export OMP_THREAD_LIMIT=1

# The window that holds this one directly below the root: the window
# manager's frame, or the window itself.
outer_window() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while :; do
    parent=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    [ -z "$parent" ] && break
    [ "$((parent))" = "$((root))" ] && break
    id=$parent
  done
  echo "$id"
}

geometry_of() {
  if [ "$1" = root ]; then set -- -root; else set -- -id "$1"; fi
  xwininfo "$@" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

frame_of() {
  geometry_of "$(outer_window "$1")"
}

capture() {
  local x y w h sw sh
  read -r x y w h < <(frame_of "$1") || return 1
  read -r _ _ sw sh < <(geometry_of root) || return 1
  # The part on the screen only.
  [ "$x" -lt 0 ] && w=$((w + x)) && x=0
  [ "$y" -lt 0 ] && h=$((h + y)) && y=0
  [ $((x + w)) -gt "$sw" ] && w=$((sw - x))
  [ $((y + h)) -gt "$sh" ] && h=$((sh - y))
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || return 1
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# Lower case; the letters OCR takes for each other made one (l for 1 i | !,
# o for 0, s for 5, m for rn, w for vv); everything but letters and digits
# between words dropped.
normalise() {
  tr '[:upper:]' '[:lower:]' | sed -e 's/[1i|!]/l/g' -e 's/0/o/g' -e 's/5/s/g' -e 's/rn/m/g' -e 's/vv/w/g' \
    -e 's/[^a-z0-9 ]//g' | tr -s ' ' '\n' | sed '/^$/d'
}

# The image enlarged, with its long straight lines painted white: the lines
# are what stays dark after a close along them, after the given operations
# (which can join a dotted line's dots) across and down.
without_lines() {
  # shellcheck disable=SC2086
  convert "$1" -colorspace gray \( -clone 0 $3 -morphology Close Rectangle:15x1 \) \
    \( -clone 0 $4 -morphology Close Rectangle:1x15 \) \
    \( -clone 1 -clone 2 -compose darken -composite -threshold 60% -negate \) -delete 1,2 \
    -compose lighten -composite -resize 300% "$2"
}

words() {
  local big plain dotted flat
  big=$(mktemp --suffix=.png) && plain=$(mktemp --suffix=.png) && dotted=$(mktemp --suffix=.png) &&
    flat=$(mktemp --suffix=.png) || return 1
  # The third reading: the long straight lines of frames (an entry field's,
  # a button's) painted over with white, for tesseract takes a framed text
  # for a picture and reads nothing in it; the fourth paints dotted lines
  # (a focus frame) over too, at some cost to the other texts.  The fifth:
  # each pel's distance
  # from the shade around it, which makes light text on a dark band (a
  # highlighted menu item) dark on white like the rest.
  if convert "$1" -resize 300% "$big" && without_lines "$1" "$plain" "" "" &&
    without_lines "$1" "$dotted" "-morphology Erode Rectangle:3x1" "-morphology Erode Rectangle:1x3" &&
    convert "$1" -colorspace gray \( +clone -statistic Median 7x7 \) -compose difference -composite \
      -negate -normalize -resize 300% "$flat"; then
    {
      tesseract "$big" - --psm 11 2>/dev/null
      tesseract "$big" - --psm 11 -c textord_min_linesize=1.5 2>/dev/null
      tesseract "$plain" - --psm 11 2>/dev/null
      tesseract "$dotted" - --psm 11 2>/dev/null
      tesseract "$flat" - --psm 11 2>/dev/null
    } | tr '\t' ' ' | sed -e p -e 's/|/ /g' | normalise
  fi
  rm -f "$big" "$plain" "$dotted" "$flat"
  [ -n "${2:-}" ] && region_words "$1" "$2"
}

# The words of each region alone, cut a few pels inside its edges, and
# again a fifth of its height inside them, inside the focus frame of a
# button.
region_words() {
  local part x y w h inset
  part=$(mktemp --suffix=.png) || return 1
  while read -r x y w h; do
    for inset in 3 $((h / 5)); do
      [ "$w" -gt $((2 * inset + 2)) ] && [ "$h" -gt $((2 * inset + 2)) ] || continue
      convert "$1" -crop "$((w - 2 * inset))x$((h - 2 * inset))+$((x + inset))+$((y + inset))" +repage \
        -resize 300% "$part" && tesseract "$part" - --psm 7 2>/dev/null
    done
  done <"$2" | tr '\t' ' ' | sed -e p -e 's/|/ /g' | normalise
  rm -f "$part"
}

expect() {
  local regions=
  if [ "${1:-}" = --regions ]; then
    regions=$2
    shift 2
  fi
  local png=$1 read_words missing=0
  shift
  read_words=$(words "$png" "$regions")
  for text in "$@"; do
    local lost
    lost=$(printf '%s\n' "$text" | tr '\n' ' ' | normalise | awk -v seen="$read_words" '
      function distance(a, b,   i, j, la, lb, d, cost) {
        la = length(a); lb = length(b)
        for (i = 0; i <= la; i++) d[i, 0] = i
        for (j = 0; j <= lb; j++) d[0, j] = j
        for (i = 1; i <= la; i++)
          for (j = 1; j <= lb; j++) {
            cost = substr(a, i, 1) == substr(b, j, 1) ? 0 : 1
            d[i, j] = d[i - 1, j] + 1
            if (d[i, j - 1] + 1 < d[i, j]) d[i, j] = d[i, j - 1] + 1
            if (d[i - 1, j - 1] + cost < d[i, j]) d[i, j] = d[i - 1, j - 1] + cost
          }
        return d[la, lb]
      }
      # Whether the word is read inside one word read, or as words read one
      # after another from the first letter of one to the last of another
      # (OCR split it); never from inside a word read into the next, which
      # would take "fil" before "every" for "file".
      function joined_read(word,   k, at, j, run) {
        for (k = 1; k <= n; k++) {
          if (index(token[k], word)) return 1
          run = token[k]
          for (j = k + 1; j <= n && length(run) < length(word); j++) {
            run = run token[j]
            if (run == word) return 1
          }
        }
        return 0
      }
      BEGIN { n = split(seen, token, "\n") }
      {
        word = $0; found = 0
        for (k = 1; k <= n && !found; k++) if (token[k] == word) found = 1
        if (!found && length(word) >= 4 && joined_read(word)) found = 1
        if (!found && length(word) >= 4) {
          allowed = length(word) >= 9 ? 2 : 1
          # A word read one letter off; one read shorter or longer keeps
          # its first and last letters, so that a word cut at either end
          # ("fil" for "file") is not taken for it.
          for (k = 1; k <= n && !found; k++)
            if (length(token[k]) - length(word) <= allowed && length(word) - length(token[k]) <= allowed &&
                (length(token[k]) == length(word) ||
                 (substr(token[k], 1, 1) == substr(word, 1, 1) &&
                  substr(token[k], length(token[k])) == substr(word, length(word)))) &&
                distance(token[k], word) <= allowed) found = 1
        }
        if (!found) printf "%s ", word
      }')
    if [ -n "$lost" ]; then
      echo "not read on the screen: \"$text\" (missing: ${lost% })" >&2
      missing=1
    fi
  done
  if [ "$missing" = 1 ]; then
    echo "read in $png: $(echo "$read_words" | sort -u | tr '\n' ' ')" >&2
    return 1
  fi
  return 0
}

inside() {
  local x=$1 y=$2 w=$3 h=$4
  awk -v X="$x" -v Y="$y" -v W="$w" -v H="$h" '
    NF >= 5 && !($2 >= X && $3 >= Y && $2 + $4 <= X + W && $3 + $5 <= Y + H) {
      printf "%s at %d %d %d x %d is not wholly inside %d %d %d x %d\n", $1, $2, $3, $4, $5, X, Y, W, H > "/dev/stderr"
      bad = 1
    }
    END { exit bad }'
}

command=${1:-}
shift || true
case "$command" in
  capture) capture "$@" ;;
  words) words "$@" ;;
  expect) expect "$@" ;;
  frame) frame_of "$@" ;;
  inside) inside "$@" ;;
  *)
    echo "usage: screen_text.sh capture WINDOW PNG | words PNG | expect PNG TEXT... | frame WINDOW | inside X Y W H" >&2
    exit 2
    ;;
esac
