#!/usr/bin/env bash
# Start-up, launch latency and memory of Tarvo against floors the benchmark
# builds itself, under an X server of its own (Xvfb, 1024 x 768), bare and
# under openbox, and how they grow with the desktop:
#   bash bench/run_startup.sh
#   TARVO_EXE=/path/to/tarvo   the program to measure (default build/tarvo);
#                              without one only the floors are measured
#   RUNS=11                    measured rounds, after WARMUP=2
#   DESKTOPS="bare openbox"    the desktops of the side-by-side rows
#   GROWTH=1                   0 leaves out the growth rows (entries, PATH,
#                              history) and the step trace; STEPS_ONLY=1
#                              runs only the step trace
#   KEEP_WORK=1                keeps the work directory (traces, results)
#   PIN_CPUS=0                 N > 0: every program of a round runs on the
#                              same N CPUs, the next N in the next round, so
#                              that no program is luckier in the CPUs it meets
#                              than another (a virtual machine's CPUs may
#                              differ in speed); the default lets the system
#                              choose, as a desktop does
#   TARVO_TYPED_SCRIPT         what a user does to type the helper's command
#                              before the timed Enter (default: click into
#                              the entry field, which has no focus at
#                              start-up, and type the helper's path)
#   TARVO_QP_SCRIPT            keys that choose QuickPick entry 1 before the
#                              timed Enter (default "alt+q @map Down"; see
#                              bench/startup/observer.c for the words)
# Every round runs every case once, so that a change in the machine's load
# falls on all of them alike.  It reports and never fails because a figure
# is slow; it fails only when it cannot run at all.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
bash scripts/packages.sh bench
source scripts/xvfb.sh

runs=${RUNS:-11}
warmup=${WARMUP:-2}
desktops=${DESKTOPS:-bare openbox}
growth=${GROWTH:-1}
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
[ -n "$tarvo" ] || growth=0

work=$(mktemp -d /tmp/tarvo-startup-XXXXXX)
xvfb_pid=
cleanup() {
  stop_window_manager 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  if [ -n "${KEEP_WORK:-}" ]; then echo "The work directory stays: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

start_xvfb "$work" -screen 0 1024x768x24 || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# The helper every launch starts; it leaves NAME.stamp beside itself.  The
# typed launches of the PATH rows start it by its name, from a directory of
# its own at the end of PATH.
helper=$work/helper
cp "$build/stamp_helper" "$helper"
stamp=$helper.stamp
mkdir "$work/helperbin"
cp "$build/stamp_helper" "$work/helperbin/stamp-helper"
path_stamp=$work/helperbin/stamp-helper.stamp

# A directory's time an hour back: an index read within seconds of a change
# is read again, as a change in the same tick of the clock would not show.
age() { touch -d '1 hour ago' "$@"; }

# N desktop entries in DIR/applications, as an application menu has them:
# reverse-domain names, a name, an icon, every tenth in a terminal, half of
# them announcing their start.
make_entries() {  # make_entries N DIR
  mkdir -p "$2/applications"
  awk -v n="$1" -v d="$2/applications" 'BEGIN {
    for (i = 1; i <= n; ++i) {
      f = d "/org.example.Tool" i ".desktop"
      printf "[Desktop Entry]\nType=Application\nName=Tool %d\nComment=A generated entry\nExec=tool%d %%U\n", i, i > f
      printf "Icon=org.example.Tool%d\nTerminal=%s\nStartupNotify=%s\nCategories=Utility;\n", i,
        (i % 10 == 0 ? "true" : "false"), (i % 2 == 0 ? "true" : "false") > f
      close(f)
    } }'
  age "$2/applications"
}

# N programs in four directories, as a PATH has them.
make_programs() {  # make_programs N DIR; prints the four directories as a PATH
  local d
  for d in 0 1 2 3; do mkdir -p "$2/bin$d"; done
  awk -v n="$1" -v d="$2" 'BEGIN {
    for (i = 0; i < n; ++i) { f = d "/bin" (i % 4) "/prog-" i; print "#!/bin/sh" > f; close(f) } }'
  find "$2" -type f -exec chmod 755 {} +
  age "$2"/bin?
  echo "$2/bin0:$2/bin1:$2/bin2:$2/bin3"
}

make_history() {  # make_history N FILE
  mkdir -p "$(dirname "$2")"
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; ++i) printf "program-%d --option value-%d\n", i, i }' > "$2"
}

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
  # 20 pels high at 1024 x 768; the click is relative to Tarvo's own window,
  # whatever frame a window manager puts around it.
  [ -n "$typed_script" ] || typed_script="click:47,-14 type:$helper"
  path_script="click:47,-14 type:stamp-helper"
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
  # the memory is taken again; the typed launch writes it again.  Each run
  # starts from a copy, since launches change it.
  make_history 500 "$work/history-500"
  # The user's own applications directory, empty unless a row fills it.
  mkdir -p "$work/data-0/applications"
  age "$work/data-0/applications"
  if [ "$growth" = 1 ]; then
    echo "Making the growth rows' desktop entries, programs and histories..." >&2
    for n in 100 5000 50000; do make_entries "$n" "$work/data-$n"; done
    for n in 10 1000 10000 65000; do make_programs "$n" "$work/path-$n" > "$work/path-$n.list"; done
    make_history 20000 "$work/history-20000"
  fi
fi

# The CPUs this process may use, one number a line.
allowed_cpus() {
  local ranges range
  ranges=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)
  for range in ${ranges//,/ }; do
    if [[ $range == *-* ]]; then seq "${range%-*}" "${range#*-}"; else echo "$range"; fi
  done
}
mapfile -t cpus < <(allowed_cpus)
pin=${PIN_CPUS:-0}
[ "${#cpus[@]}" -gt "$pin" ] || pin=0
round_number=0
round_cpus=
next_round_cpus() {
  round_cpus=
  [ "$pin" -gt 0 ] || return 0
  local k
  for ((k = 0; k < pin; ++k)); do
    round_cpus+="${round_cpus:+,}${cpus[$(((round_number * pin + k) % ${#cpus[@]}))]}"
  done
  round_number=$((round_number + 1))
}

observe_env=()  # NAME=VALUE words for the observed program's environment
observe() {  # observe LABEL OBSERVER-ARGUMENTS...
  local label=$1
  shift
  local line
  if line=$(cd "$work" && env "${observe_env[@]}" "$build/observer" ${round_cpus:+--cpus "$round_cpus"} "$@" \
    2>>"$work/observer.log"); then
    echo "$label $line" >> "$work/results"
  else
    echo "$label ${line:-startup_us=-1}" >> "$work/results"
  fi
}

# One Tarvo run: a fresh state directory with the history given, the data
# directory given as XDG_DATA_HOME, and the rest of the observer's words.
observe_tarvo() {  # observe_tarvo LABEL HISTORY DATA [ENV=VALUE...] -- OBSERVER-ARGUMENTS...
  local label=$1 history=$2 data=$3
  shift 3
  local environment=()
  while [ "$1" != "--" ]; do environment+=("$1"); shift; done
  shift
  rm -rf "$work/state"
  mkdir -p "$work/state/tarvo"
  cp "$work/history-$history" "$work/state/tarvo/history"
  observe_env=(XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/$data"
    "${environment[@]}")
  observe "$label" --name Tarvo "$@"
  observe_env=()
}

# The longest step of a program's own thread (from the end of one wait for
# input, WAIT-CALL: the toolkit's pselect6, Xlib's poll, to the start of the
# next) between the first Enter and the end, from the kernel's trace of
# those calls; the steps over 2 ms are counted.  A round trip to the X server
# inside a step is part of it.
steps_of_trace() {  # steps_of_trace PERF-DATA MARKS WAIT-CALL
  perf script -i "$1" -F pid,tid,time,event 2>/dev/null | awk -v marks="$2" -v call="$3" '
    BEGIN { while ((getline line < marks) > 0) { split(line, m, " "); if (m[1] == "enter" && !first) first = m[2]; if (m[1] == "end") last = m[2] } }
    {
      split($1, ids, "/"); if (ids[1] != ids[2]) next   # the main thread only
      if (!main) main = ids[1]
      if (ids[1] != main) next
      t = $2; sub(/:$/, "", t); t += 0
      if ($3 !~ call) next
      if ($3 ~ /sys_exit_/) { exitAt = t; next }
      if (exitAt > 0 && exitAt >= first && t <= last) {
        step = (t - exitAt) * 1e6
        if (step > longest) longest = step
        if (step > 2000) ++over
        ++count
      }
      exitAt = 0
    }
    END { printf "longest_step_us=%d steps=%d steps_over_2ms=%d\n", longest, count, over }'
}

trace_steps() {
  # The window's thread after launches, 50,000 entries being indexed and the
  # history written: the kernel's trace of its waits for input (tracepoints:
  # nothing stops the program, the steps between run at speed).  Then the
  # floor's window, which starts the helper with posix_spawn, the same way,
  # for what a launch's own step costs on this machine.
  local waits=syscalls:sys_enter_pselect6,syscalls:sys_exit_pselect6,syscalls:sys_enter_select
  waits=$waits,syscalls:sys_exit_select,syscalls:sys_enter_poll,syscalls:sys_exit_poll
  observe_tarvo steps 500 data-50000 -- --marks "$work/marks" --stamp "$stamp" --launch "$typed_script" \
    --launch "" --launch "" -- perf record -q --no-inherit -k CLOCK_MONOTONIC -e "$waits" -o "$work/trace-tarvo" \
    -- "$program_dir/tarvo"
  echo "steps $(steps_of_trace "$work/trace-tarvo" "$work/marks" pselect6)" >> "$work/results"
  observe steps-floor --marks "$work/marks-floor" --stamp "$stamp" --launch "" --launch "" --launch "" \
    -- perf record -q --no-inherit -k CLOCK_MONOTONIC -e "$waits" -o "$work/trace-floor" -- "$build/floor_spawn" "$helper"
  echo "steps-floor $(steps_of_trace "$work/trace-floor" "$work/marks-floor" poll)" >> "$work/results"
}

one_round() {
  local desktop
  next_round_cpus
  [ -n "${STEPS_ONLY:-}" ] && desktops=
  for desktop in $desktops; do
    if [ "$desktop" = openbox ]; then
      mkdir -p "$work/wm"
      start_window_manager "$work/wm" openbox || { echo "openbox did not start" >&2; exit 1; }
    fi
    observe "xlib-$desktop" -- "$build/floor_xlib"
    observe "xft-$desktop" -- "$build/floor_xft"
    observe "spawn-$desktop" --stamp "$stamp" --launch "" --launch "" --launch "" --launch "" \
      -- "$build/floor_spawn" "$helper"
    if [ -n "$tarvo" ]; then
      # The typed command four times (the first launch of a fresh Tarvo,
      # then three later ones: Enter again), then a QuickPick entry.
      observe_tarvo "tarvo-$desktop" 500 data-0 -- --memory-again "$history_script" --stamp "$stamp" \
        --launch "$typed_script" --launch "" --launch "" --launch "" --launch "$qp_script" -- "$program_dir/tarvo"
    fi
    [ "$desktop" = openbox ] && stop_window_manager
  done
  [ "$growth" = 1 ] || return 0
  local n
  [ -n "${STEPS_ONLY:-}" ] && { trace_steps; return 0; }
  # The first launch with the user's applications directory holding N
  # entries, and the memory a second after the map.
  for n in 0 100 5000 50000; do
    observe_tarvo "entries-$n" 500 "data-$n" -- --stamp "$stamp" --launch "$typed_script" --launch "" \
      -- "$program_dir/tarvo"
  done
  # N programs on PATH: the memory once the first Tab has read their names,
  # and a launch of the helper by its name.
  for n in 10 1000 10000 65000; do
    observe_tarvo "path-$n" 500 data-0 PATH="$(cat "$work/path-$n.list"):$work/helperbin" -- \
      --memory-again "click:47,-14 Tab" --stamp "$path_stamp" --launch "$path_script" -- "$program_dir/tarvo"
  done
  # Memory with a history of N lines read (another program's file).
  for n in 500 20000; do
    observe_tarvo "history-$n" "$n" data-0 -- --memory-again "$history_script" -- "$program_dir/tarvo"
  done
  trace_steps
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
# divisor; "n/a" when no run gave it.  FIELD may name several, as A|B: the
# values of all of them are taken together.
stats() {  # stats LABEL FIELD DIVISOR
  awk -v label="$1" -v fields="$2" 'BEGIN { n = split(fields, f, "|"); for (i = 1; i <= n; ++i) wanted[f[i]] = 1 }
    $1 == label {
      for (i = 2; i <= NF; ++i) { split($i, kv, "="); if ((kv[1] in wanted) && kv[2] >= 0) print kv[2] } }' \
    "$work/results" | sort -n | awk -v d="$3" '{ v[NR] = $1 / d }
      END {
        if (NR == 0) { print "n/a n/a n/a 0"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f %.2f %.2f %d\n", v[1], m, v[NR], NR }'
}

row() {  # row FIGURE LABEL FIELD DIVISOR UNIT
  read -r lo med hi n < <(stats "$2" "$3" "$4")
  local fields=${3//[^|]/}
  printf '| %-44s | %8s | %8s | %8s | %-4s | %5s |\n' "$1" "$lo" "$med" "$hi" "$5" "$n/$((runs * (${#fields} + 1)))"
}

# A later launch: the three after the first of each run, taken together.
later="launch2_us|launch3_us|launch4_us"

median() { stats "$1" "$2" "$3" | awk '{ print $2 }'; }

ratio() {  # ratio FIGURE LABEL FIELD FLOOR-LABEL FLOOR-FIELD TARGET
  local a b
  a=$(median "$2" "$3" 1)
  b=$(median "$4" "$5" 1)
  awk -v f="$1" -v a="$a" -v b="$b" -v t="$6" 'BEGIN {
    if (a == "n/a" || b == "n/a" || b == 0) { printf "| %-52s | %6s | %-8s |\n", f, "n/a", t; exit }
    printf "| %-52s | %6.2f | %-8s |\n", f, a / b, t }'
}

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null)
echo
echo "Tarvo start-up benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: ${cpu:-unknown CPU}, $(nproc) CPUs, Linux $(uname -r); Xvfb 1024x768x24 on $DISPLAY; locale ${LC_ALL:-${LANG:-POSIX}}"
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Medians of $runs rounds after $warmup warm-up rounds (a later launch: the three after the first of each run);"
[ "$pin" -gt 0 ] && echo "each round's programs on the same $pin CPUs, the next $pin in the next round;"
echo "the last column counts the values that gave the figure."
echo
echo "| Figure                                       |      min |   median |      max | unit | runs  |"
echo "|----------------------------------------------|---------:|---------:|---------:|------|-------|"
for desktop in $desktops; do
  row "Start-up, floor: Xlib window ($desktop)" "xlib-$desktop" startup_us 1000 ms
  row "Start-up, floor: Xlib + Xft text ($desktop)" "xft-$desktop" startup_us 1000 ms
  [ -n "$tarvo" ] && row "Start-up, Tarvo ($desktop)" "tarvo-$desktop" startup_us 1000 ms
  row "Launch, floor: posix_spawn, first ($desktop)" "spawn-$desktop" launch1_us 1000 ms
  row "Launch, floor: posix_spawn, later ($desktop)" "spawn-$desktop" "$later" 1000 ms
  [ -n "$tarvo" ] && row "Launch, Tarvo typed, first ($desktop)" "tarvo-$desktop" launch1_us 1000 ms
  [ -n "$tarvo" ] && row "Launch, Tarvo typed, later ($desktop)" "tarvo-$desktop" "$later" 1000 ms
  [ -n "$tarvo" ] && row "Launch, Tarvo QuickPick ($desktop)" "tarvo-$desktop" launch5_us 1000 ms
  row "Idle VmRSS, floor: Xlib + Xft text ($desktop)" "xft-$desktop" rss_kib 1024 MiB
  [ -n "$tarvo" ] && row "Idle VmRSS, Tarvo ($desktop)" "tarvo-$desktop" rss_kib 1024 MiB
  [ -n "$tarvo" ] && row "VmRSS, Tarvo, 500 commands read ($desktop)" "tarvo-$desktop" rss2_kib 1024 MiB
  [ -n "$tarvo" ] && row "Idle Pss, Tarvo ($desktop)" "tarvo-$desktop" pss_kib 1024 MiB
done

if [ -z "$tarvo" ]; then
  echo
  echo "No Tarvo program to measure (build it, or set TARVO_EXE=/path/to/tarvo): the floors only."
  exit 0
fi
echo
echo "| Tarvo's median / the floor's median                  |  ratio | target   |"
echo "|------------------------------------------------------|-------:|----------|"
for desktop in $desktops; do
  ratio "Start-up / Xlib + Xft floor ($desktop)" "tarvo-$desktop" startup_us "xft-$desktop" startup_us "<= 1.1"
  ratio "Launch, typed, first / posix_spawn floor ($desktop)" "tarvo-$desktop" launch1_us "spawn-$desktop" \
    launch1_us "<= 1.1"
  ratio "Launch, typed, later / posix_spawn floor ($desktop)" "tarvo-$desktop" "$later" "spawn-$desktop" \
    "$later" "<= 1.1"
  ratio "Launch, QuickPick / posix_spawn floor ($desktop)" "tarvo-$desktop" launch5_us "spawn-$desktop" \
    "$later" ""
done
rss2=$(median tarvo-bare rss2_kib 1024)
echo
echo "VmRSS of Tarvo with its full history (500 commands) read, bare: $rss2 MiB (target: at most 7 MiB)."
[ "$growth" = 1 ] || exit 0

echo
echo "Growth (bare Xvfb; medians of $runs):"
echo
echo "| Case                                         | first launch | later launch | VmRSS 1 s after map | VmRSS after Tab / Up | VmRSS after launches |"
echo "|----------------------------------------------|-------------:|-------------:|--------------------:|---------------------:|---------------------:|"
growth_row() {  # growth_row CASE LABEL
  printf '| %-44s | %9s ms | %9s ms | %15s MiB | %16s MiB | %16s MiB |\n' "$1" "$(median "$2" launch1_us 1000)" \
    "$(median "$2" launch2_us 1000)" "$(median "$2" rss_kib 1024)" "$(median "$2" rss2_kib 1024)" \
    "$(median "$2" rss_end_kib 1024)"
}
for n in 0 100 5000 50000; do growth_row "$n desktop entries (~/.local/share/applications)" "entries-$n"; done
for n in 10 1000 10000 65000; do growth_row "$n programs on PATH (launch typed by name)" "path-$n"; done
for n in 500 20000; do growth_row "history of $n lines" "history-$n"; done
echo
echo "| Tarvo's median / Tarvo's median                      |  ratio | target   |"
echo "|------------------------------------------------------|-------:|----------|"
ratio "First launch, 50,000 entries / none" entries-50000 launch1_us entries-0 launch1_us "<= 1.1"
ratio "First launch, 65,000 programs on PATH / 10" path-65000 launch1_us path-10 launch1_us ""
echo
echo "VmRSS a second after the map with 50,000 entries: $(median entries-50000 rss_kib 1024) MiB (target: at most 8 MiB)."
over() {  # over LABEL: the steps over 2 ms in all runs
  awk -v label="$1" '$1 == label { for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == "steps_over_2ms") s += kv[2] } }
    END { print s + 0 }' "$work/results"
}
echo
echo "The longest step of the window's thread from the first of three launches to the end (the launches'"
echo "own steps included; Tarvo with 50,000 entries being indexed and the history written meanwhile):"
echo
echo "| Program                          | median longest step | max longest step | steps over 2 ms, all runs |"
echo "|----------------------------------|--------------------:|-----------------:|--------------------------:|"
read -r lo med hi n < <(stats steps longest_step_us 1000)
printf '| %-32s | %16s ms | %13s ms | %25s |\n' "Tarvo" "$med" "$hi" "$(over steps)"
read -r lo med hi n < <(stats steps-floor longest_step_us 1000)
printf '| %-32s | %16s ms | %13s ms | %25s |\n' "floor: Xlib + posix_spawn" "$med" "$hi" "$(over steps-floor)"
if grep -q '^tarvo.*launch[123]_us=-1' "$work/results" || grep -q '^tarvo.* startup_us=-1' "$work/results"; then
  echo "Some Tarvo runs gave no figure (no window named \"Tarvo\", or no launch within 5 s):"
  sed -n 's/^observer: //p' "$work/observer.log" | sort | uniq -c | head -5
fi
