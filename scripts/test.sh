#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Tarvo and runs every test.
#   BUILD_DIR   build directory (default build-test: scripts/run.sh builds in
#               build without -Werror, and sharing it would rebuild the
#               whole tree each time one follows the other)
#   SANITIZE=1  build with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh test

build=${BUILD_DIR:-build-test}
flags=(-DTARVO_WERROR=ON)
[ "${SANITIZE:-0}" = 1 ] && flags+=(-DTARVO_SANITIZE=ON)
# Counted before the thread limit below, which nproc also obeys.
jobs=$(nproc)
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

# The toolkit's font libraries keep what they matched until the process
# ends; under LeakSanitizer that would fail every normal exit of the program.
[ "${SANITIZE:-0}" = 1 ] && export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# The end-to-end tests start their own X servers; the rest needs no display.
unset DISPLAY
# Tests read texts off the screen with tesseract, many at once: its threads
# spin while they wait for each other, and on a loaded machine a read then
# takes minutes instead of a fraction of a second.
export OMP_THREAD_LIMIT=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
