#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a task needs, where missing.
#   bash scripts/packages.sh [build|run|test|bench|fuzz|screenshots ...]   (default: build)
# build: the program (and rsvg-convert, which renders its large icons); run:
# what the sample QuickPick entries start (a terminal with its fonts, an
# editor, a file manager, a calculator, top) and the terminal typed commands
# run in; test: build and the tests (GoogleTest, an X server, a
# window manager, tesseract to read texts back from the screen, and the tools
# the end-to-end tests drive it with, and the validators of the installed
# desktop entry and metainfo); bench: the benchmarks;
# fuzz: clang with the fuzzer runtime of the clang version installed;
# screenshots: a window manager, and xsetroot for a plain desktop.
# Every group needs the build's packages too.
set -euo pipefail

build=(build-essential cmake pkg-config libx11-dev libxft-dev libfreetype-dev libfontconfig-dev libfltk1.3-dev libxcursor-dev libxinerama-dev libxfixes-dev libxext-dev libxrender-dev libxrandr-dev libsm-dev libice-dev uuid-dev libpng-dev fonts-urw-base35 fonts-dejavu-core
  librsvg2-bin)
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils xterm imagemagick xrestop tesseract-ocr
  desktop-file-utils appstream strace libxtst-dev openbox)
# The window manager matrix: xfwm4 and mutter want a session bus
# (dbus-run-session), the others come as they are.
test+=(xfwm4 dbus fluxbox i3-wm twm mutter)
# The desktop tests also set monitors with xrandr.
test+=(x11-xserver-utils)
# A nested X server whose screen can change size after a start (Xvfb's cannot).
test+=(xserver-xephyr)
# The scope tests run a session bus with a stand-in for the service manager.
test+=(dbus libdbus-1-dev)
# The Wayland desktop's test: weston, nested in Xvfb, with XWayland.
test+=(weston xwayland)
# xterm's default font, -misc-fixed-*, is in xfonts-base.
run=(xterm xfonts-base nano mc x11-apps procps)
bench=(libbenchmark-dev libxtst-dev xvfb xdotool x11-utils openbox linux-perf valgrind xfwm4 dbus xterm)
fuzz=(clang)
screenshots=(openbox x11-xserver-utils)

wanted=("${build[@]}")
for group in "${@:-build}"; do
  case "$group" in
    build) ;;
    run) wanted+=("${run[@]}") ;;
    test) wanted+=("${test[@]}" "${run[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    screenshots) wanted+=("${screenshots[@]}") ;;
    *) echo "packages.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
updated=0
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" = 0 ]; then
    "${sudo[@]}" apt-get update
    updated=1
  fi
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing "${wanted[@]}"

# libFuzzer's runtime comes with the clang version that is installed.
for group in "$@"; do
  if [ "$group" = fuzz ]; then
    major=$(clang -dumpversion | cut -d. -f1)
    install_missing "libclang-rt-$major-dev"
  fi
done
