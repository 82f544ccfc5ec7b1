#!/usr/bin/env bash
# Installs what is missing, builds Tarvo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/tarvo ]; then
  exec build/tarvo
fi
echo "Tarvo's window is not built yet: the build is done, there is nothing to start."
