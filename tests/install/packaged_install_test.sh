#!/usr/bin/env bash
# A distribution's staged install of a packaged build (DESTDIR, prefix /usr),
# checked as a packager and a package checker would: the layout, the shared
# toolkit, no installer records, the manual page, a valid desktop entry and
# metainfo, the icons, --version and --help without a display; then the
# staged program started by its link with a fresh home makes no directory
# for an Open dialog cancelled, and ended by SIGTERM leaves every file of its
# directory as it was and writes the user's settings in his configuration
# directory.  The tester owns the staged
# directory and so could write it, as root could write a package's.
#   packaged_install_test.sh BUILD_DIR SOURCE_DIR PROGRAM_DIR VERSION
set -uo pipefail
build=${1:?build directory}
source=${2:?source directory}
program_dir=${3:?program directory below the prefix}
version=${4:?version}
source "$source/scripts/xvfb.sh"

source "$source/tests/install/install_checks.sh"
install_checks_begin tarvo-packaged-test

stage="$work/stage"
usr="$stage/usr"
case "$program_dir" in /*) installed_dir=$program_dir ;; *) installed_dir=/usr/$program_dir ;; esac
dir="$stage$installed_dir"
check "DESTDIR=... cmake --install --prefix /usr" env DESTDIR="$stage" cmake --install "$build" --prefix /usr

check "the program in its directory" test -x "$dir/tarvo"
for f in TARVO.HLP DEFAULT.QP TARVO.CFG; do check "$f beside it" test -f "$dir/$f"; done
check "bin/tarvo leads to it" test "$(readlink -f "$usr/bin/tarvo")" = "$(readlink -f "$dir/tarvo")"
check "bin/tarvo is a relative link" test "$(readlink "$usr/bin/tarvo" | cut -c1)" != /
check "linked against the shared FLTK" sh -c 'readelf -d "$1" | grep -q "NEEDED.*libfltk\.so"' - "$dir/tarvo"
check "no installer records" test -z "$(find "$stage" -name 'install_*')"
check "the manual page" test -s "$usr/share/man/man1/tarvo.1"
if command -v groff >/dev/null; then
  check "the manual page formats without a warning" \
    sh -c 'test -z "$(groff -man -Tutf8 -ww -z "$1" 2>&1)"' - "$usr/share/man/man1/tarvo.1"
fi
check "the manual page names the program's directory" grep -qF "$installed_dir/" "$usr/share/man/man1/tarvo.1"

entry="$usr/share/applications/tarvo.desktop"
if command -v desktop-file-validate >/dev/null; then
  check "the desktop entry is valid" desktop-file-validate "$entry"
else
  skip "desktop-file-validate (desktop-file-utils missing)"
fi
check "Exec and TryExec name /usr/bin/tarvo" \
  sh -c 'grep -qx "Exec=/usr/bin/tarvo" "$1" && grep -qx "TryExec=/usr/bin/tarvo" "$1"' - "$entry"
metainfo=$(find "$usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null | head -1)
check "the metainfo" test -n "$metainfo"
if command -v appstreamcli >/dev/null; then
  check "the metainfo is valid" appstreamcli validate --no-net "$metainfo"
else
  skip "appstreamcli validate (appstream missing)"
fi
check "the metainfo names the desktop entry" grep -qF '<launchable type="desktop-id">tarvo.desktop<' "$metainfo"
icons="$usr/share/icons/hicolor"
check "the scalable icon" grep -q '<svg' "$icons/scalable/apps/tarvo.svg"
png_size() { od -An -j16 -N8 -tu1 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for size in 32 48 64 128 256; do
  check "icon of $size px" test "$(png_size "$icons/${size}x${size}/apps/tarvo.png" 2>/dev/null)" = "${size}x${size}"
done
# Rendered, not the pels scaled up: the edges are smoothed into colours the
# 16-colour picture does not have.
if command -v identify >/dev/null; then
  check "the 256 px icon is rendered at its size" \
    test "$(identify -format '%k' "$icons/256x256/apps/tarvo.png")" -gt 16
fi

check "--version without a display" \
  sh -c 'test "$(env -u DISPLAY "$1" --version)" = "tarvo $2"' - "$usr/bin/tarvo" "$version"
check "--help without a display" sh -c 'env -u DISPLAY "$1" --help | grep -q "^Usage: tarvo"' - "$usr/bin/tarvo"

# The program's directory as installed: names, sizes, times and contents.
snapshot() { (cd "$dir" && find . -printf '%p %s %T@ %m\n' | sort && sha256sum ./* 2>/dev/null); }
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  skip "the staged program under Xvfb (Xvfb or xdotool missing)"
else
  before=$(snapshot)
  check "Xvfb starts" start_xvfb "$work" -screen 0 1024x768x24
  home="$work/home"
  mkdir -p "$home"
  (cd / && exec env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$home" "$usr/bin/tarvo") &
  program_pid=$!
  mapped=0
  for _ in $(seq 300); do
    xdotool search --name '^Tarvo$' >/dev/null 2>&1 && mapped=1 && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  check "the staged program maps its window" test $mapped = 1
  # File > Open shown and cancelled makes nothing, not even the directory
  # the program keeps the user's files in.
  named() {  # named NAME: waits up to 30 s for a window of that name
    for _ in $(seq 300); do
      xdotool search --name "^$1\$" 2>/dev/null | head -1 | grep . && return 0
      sleep 0.1
    done
    return 1
  }
  gone() {  # gone NAME: waits up to 30 s until no window has that name
    for _ in $(seq 300); do
      xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
    return 1
  }
  main=$(named Tarvo)
  xdotool windowfocus --sync "$main" 2>/dev/null
  xdotool key alt+f o
  check "File > Open shows its dialog" named "Open QuickPick File"
  xdotool key Escape
  check "Escape cancels it" gone "Open QuickPick File"
  check "the cancelled dialog made no directory" test ! -e "$home/.config/tarvo"
  kill -TERM "$program_pid" 2>/dev/null
  check "SIGTERM ends it with status 0" wait "$program_pid"
  program_pid=
  check "no file of its directory changed" test "$(snapshot)" = "$before"
  [ "$(snapshot)" = "$before" ] || diff <(echo "$before") <(snapshot)
  check "the settings are written in ~/.config/tarvo" \
    test "$(od -An -tx1 "$home/.config/tarvo/TARVO.CFG" | tr -d ' \n')" = 000000001e00000000000000
fi

install_checks_end
