#!/usr/bin/env bash
# Start-up, launch latency and idle memory of Tarvo against floors the
# benchmark builds itself, under an X server of its own (Xvfb, 1024 x 768):
#   bash bench/run_startup.sh
#   TARVO_EXE=/path/to/tarvo   the program to measure (default build/tarvo);
#                              without one only the floors are measured
#   RUNS=15                    measured runs of each program, after WARMUP=2
#   TARVO_TYPED_SCRIPT         what a user does to type the helper's command
#                              before the timed Enter (default: click into
#                              the entry field, which has no focus at
#                              start-up, and type the helper's path)
#   TARVO_QP_SCRIPT            keys that choose QuickPick entry 1 before the
#                              timed Enter (default "alt+q @map Down"; see
#                              bench/startup/observer.c for the words)
# It reports and never fails because a figure is slow; it fails only when it
# cannot run at all.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
bash scripts/packages.sh bench
source scripts/xvfb.sh

runs=${RUNS:-15}
warmup=${WARMUP:-2}
qp_script=${TARVO_QP_SCRIPT:-alt+q @map Down}
typed_script=${TARVO_TYPED_SCRIPT:-}

build=${BENCH_BUILD_DIR:-build/bench-startup}
cmake -S bench/startup -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
build=$(cd "$build" && pwd)

tarvo=${TARVO_EXE:-}
[ -z "$tarvo" ] && [ -x build/tarvo ] && tarvo=$source_dir/build/tarvo
if [ -n "$tarvo" ] && [ ! -x "$tarvo" ]; then
  echo "TARVO_EXE=$tarvo is not a program that can be run" >&2
  exit 1
fi

work=$(mktemp -d /tmp/tarvo-startup-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" -screen 0 1024x768x24 || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# The helper every launch starts; it leaves helper.stamp beside itself.
helper=$work/helper
cp "$build/stamp_helper" "$helper"
stamp=$helper.stamp

# Tarvo in a program directory of its own, with both start-up files: the
# settings with sessionOption 1 (typed commands as default sessions), and a
# QuickPick file whose five entries all start the helper as appType 0, so that
# whichever entry the keys land on launches it.
if [ -n "$tarvo" ]; then
  program_dir=$work/program
  mkdir "$program_dir"
  cp "$tarvo" "$program_dir/tarvo"
  help=$(dirname "$tarvo")/TARVO.HLP
  [ -f "$help" ] || help=$source_dir/resources/TARVO.HLP
  cp "$help" "$program_dir/TARVO.HLP"
  printf '\001\000\000\000\036\000\000\000\000\000\000\000' > "$program_dir/TARVO.CFG"
  caption="Bench helper"
  # The entry field lies at (7, 6) of the client from its lower-left corner,
  # 20 pels high at 1024 x 768; with no window manager the frame's window is
  # the client's left and bottom edges.
  [ -n "$typed_script" ] || typed_script="click:47,-14 type:$helper"
  history_script="click:47,-14 Up Down"
  [ ${#helper} -lt 260 ] || { echo "the temporary path is too long for a QuickPick entry" >&2; exit 1; }
  for _ in 1 2 3 4 5; do
    printf '%s' "$caption"
    head -c $((30 - ${#caption})) /dev/zero
    printf '%s' "$helper"
    head -c $((260 - ${#helper})) /dev/zero
    head -c 34 /dev/zero # no arguments, appType 0
  done > "$program_dir/DEFAULT.QP"
  # A full command history of 500 commands: after the idle memory, a click
  # into the field and Up read it (Down gives back the empty field) before
  # the memory is taken again; the typed launch writes it again.
  mkdir -p "$work/state/tarvo"
  for n in $(seq 500); do echo "program-$n --option value-$n"; done > "$work/state/tarvo/history"
fi

observe() {  # observe LABEL OBSERVER-ARGUMENTS...
  local label=$1
  shift
  local line
  if line=$(cd "$work" && "$build/observer" "$@" 2>>"$work/observer.log"); then
    echo "$label $line" >> "$work/results"
  else
    echo "$label ${line:-startup_us=-1}" >> "$work/results"
  fi
}

one_round() {
  observe xlib -- "$build/floor_xlib"
  observe xft -- "$build/floor_xft"
  observe spawn --stamp "$stamp" --launch "" -- "$build/floor_spawn" "$helper"
  if [ -n "$tarvo" ]; then
    XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache observe tarvo --name Tarvo --memory-again "$history_script" \
      --stamp "$stamp" --launch "$typed_script" --launch "$qp_script" -- "$program_dir/tarvo"
  fi
}

echo "Warming up ($warmup rounds), then $runs measured rounds..." >&2
for _ in $(seq "$warmup"); do one_round; done
: > "$work/results"
for r in $(seq "$runs"); do
  one_round
  printf '\r  round %d of %d' "$r" "$runs" >&2
done
echo >&2

# min median max of one figure of one program, in the unit given by the
# divisor; "n/a" when no run gave it.
stats() {  # stats LABEL FIELD DIVISOR
  awk -v label="$1" -v field="$2" '$1 == label {
      for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == field && kv[2] >= 0) print kv[2] } }' \
    "$work/results" | sort -n | awk -v d="$3" '{ v[NR] = $1 / d }
      END {
        if (NR == 0) { print "n/a n/a n/a 0"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f %.2f %.2f %d\n", v[1], m, v[NR], NR }'
}

row() {  # row FIGURE LABEL FIELD DIVISOR UNIT
  read -r lo med hi n < <(stats "$2" "$3" "$4")
  printf '| %-34s | %8s | %8s | %8s | %-4s | %5s |\n' "$1" "$lo" "$med" "$hi" "$5" "$n/$runs"
}

median() { stats "$1" "$2" "$3" | awk '{ print $2 }'; }

ratio() {  # ratio FIGURE LABEL FIELD FLOOR-LABEL FLOOR-FIELD TARGET
  local a b
  a=$(median "$2" "$3" 1)
  b=$(median "$4" "$5" 1)
  awk -v f="$1" -v a="$a" -v b="$b" -v t="$6" 'BEGIN {
    if (a == "n/a" || b == "n/a" || b == 0) { printf "| %-44s | %6s | %-8s |\n", f, "n/a", t; exit }
    printf "| %-44s | %6.2f | %-8s |\n", f, a / b, t }'
}

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null)
echo
echo "Tarvo start-up benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: ${cpu:-unknown CPU}, $(nproc) CPUs, Linux $(uname -r); Xvfb 1024x768x24 on $DISPLAY; locale ${LC_ALL:-${LANG:-POSIX}}"
echo "Medians of $runs runs after $warmup warm-up rounds; the last column counts the runs that gave the figure."
echo
echo "| Figure                             |      min |   median |      max | unit | runs  |"
echo "|------------------------------------|---------:|---------:|---------:|------|-------|"
row "Start-up, floor: Xlib window" xlib startup_us 1000 ms
row "Start-up, floor: Xlib + Xft text" xft startup_us 1000 ms
[ -n "$tarvo" ] && row "Start-up, Tarvo" tarvo startup_us 1000 ms
row "Launch, floor: Xlib + posix_spawn" spawn launch1_us 1000 ms
[ -n "$tarvo" ] && row "Launch, Tarvo typed command" tarvo launch1_us 1000 ms
[ -n "$tarvo" ] && row "Launch, Tarvo QuickPick entry" tarvo launch2_us 1000 ms
row "Idle VmRSS, floor: Xlib window" xlib rss_kib 1024 MiB
row "Idle VmRSS, floor: Xlib + Xft text" xft rss_kib 1024 MiB
[ -n "$tarvo" ] && row "Idle VmRSS, Tarvo" tarvo rss_kib 1024 MiB
[ -n "$tarvo" ] && row "VmRSS, Tarvo, history loaded" tarvo rss2_kib 1024 MiB
row "Idle Pss, floor: Xlib window" xlib pss_kib 1024 MiB
row "Idle Pss, floor: Xlib + Xft text" xft pss_kib 1024 MiB
[ -n "$tarvo" ] && row "Idle Pss, Tarvo" tarvo pss_kib 1024 MiB

if [ -z "$tarvo" ]; then
  echo
  echo "No Tarvo program to measure (build it, or set TARVO_EXE=/path/to/tarvo): the floors only."
  exit 0
fi
echo
echo "| Tarvo's median / the floor's median          |  ratio | target   |"
echo "|----------------------------------------------|-------:|----------|"
ratio "Start-up / Xlib + Xft floor" tarvo startup_us xft startup_us "<= 1.2"
ratio "Start-up / Xlib floor" tarvo startup_us xlib startup_us ""
ratio "Launch, typed / Xlib + posix_spawn floor" tarvo launch1_us spawn launch1_us "<= 1.3"
ratio "Launch, QuickPick / Xlib + posix_spawn floor" tarvo launch2_us spawn launch1_us "<= 1.3"
ratio "Idle VmRSS / Xlib + Xft floor" tarvo rss_kib xft rss_kib ""
ratio "Idle Pss / Xlib + Xft floor" tarvo pss_kib xft pss_kib ""
rss=$(median tarvo rss_kib 1024)
rss2=$(median tarvo rss2_kib 1024)
echo
echo "Idle VmRSS of Tarvo: $rss MiB; $rss2 MiB with its history of 500 commands loaded (target: at most 7 MiB)."
if grep -q '^tarvo .*launch[12]_us=-1' "$work/results" || grep -q '^tarvo startup_us=-1' "$work/results"; then
  echo "Some Tarvo runs gave no figure (no window named \"Tarvo\", or no launch within 5 s):"
  sed -n 's/^observer: //p' "$work/observer.log" | sort | uniq -c | head -5
fi
