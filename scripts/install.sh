#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tarvo and installs it for this user, or under another prefix:
#   bash scripts/install.sh [--prefix DIR]     (default ~/.local)
# The program goes to DIR/lib/tarvo with a link DIR/bin/tarvo, its desktop
# entry and icon to DIR/share.  An existing DEFAULT.QP or TARVO.CFG there is
# kept.  scripts/uninstall.sh takes it all away again.
#   BUILD_DIR   build directory (default build-install)
set -euo pipefail

prefix="$HOME/.local"
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="${2:?--prefix needs a directory}"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    -h|--help) sed -n '3,8p' "$0"; exit 0 ;;
    *) echo "install.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
# A relative prefix is taken from where the command is given, as
# scripts/uninstall.sh takes it.
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
cd "$(dirname "$0")/.."

bash scripts/packages.sh
build=${BUILD_DIR:-build-install}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if ! grep -q 'lib/tarvo' "$build/cmake_install.cmake" 2>/dev/null; then
  echo "install.sh: the build has no tarvo program to install" >&2
  exit 1
fi
cmake --install "$build" --prefix "$prefix"

echo
echo "Tarvo is installed in $prefix/lib/tarvo; start it with $prefix/bin/tarvo or from the menu."
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "Note: $prefix/bin is not on your PATH." ;;
esac
