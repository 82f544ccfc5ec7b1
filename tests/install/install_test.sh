#!/usr/bin/env bash
# Installs the built program into a temporary home as scripts/install.sh
# does, checks what a user would find there (the files, the link, the desktop
# entry, the icons, the program starting under its own X server and finding
# its help), then uninstalls it and checks that nothing of the install's is
# left and the user's own files are.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?build directory}
source=${2:?source directory}
source "$source/scripts/xvfb.sh"

source "$source/tests/install/install_checks.sh"
install_checks_begin tarvo-install-test

export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
prefix="$HOME/.local"
mkdir -p "$prefix/bin" "$prefix/share/applications" "$HOME/.config" "$HOME/.cache"
# The user's own files, which neither install nor uninstall may touch.
printf '#!/bin/sh\n' > "$prefix/bin/mytool"
printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=mytool\n' > "$prefix/share/applications/mine.desktop"
tree() { (cd "$HOME" && find . | sort); }
before=$(tree)

# A bin/tarvo that is not the install's own link stops the install before
# anything is put in place, and stays as it was.
for kind in file link; do
  other="$work/other-$kind"
  mkdir -p "$other/bin"
  if [ $kind = file ]; then printf '#!/bin/sh\n' > "$other/bin/tarvo"; else ln -s ../mine/tarvo "$other/bin/tarvo"; fi
  was=$(ls -l "$other/bin/tarvo")
  check "a user's $kind at bin/tarvo stops the install" test "$(cmake --install "$build" --prefix "$other" >/dev/null 2>&1; echo $?)" != 0
  check "the user's $kind at bin/tarvo is as it was" test "$(ls -l "$other/bin/tarvo")" = "$was"
  check "nothing installed beside the user's $kind" test ! -e "$other/lib" -a ! -e "$other/share"
done

# A relative prefix names the absolute place in the desktop entry and the
# records, and uninstall, given the same relative prefix, takes it all away.
check "cmake --install with a relative prefix" sh -c 'cd "$1" && cmake --install "$2" --prefix "relative prefix"' - "$work" "$build"
check "its Exec is absolute" grep -qxF "Exec=\"$work/relative prefix/bin/tarvo\"" "$work/relative prefix/share/applications/tarvo.desktop"
check "uninstall with the relative prefix" sh -c 'cd "$1" && bash "$2/scripts/uninstall.sh" --prefix "relative prefix"' - "$work" "$source"
check "nothing left of the relative install" test ! -e "$work/relative prefix"

check "cmake --install into the home" cmake --install "$build" --prefix "$prefix"

dir="$prefix/lib/tarvo"
for f in tarvo TARVO.HLP DEFAULT.QP TARVO.CFG install_manifest.txt; do
  check "$f in lib/tarvo" test -f "$dir/$f"
done
check "the program can be run" test -x "$dir/tarvo"
check "bin/tarvo leads to it" test "$(readlink -f "$prefix/bin/tarvo")" = "$(readlink -f "$dir/tarvo")"
check "bin/tarvo is a relative link" test "$(readlink "$prefix/bin/tarvo")" = ../lib/tarvo/tarvo
check "the default settings are 0, 30, 0" \
  test "$(od -An -tx1 "$dir/TARVO.CFG" | tr -d ' \n')" = 000000001e00000000000000

png_size() { od -An -j16 -N8 -tu1 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarvo.png"
  check "icon of $size px" test "$(png_size "$icon" 2>/dev/null)" = "${size}x${size}"
done
# Scaled without blur: every size has exactly the colours of the 32 px icon.
if command -v identify >/dev/null; then
  colours() { identify -format '%k' "$prefix/share/icons/hicolor/$1x$1/apps/tarvo.png" 2>/dev/null; }
  check "icons scaled without blur" test "$(colours 48)" = "$(colours 32)" -a "$(colours 64)" = "$(colours 32)"
fi

entry="$prefix/share/applications/tarvo.desktop"
check "the desktop entry is valid" desktop-file-validate "$entry"
check "Exec names the installed link" grep -qxF "Exec=$prefix/bin/tarvo" "$entry"
check "StartupWMClass is the window's class" grep -qx 'StartupWMClass=Tarvo' "$entry"
check "Icon is the installed icon" grep -qx 'Icon=tarvo' "$entry"
check "TryExec names the installed link" grep -qxF "TryExec=$prefix/bin/tarvo" "$entry"
check "the scalable icon" grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/tarvo.svg"
check "the manual page names the program's directory" grep -qF "$dir/" "$prefix/share/man/man1/tarvo.1"
check "the metainfo" test -f "$prefix/share/metainfo/org.tarvo.tarvo.metainfo.xml"

# A packager's staged install: the files under DESTDIR, the names in the
# desktop entry and the records without it.
stage="$work/stage"
check "DESTDIR=... cmake --install --prefix /usr" env DESTDIR="$stage" cmake --install "$build" --prefix /usr
check "staged program and help" test -x "$stage/usr/lib/tarvo/tarvo" -a -f "$stage/usr/lib/tarvo/TARVO.HLP"
check "staged Exec names /usr" grep -qxF "Exec=/usr/bin/tarvo" "$stage/usr/share/applications/tarvo.desktop"
check "staged records name /usr" test "$(grep -vc '^/usr/' "$stage/usr/lib/tarvo/install_manifest.txt")" = 0
check "staged link is relative" test "$(readlink "$stage/usr/bin/tarvo")" = ../lib/tarvo/tarvo
check "staged records claim only the program's directory" \
  test "$(cat "$stage/usr/lib/tarvo/install_directories.txt")" = /usr/lib/tarvo

# A second install keeps the settings the user has changed.
printf '\001\000\000\000\005\000\000\000\001\000\000\000' > "$dir/TARVO.CFG"
cp "$dir/TARVO.CFG" "$work/changed.cfg"
check "a second install" cmake --install "$build" --prefix "$prefix"
check "a second install keeps the user's TARVO.CFG" cmp -s "$dir/TARVO.CFG" "$work/changed.cfg"

# The installed program under an X server of its own, started by its link
# from another directory: its window comes up with no box about missing help
# or start-up files.
boxes='^(Help Creation Error!?|Help Not Available|Load Initial Menu|Load Configuration Failure)$'
window_of() {  # window_of PID NAME-PATTERN: waits up to 10 s
  for _ in $(seq 100); do
    # The X server is this test's own: every window on it is the program's.
    xdotool search --name "$2" 2>/dev/null | head -1 | grep . && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: the program under Xvfb (Xvfb or xdotool missing)"
else
  check "Xvfb starts" start_xvfb "$work" -screen 0 1024x768x24

  (cd / && exec "$prefix/bin/tarvo") &
  program_pid=$!
  check "the installed program maps its window" window_of "$program_pid" '^Tarvo$'
  sleep 0.5
  check "no box about help or start-up files" test -z "$(xdotool search --name "$boxes" 2>/dev/null)"
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=

  # The same program without its help library does show the box: the check
  # above can see it.
  mkdir "$work/nohelp"
  cp "$dir/tarvo" "$dir/DEFAULT.QP" "$dir/TARVO.CFG" "$work/nohelp/"
  (cd / && exec "$work/nohelp/tarvo") &
  program_pid=$!
  check "without TARVO.HLP the help box shows" window_of "$program_pid" '^Help (Creation Error!?|Not Available)$'
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=
fi

# Uninstall keeps what the user changed.
cp "$dir/install_manifest.txt" "$work/manifest"
check "uninstall" bash "$source/scripts/uninstall.sh" --prefix "$prefix"
left=0
while read -r f; do
  # The changed file stays, with the records that let --purge finish later.
  case "$f" in "$dir/TARVO.CFG" | "$dir"/install_*) continue ;; esac
  if [ -e "$f" ] || [ -L "$f" ]; then echo "left: $f"; left=1; fi
done < "$work/manifest"
check "nothing of the install's is left but the changed settings" test $left = 0
check "the changed TARVO.CFG is kept" cmp -s "$dir/TARVO.CFG" "$work/changed.cfg"
check "the user's own files are kept" test -f "$prefix/bin/mytool" -a -f "$prefix/share/applications/mine.desktop"

check "the records name only what is kept" test "$(grep -cv '/install_' "$dir/install_manifest.txt")" = 1
check "uninstall --purge" bash "$source/scripts/uninstall.sh" --prefix "$prefix" --purge
check "after --purge the home is as it was" test "$(tree)" = "$before"
[ "$(tree)" = "$before" ] || diff <(echo "$before") <(tree)

install_checks_end
