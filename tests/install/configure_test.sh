#!/usr/bin/env bash
# Configures the tree as a packager does on a machine without GoogleTest
# (CMake told not to find it): the configuration succeeds, says that the
# tests are off, and builds no test.
#   configure_test.sh SOURCE_DIR
set -uo pipefail
source=${1:?source directory}
work=$(mktemp -d /tmp/tarvo-configure-test-XXXXXX)
trap 'rm -rf "$work"' EXIT

if ! cmake -S "$source" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAILED: the tree does not configure without GoogleTest"
  exit 1
fi
failures=0
grep -q "GoogleTest not found: the tests are off" "$work/log" || {
  echo "FAILED: no note that the tests are off"
  failures=$((failures + 1))
}
if grep -rqs "tarvo_tests" "$work/build/Makefile" "$work/build/build.ninja"; then
  echo "FAILED: a test binary is still built"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "ok: configures without GoogleTest, tests off"
exit "$failures"
