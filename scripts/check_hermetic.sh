#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the tests without the "desktop" label start no X server and no
# other service: runs them with no DISPLAY and, first on PATH, stand-ins for
# the servers the desktop tests start, each of which records its start and
# fails.  Any start fails the check, naming the server.
#   bash scripts/check_hermetic.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}

stand_ins=$(mktemp -d /tmp/tarvo-hermetic-XXXXXX)
trap 'rm -rf "$stand_ins"' EXIT
for server in Xvfb Xephyr Xwayland weston dbus-daemon dbus-run-session openbox xfwm4 fluxbox i3 twm; do
  cat >"$stand_ins/$server" <<STAND_IN
#!/bin/sh
echo "$server \$*" >>"$stand_ins/started"
echo "$server: started by a test without the desktop label" >&2
exit 1
STAND_IN
  chmod +x "$stand_ins/$server"
done

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS PATH="$stand_ins:$PATH" \
  ctest --test-dir "$build" -LE desktop --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
if [ -s "$stand_ins/started" ]; then
  echo "check_hermetic.sh: tests without the desktop label started servers:" >&2
  sort -u "$stand_ins/started" >&2
  exit 1
fi
exit "$status"
