#!/usr/bin/env bash
# Reads the record of texts drawn that the desktop backend keeps for the
# tests when TARVO_TEXT_LOG names a file, and tells exactly whether a text
# is shown whole: every run of text it is drawn in lies wholly inside the
# clip it is drawn under and inside its window's interior.
#
#   text_log.sh expect LOG WINDOW [TEXT...]
#       In WINDOW's latest drawing (an X window id), each TEXT and each text
#       the core asked the window to show is drawn whole.  Names on standard
#       error each text drawn cut (with the run's box, its clip and the
#       interior) or not drawn at all (with what was); exit 1 then.
#   text_log.sh asked LOG
#       The same for the texts the core asked for, in the latest drawing of
#       every window in the record.
#   text_log.sh windows LOG
#       The windows in the record: "id title", one a line.
#
# The record's lines, tab-separated (boxes are "x y w h", in the window's
# coordinates; the interior's x and y are on the screen):
#   pass ID TITLE INTERIOR             the window is drawn whole anew from here
#   ask ID TITLE INTERIOR TEXT         a text the core asked the window to show
#   run ID TITLE INTERIOR BOX CLIP TEXT   a run drawn; CLIP "none" for no clip
# A window with pass lines is judged on what follows its last one; one
# without (the toolkit's own dialogs) on every run, a text by its latest.
# A run wholly outside its clip draws nothing and is passed over.
# A text is found as a sequence of whole words in consecutive runs: a text
# wrapped over lines spans several.
set -uo pipefail

check() {
  local log=$1 only=$2 wanted status
  shift 2
  # The texts to look for, one a line, read before the record.
  wanted=$(mktemp) || return 2
  printf '%s\n' "$@" >"$wanted"
  awk -F'\t' -v only="$only" '
    function whole(r,   b, c, i) {
      split(box[r], b, " "); split(interior[r], i, " ")
      if (b[1] < 0 || b[2] < 0 || b[1] + b[3] > i[3] || b[2] + b[4] > i[4]) return 0
      if (clip[r] == "none") return 1
      split(clip[r], c, " ")
      return b[1] >= c[1] && b[2] >= c[2] && b[1] + b[3] <= c[1] + c[3] && b[2] + b[4] <= c[2] + c[4]
    }
    # A run wholly outside its clip puts nothing on the screen: a partial
    # redraw of another part of the window leaves what was drawn there.
    function shown(r,   b, c) {
      if (clip[r] == "none") return 1
      split(box[r], b, " "); split(clip[r], c, " ")
      return b[1] < c[1] + c[3] && c[1] < b[1] + b[3] && b[2] < c[2] + c[4] && c[2] < b[2] + b[4]
    }
    function describe(r) {
      return sprintf("\"%s\" at %s, clip %s, interior %s", text[r], box[r], clip[r], interior[r])
    }
    # Looks for the text in window w; sets problem and returns 0 when it is
    # not drawn whole.
    function find(w, t,   n, want, k, j, m, r, last, ok, seen) {
      n = split(t, want, " ")
      if (n == 0) return 1
      last = 0
      for (k = tokens[w] - n + 1; k >= 1 && !last; k--) {
        for (m = 1; m <= n && token[w, k + m - 1] == want[m]; m++) ;
        if (m > n) last = k
      }
      if (!last) {
        seen = ""
        for (r = first[w]; r <= nruns; r++) if (win[r] == w) seen = seen " \"" text[r] "\""
        problem = sprintf("\"%s\" is not drawn in window %s (%s); drawn:%s", t, w, title[w], seen)
        return 0
      }
      for (m = 0; m < n; m++) {
        r = tokenrun[w, last + m]
        if (!whole(r)) {
          problem = sprintf("\"%s\" is drawn cut in window %s (%s): %s", t, w, title[w], describe(r))
          return 0
        }
      }
      return 1
    }
    NR == FNR { if ($0 != "") wanted[++nwanted] = $0; next }
    $1 == "pass" { from[$2] = nruns + 1; title[$2] = $3; next }
    $1 == "ask" { nasks++; askwin[nasks] = $2; asktext[nasks] = $5; askat[nasks] = nruns + 1; title[$2] = $3; next }
    $1 == "run" {
      r = ++nruns; win[r] = $2; title[$2] = $3; interior[r] = $4; box[r] = $5; clip[r] = $6; text[r] = $7
      next
    }
    END {
      for (r = 1; r <= nruns; r++) {
        w = win[r]
        if (r < ((w in from) ? from[w] : 0) || !shown(r)) continue
        if (!(w in first)) first[w] = r
        n = split(text[r], part, " ")
        for (k = 1; k <= n; k++) { tokens[w]++; token[w, tokens[w]] = part[k]; tokenrun[w, tokens[w]] = r }
      }
      bad = 0
      if (only != "") {
        if (!(only in title)) { print "window " only " drew nothing" > "/dev/stderr"; exit 1 }
        for (k = 1; k <= nwanted; k++)
          if (!find(only, wanted[k])) { print problem > "/dev/stderr"; bad = 1 }
      }
      for (a = 1; a <= nasks; a++) {
        w = askwin[a]
        if (only != "" && w != only) continue
        if (askat[a] < ((w in from) ? from[w] : 0)) continue
        if (!find(w, asktext[a])) { print "asked for: " problem > "/dev/stderr"; bad = 1 }
      }
      exit bad
    }' "$wanted" "$log"
  status=$?
  rm -f "$wanted"
  return $status
}

command=${1:-}
shift || true
case "$command" in
  expect)
    [ $# -ge 2 ] || { echo "usage: text_log.sh expect LOG WINDOW [TEXT...]" >&2; exit 2; }
    log=$1 window=$(($2))
    shift 2
    check "$log" "$window" "$@"
    ;;
  asked) check "$1" "" ;;
  windows) awk -F'\t' '$1 != "" && !seen[$2]++ {print $2, $3}' "$1" ;;
  *)
    echo "usage: text_log.sh expect LOG WINDOW [TEXT...] | asked LOG | windows LOG" >&2
    exit 2
    ;;
esac
