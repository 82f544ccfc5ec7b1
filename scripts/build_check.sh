#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tree the way packagers build it: Release and Debug, with GCC
# and with clang, warnings as errors.  Builds only; the tests run elsewhere.
#   BUILD_CHECK_DIR   where the build directories go (default build-check)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh test fuzz
root=${BUILD_CHECK_DIR:-build-check}
for compiler in gcc clang; do
  for type in Release Debug; do
    dir="$root/$compiler-$type"
    if [ "$compiler" = gcc ]; then cc=gcc cxx=g++; else cc=clang cxx=clang++; fi
    echo "== $compiler $type"
    CC=$cc CXX=$cxx cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DTARVO_WERROR=ON >/dev/null
    cmake --build "$dir" -j "$(nproc)" >/dev/null
  done
done
echo "Release and Debug build with GCC and clang."
