#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tree the way packagers build it: Release and Debug, with GCC
# and with clang, warnings as errors; then a distribution's packaged build
# (TARVO_PACKAGED), whose configure may leave no variable unused, whose
# tests without an X server run with stand-ins for the servers that fail
# (scripts/check_hermetic.sh), and whose staged install is checked with
# desktop-file-validate and appstreamcli (tests/install/packaged_install_test.sh).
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

# The distributions' line, as the README gives it.
packaged=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBEXECDIR=libexec
  -DTARVO_PACKAGED=ON)
dir="$root/packaged"
echo "== packaged"
rm -rf "$root/packaged-configure"
mkdir -p "$root"
cmake -S . -B "$root/packaged-configure" "${packaged[@]}" -DBUILD_TESTING=OFF >"$root/packaged-configure.log" 2>&1 ||
  { cat "$root/packaged-configure.log" >&2; exit 1; }
if grep -q 'Manually-specified variables were not used' "$root/packaged-configure.log"; then
  cat "$root/packaged-configure.log" >&2
  echo "build_check.sh: the packaged configure leaves a variable unused" >&2
  exit 1
fi
cmake -S . -B "$dir" "${packaged[@]}" -DTARVO_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
bash scripts/check_hermetic.sh "$dir" >"$root/packaged-tests.log" 2>&1 || {
  tail -40 "$root/packaged-tests.log" >&2
  exit 1
}
bash tests/install/packaged_install_test.sh "$(cd "$dir" && pwd)" "$PWD" libexec/tarvo \
  "$(sed -n 's/^project(Tarvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" >"$root/packaged-install.log" 2>&1 || {
  grep -v '^-- ' "$root/packaged-install.log" >&2
  exit 1
}
echo "The packaged build: no unused variable, its tests without a desktop hermetic and passing, its install valid."
