#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Tarvo and starts it (build/tarvo) on the
# user's display, with the programs that its sample QuickPick entries start.
# The files beside the program are the user's: the build writes the sample
# DEFAULT.QP and the default TARVO.CFG only where none exists.
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and running need; the test toolchain is scripts/test.sh's.
bash scripts/packages.sh build run
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target tarvo

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set): Tarvo is built as build/tarvo, and needs an X11 display to start." >&2
  exit 1
fi
exec build/tarvo
