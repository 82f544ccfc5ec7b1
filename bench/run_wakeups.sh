#!/usr/bin/env bash
# How often an idle Tarvo wakes, under an X server of its own (Xvfb):
#   bash bench/run_wakeups.sh
#   TARVO_EXE=/path/to/tarvo   the program to measure (default build/tarvo)
#   SECONDS_IDLE=10            how long each case is watched
# A wake-up is a voluntary context switch of the process: each time it
# leaves its sleep (an event, a timer, a signal) and goes back to it, the
# kernel counts one; a reply the program waits for counts one too.  The
# count is read from /proc/PID/status before and after the program has been
# left alone, once it has mapped its window and settled.  Three cases: the
# float timer off (the program should not wake at all), and on with a
# period of 1 and of 5 seconds (it should wake once a period).  It reports
# and never fails because of a figure.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
bash scripts/packages.sh bench
source scripts/xvfb.sh

idle=${SECONDS_IDLE:-10}
tarvo=${TARVO_EXE:-$source_dir/build/tarvo}
[ -x "$tarvo" ] || { echo "no program to measure at $tarvo (build it, or set TARVO_EXE)" >&2; exit 1; }

work=$(mktemp -d /tmp/tarvo-wakeups-XXXXXX)
xvfb_pid=
tarvo_pid=
cleanup() {
  [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" -screen 0 1024x768x24 || { echo "Xvfb did not start" >&2; exit 1; }

program_dir=$work/program
mkdir "$program_dir" "$work/home"
cp "$tarvo" "$program_dir/tarvo"
help=$(dirname "$tarvo")/TARVO.HLP
[ -f "$help" ] || help=$source_dir/resources/TARVO.HLP
cp "$help" "$program_dir/TARVO.HLP"
head -c 1620 /dev/zero > "$program_dir/DEFAULT.QP"

switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }

measure() {  # measure FLOAT-ENABLED INTERVAL: the wake-ups in the idle time
  printf "\000\000\000\000$(printf '\\%03o' "$2")\000\000\000$(printf '\\%03o' "$1")\000\000\000" \
    > "$program_dir/TARVO.CFG"
  HOME=$work/home SESSION_MANAGER= "$program_dir/tarvo" &
  tarvo_pid=$!
  xdotool search --sync --onlyvisible --name '^Tarvo$' >/dev/null
  # The first paint, the float timer's start and the window's first raise.
  sleep 2
  local before after
  before=$(switches "$tarvo_pid")
  sleep "$idle"
  after=$(switches "$tarvo_pid")
  kill "$tarvo_pid"
  wait "$tarvo_pid" 2>/dev/null || true
  tarvo_pid=
  echo $((after - before))
}

off=$(measure 0 30)
every1=$(measure 1 1)
every5=$(measure 1 5)

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null)
echo "Tarvo idle wake-up benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: ${cpu:-unknown CPU}, $(nproc) CPUs, Linux $(uname -r); Xvfb 1024x768x24 on $DISPLAY"
echo "Voluntary context switches of the idle program in ${idle} s, after 2 s to settle."
echo
echo "| Case                          | wake-ups | expected        |"
echo "|-------------------------------|---------:|-----------------|"
printf '| %-29s | %8s | %-15s |\n' "float timer off" "$off" "0"
printf '| %-29s | %8s | %-15s |\n' "float timer on, every 1 s" "$every1" "about $idle"
printf '| %-29s | %8s | %-15s |\n' "float timer on, every 5 s" "$every5" "about $((idle / 5))"
