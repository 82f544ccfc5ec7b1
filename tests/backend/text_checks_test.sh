#!/usr/bin/env bash
# The desktop tests' two checks of a text on the screen, checked themselves:
# a text cut by one letter fails each of them, and the same text whole
# passes.  The exact one reads the backend's record of what it drew
# (scripts/text_log.sh), on records made here; the other reads pixels with
# OCR (scripts/screen_text.sh), on images drawn here.  No X server.
set -uo pipefail

scripts="$(dirname "$0")/../../scripts"
export OMP_THREAD_LIMIT=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A record of one window (id 7, interior 300 x 40 at 10,20 on the screen)
# whose runs are given as "x y w h|clip|text" (clip "none" for no clip).
record() {
  local run box clip text
  printf 'pass\t7\tBox\t10 20 300 40\n'
  for run in "$@"; do
    IFS='|' read -r box clip text <<<"$run"
    printf 'ask\t7\tBox\t10 20 300 40\t%s\n' "$text"
    printf 'run\t7\tBox\t10 20 300 40\t%s\t%s\t%s\n' "$box" "$clip" "$text"
  done
}

# NAME, whether the check should pass (yes/no), then its arguments after
# the record's runs: text_log.sh expect on them, for the text given.
exact() {
  local name=$1 should=$2 text=$3
  shift 3
  record "$@" >"$work/log"
  if bash "$scripts/text_log.sh" expect "$work/log" 7 "$text" 2>"$work/why"; then
    [ "$should" = yes ] || fail "exact: $name passed"
  else
    [ "$should" = no ] || fail "exact: $name failed: $(cat "$work/why")"
  fi
}

# "file" is 21 pels wide at the end of a run 118 wide: its last letter is
# the last 7.
line="Could not load default configuration file"
exact "a text whole in its clip" yes "$line" "10 5 240 15|8 3 250 20|$line"
exact "a text cut by one letter at its clip's right edge" no "$line" "10 5 240 15|8 3 235 20|$line"
exact "a text cut by one letter at its clip's left edge" no "$line" "10 5 240 15|17 3 240 20|$line"
exact "a text past the window's right edge" no "$line" "70 5 240 15|none|$line"
exact "a text under the window's top edge" no "$line" "10 -3 240 15|none|$line"
exact "a text wrapped whole over two lines" yes "$line" "10 5 150 15|8 3 250 34|Could not load default" \
  "10 20 100 15|8 3 250 34|configuration file"
exact "a wrapped text whose second line is cut at its clip's bottom" no "$line" \
  "10 5 150 15|8 3 250 30|Could not load default" "10 20 100 15|8 3 250 30|configuration file"
exact "a text drawn with its last letter left out" no "$line" "10 5 233 15|8 3 250 20|${line%e}"
exact "a text not drawn" no "$line" "10 5 40 15|none|OK"
# What the core asked for is checked too, beside the texts the test names.
record "10 5 40 15|none|OK" "10 20 240 15|8 18 235 20|$line" >"$work/log"
bash "$scripts/text_log.sh" expect "$work/log" 7 OK 2>/dev/null && fail "exact: a cut text the core asked for passed"
bash "$scripts/text_log.sh" asked "$work/log" 2>/dev/null && fail "asked: a cut text passed"
record "10 5 40 15|none|OK" "10 20 240 15|8 18 250 20|$line" >"$work/log"
bash "$scripts/text_log.sh" asked "$work/log" 2>"$work/why" || fail "asked: whole texts failed: $(cat "$work/why")"
# Only the window's latest drawing counts: cut before, whole now, passes;
# whole before and cut now fails.
{
  record "10 5 240 15|8 3 235 20|$line"
  record "10 5 240 15|8 3 250 20|$line"
} >"$work/log"
bash "$scripts/text_log.sh" expect "$work/log" 7 "$line" 2>/dev/null || fail "exact: a text drawn whole at last failed"
{
  record "10 5 240 15|8 3 250 20|$line"
  record "10 5 240 15|8 3 235 20|$line"
} >"$work/log"
bash "$scripts/text_log.sh" expect "$work/log" 7 "$line" 2>/dev/null && fail "exact: a text drawn cut at last passed"
# A redraw clipped to another part of the window leaves the text as it was;
# a text only ever drawn outside its clip is not on the screen at all.
{
  record "10 5 240 15|8 3 250 20|$line"
  printf 'run\t7\tBox\t10 20 300 40\t10 5 240 15\t0 20 300 20\t%s\n' "$line"
} >"$work/log"
bash "$scripts/text_log.sh" expect "$work/log" 7 "$line" 2>"$work/why" ||
  fail "exact: a text redrawn outside its clip failed: $(cat "$work/why")"
exact "a text drawn only outside its clip" no "$line" "10 5 240 15|0 20 300 20|$line"

# OCR: the text drawn at the size of the program's boxes, whole, and cut by
# its last letter, or by its first.
ocr() {
  local name=$1 should=$2 shown=$3 text=$4
  convert -background '#d4d0c8' -fill black -font DejaVu-Sans -pointsize 9 label:"$shown" \
    -bordercolor '#d4d0c8' -border 12 "$work/text.png" || {
    fail "ocr: $name: no image"
    return
  }
  if bash "$scripts/screen_text.sh" expect "$work/text.png" "$text" 2>"$work/why"; then
    [ "$should" = yes ] || fail "ocr: $name passed: $(cat "$work/why")"
  else
    [ "$should" = no ] || fail "ocr: $name failed: $(cat "$work/why")"
  fi
}
ocr "a text whole" yes "Could not load default configuration file 'TARVO.CFG'" "$line"
ocr "a text without its last letter" no "Could not load default configuration fil" "$line"
ocr "a text without its last letter, more after it" no "Could not load default configuration fil everywhere" \
  "$line"
ocr "a word without its first letter" no "Could not load default configuration ile" "$line"

[ "$failures" = 0 ] || exit 1
echo "PASS: text checks"
