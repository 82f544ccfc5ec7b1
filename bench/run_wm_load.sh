#!/usr/bin/env bash
# What a window manager spends beside the program: xfwm4 (compositor off and
# on, each on a 1920 x 1080 Xvfb of its own) with Tarvo running for a
# minute, against the same with an xterm alone.  Reports, for each, the CPU xfwm4 and the
# client used over the minute (percent of one CPU) and xfwm4's resident
# memory at the start and the end.  A flat neighbour costs about what the
# xterm does.  Figures only; it never fails a build.
#
#   TARVO_EXE=build-release/tarvo bash bench/run_wm_load.sh
#   SECONDS_RUN   how long each client runs (default 60)
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh bench
source scripts/xvfb.sh

tarvo=${TARVO_EXE:-build-release/tarvo}
run=${SECONDS_RUN:-60}
[ -x "$tarvo" ] || {
  echo "no program at $tarvo (TARVO_EXE)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks.
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

rss_kib() {
  awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0
}

# One case: NAME, the window manager (xfwm4 or xfwm4-composited), then the
# client's command.  Prints a row of the table.
measure() {
  local name=$1 manager=$2 dir=$work/${1// /_} xfwm client c0 x0 r0 c1 x1 r1
  shift 2
  mkdir -p "$dir/home"
  start_xvfb "$dir" -screen 0 1920x1080x24 -noreset || {
    echo "| $name | Xvfb did not start |"
    return
  }
  local server=$xvfb_pid
  start_window_manager "$dir" "$manager" || {
    echo "| $name | $manager did not start |"
    kill "$server"
    return
  }
  local group=$wm_pid
  xfwm=$(ps -eo pid=,pgid=,comm= | awk -v g="$group" '$2 == g && $3 == "xfwm4" {print $1}')
  (cd "$dir/home" && HOME="$dir/home" exec "$@" >/dev/null 2>&1) &
  client=$!
  # Placed and settled: what follows is the steady state.
  sleep 5
  c0=$(cpu_ticks "$client") x0=$(cpu_ticks "$xfwm") r0=$(rss_kib "$xfwm")
  sleep "$run"
  c1=$(cpu_ticks "$client") x1=$(cpu_ticks "$xfwm") r1=$(rss_kib "$xfwm")
  kill "$client" 2>/dev/null
  wait "$client" 2>/dev/null
  kill -- "-$group" 2>/dev/null
  kill "$server" 2>/dev/null
  wait 2>/dev/null
  awk -v n="$name" -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v r0="$r0" -v r1="$r1" -v t="$ticks" -v s="$run" \
    'BEGIN {printf "| %-32s | %8.1f | %8.1f | %9.1f | %9.1f | %9.1f |\n", n, 100 * x / t / s, 100 * c / t / s,
      r0 / 1024, r1 / 1024, (r1 - r0) / 1024}'
}

mkdir -p "$work/prog"
cp "$tarvo" "$work/prog/tarvo"
printf '\0\0\0\0\036\0\0\0\0\0\0\0' >"$work/prog/TARVO.CFG"
head -c 1620 /dev/zero >"$work/prog/DEFAULT.QP"
[ -f resources/TARVO.HLP ] && cp resources/TARVO.HLP "$work/prog/"

echo "xfwm4 beside one client, ${run} s after 5 s to settle, $(date -u '+%Y-%m-%d %H:%M') UTC"
echo "Machine: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg); xfwm4 $(dpkg-query -W -f '${Version}' xfwm4 2>/dev/null), Xvfb 1920x1080x24"
echo
echo "| Client                           | xfwm4 CPU % | client CPU % | xfwm4 RSS, start MiB | end MiB | growth MiB |"
echo "|----------------------------------|---------:|---------:|----------:|----------:|----------:|"
# Side by side, each on a server of its own: the minute is spent once.
measure "xterm alone, compositor off" xfwm4 xterm >"$work/1.row" &
measure "Tarvo, compositor off" xfwm4 "$work/prog/tarvo" >"$work/2.row" &
measure "xterm alone, compositor on" xfwm4-composited xterm >"$work/3.row" &
measure "Tarvo, compositor on" xfwm4-composited "$work/prog/tarvo" >"$work/4.row" &
wait
cat "$work"/[1-4].row
