#!/usr/bin/env bash
# Installs what is missing, builds Tarvo and runs every test.
#   BUILD_DIR   build directory (default build)
#   SANITIZE=1  build with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh

build=${BUILD_DIR:-build}
flags=()
[ "${SANITIZE:-0}" = 1 ] && flags+=(-DTARVO_SANITIZE=ON)
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

# The end-to-end tests start their own X servers; the rest needs no display.
unset DISPLAY
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
