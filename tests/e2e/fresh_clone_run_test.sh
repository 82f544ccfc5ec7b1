#!/usr/bin/env bash
# The README's run command from a fresh clone of the repository, on an X
# server of the test's own: the first start builds, writes the default
# TARVO.CFG and the sample DEFAULT.QP beside the program, and shows the
# main window with no box.
#   fresh_clone_run_test.sh SOURCE_DIR
# Skipped (77) where the source is not a git work tree.
set -euo pipefail
source_dir=$1
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git work tree: skipped"; exit 77; }
source "$source_dir/scripts/xvfb.sh"

work=$(mktemp -d /tmp/tarvo-fresh-clone-XXXXXX)
xvfb_pid=
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

git clone -q "$source_dir" "$work/tarvo"
start_xvfb "$work" -screen 0 1024x768x24 || { echo "Xvfb did not start"; exit 1; }
mkdir "$work/home"
HOME=$work/home SESSION_MANAGER= bash "$work/tarvo/scripts/run.sh" >"$work/run.log" 2>&1 &
run_pid=$!

# The build takes its time on a loaded machine; the window, once built, comes at once.
for _ in $(seq 1200); do
  xdotool search --onlyvisible --name '^Tarvo$' >/dev/null 2>&1 && break
  kill -0 "$run_pid" 2>/dev/null || { echo "the run command ended:"; tail -20 "$work/run.log"; exit 1; }
  sleep 0.5
done
xdotool search --onlyvisible --name '^Tarvo$' >/dev/null || { echo "no main window"; tail -20 "$work/run.log"; exit 1; }
sleep 1
failed=0
# Any window besides the main one is a box ("Load Configuration Failure",
# "Load Initial Menu", an error of another kind): none may show.
for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
  name=$(xdotool getwindowname "$window" 2>/dev/null) || continue
  if [ "$name" != Tarvo ]; then
    echo "FAILED: the first start showed \"$name\""
    failed=1
  fi
done
for file in TARVO.CFG DEFAULT.QP; do
  [ -f "$work/tarvo/build/$file" ] || { echo "FAILED: the build wrote no $file"; failed=1; }
done
cmp -s "$work/tarvo/build/TARVO.CFG" "$source_dir/desktop/TARVO.CFG" ||
  { echo "FAILED: TARVO.CFG is not the default"; failed=1; }
[ "$failed" = 0 ] && echo "the first start shows the main window and no box"
exit "$failed"
