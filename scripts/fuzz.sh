#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 60).  The corpus lives in a temporary directory; nothing in the source tree
# is written.
#   FUZZ_BUILD_DIR   build directory (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
bash scripts/packages.sh fuzz

build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DTARVO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvo_fuzz_files

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# Inputs up to two full QuickPick files with a CR before every byte.
"$build/tests/fuzz/tarvo_fuzz_files" -max_total_time="$seconds" -max_len=6600 -print_final_stats=1 "$corpus"
