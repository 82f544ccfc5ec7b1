# SPDX-License-Identifier: MIT
# What the install tests share, sourced after scripts/xvfb.sh: a work
# directory removed at the end with the server and the program the test
# started, and checks that count their failures.
#   install_checks_begin NAME   makes $work (/tmp/NAME-XXXXXX)
#   check WHAT COMMAND...       runs COMMAND, its output to the log
#   skip WHAT                   says a check was left out
#   install_checks_end          prints the log on a failure; the test's status

install_checks_begin() {
  work=$(mktemp -d "/tmp/$1-XXXXXX")
  xvfb_pid=
  program_pid=
  failures=0
  trap install_checks_cleanup EXIT
}

install_checks_cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

check() {  # check WHAT COMMAND...: the command's output goes to the log
  local what=$1
  shift
  if "$@" >>"$work/log" 2>&1; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

skip() { echo "skipped: $1"; }

install_checks_end() {
  [ "$failures" = 0 ] || cat "$work/log"
  echo "$failures failed"
  [ "$failures" = 0 ]
}
