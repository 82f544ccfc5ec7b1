#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Removes what scripts/install.sh (or cmake --install) put under a prefix:
#   bash scripts/uninstall.sh [--prefix DIR] [--purge]     (default ~/.local)
# Works from DIR/lib/tarvo/install_manifest.txt.  TARVO.CFG and DEFAULT.QP
# stay when they differ from what was installed (the user's settings and
# QuickPick entries); --purge removes them too, those in
# $XDG_CONFIG_HOME/tarvo, the command history and the cached font width.  Nothing outside the manifest is touched, and of the
# directories only those the install made, once they are empty.
set -euo pipefail

prefix="$HOME/.local"
purge=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="${2:?--prefix needs a directory}"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    --purge) purge=1; shift ;;
    -h|--help) sed -n '3,9p' "$0"; exit 0 ;;
    *) echo "uninstall.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
prefix="${prefix%/}"

program_dir="$prefix/lib/tarvo"
manifest="$program_dir/install_manifest.txt"
if [ ! -f "$manifest" ]; then
  echo "uninstall.sh: no Tarvo installed under $prefix (no $manifest)" >&2
  exit 1
fi
samples="$program_dir/install_samples.sha256"
directories="$program_dir/install_directories.txt"
made_directories=()
[ -f "$directories" ] && mapfile -t made_directories < "$directories"

# A start-up file that is still the installed sample, byte for byte.
unchanged_sample() {
  local name=$1 sum
  [ -f "$samples" ] && [ -f "$program_dir/$name" ] || return 1
  sum=$(sha256sum < "$program_dir/$name" | cut -d' ' -f1)
  grep -qxF "$sum  $name" "$samples"
}

mapfile -t files < "$manifest"
for file in "${files[@]}"; do
  [ -n "$file" ] || continue
  # Only what lies under this prefix: a manifest is no licence to remove
  # anything else.
  case "$file" in
    "$prefix"/*) ;;
    *) echo "uninstall.sh: skipping $file, which is not under $prefix" >&2; continue ;;
  esac
  case "$file" in */../*|*/./*) echo "uninstall.sh: skipping $file" >&2; continue ;; esac
  case "$file" in
    "$program_dir/TARVO.CFG"|"$program_dir/DEFAULT.QP")
      if [ "$purge" = 0 ] && [ -e "$file" ] && ! unchanged_sample "$(basename "$file")"; then
        continue
      fi ;;
    "$prefix/bin/tarvo")
      # The link, and only while it is still the install's.
      if [ -L "$file" ] && [ "$(readlink "$file")" = "../lib/tarvo/tarvo" ]; then rm -f "$file"; fi
      continue ;;
  esac
  case "$file" in "$manifest"|"$samples"|"$directories") continue ;; esac
  if [ -f "$file" ] || [ -L "$file" ]; then rm -f "$file"; fi
done

# The start-up files left are the user's, also those a later install found
# and kept; they keep the records, reduced to them, so that a later --purge
# can still finish.  Otherwise the records go too.
kept=()
if [ "$purge" = 0 ]; then
  for name in TARVO.CFG DEFAULT.QP; do
    [ -e "$program_dir/$name" ] && kept+=("$program_dir/$name")
  done
fi
if [ ${#kept[@]} -gt 0 ]; then
  printf '%s\n' "${kept[@]}" "$directories" "$manifest" > "$manifest.new"
  mv "$manifest.new" "$manifest"
  rm -f "$samples"
else
  rm -f "$manifest" "$samples" "$directories"
fi

if [ "$purge" = 1 ]; then
  for name in TARVO.CFG DEFAULT.QP; do
    [ -f "$program_dir/$name" ] && rm -f "$program_dir/$name"
  done
  config_home="${XDG_CONFIG_HOME:-}"
  case "$config_home" in /*) ;; *) config_home="$HOME/.config" ;; esac
  for name in TARVO.CFG DEFAULT.QP; do
    [ -f "$config_home/tarvo/$name" ] && rm -f "$config_home/tarvo/$name"
  done
  rmdir "$config_home/tarvo" 2>/dev/null || true
  # The command history and the remembered font width.
  state_home="${XDG_STATE_HOME:-}"
  case "$state_home" in /*) ;; *) state_home="$HOME/.local/state" ;; esac
  rm -f "$state_home/tarvo/history" && rmdir "$state_home/tarvo" 2>/dev/null || true
  cache_home="${XDG_CACHE_HOME:-}"
  case "$cache_home" in /*) ;; *) cache_home="$HOME/.cache" ;; esac
  rm -f "$cache_home/tarvo/font-widths" && rmdir "$cache_home/tarvo" 2>/dev/null || true
fi

# The menu's cache is rebuilt without the entry, when this run took the entry
# away, unless the cache is the install's own (there was none before it),
# which went with the files above.
applications="$prefix/share/applications"
entry_removed=0
cache_was_ours=0
for file in "${files[@]}"; do
  case "$file" in
    "$applications/tarvo.desktop") entry_removed=1 ;;
    "$applications/mimeinfo.cache") cache_was_ours=1 ;;
  esac
done
if [ "$entry_removed" = 1 ] && [ "$cache_was_ours" = 0 ] && command -v update-desktop-database >/dev/null &&
  [ -d "$applications" ]; then
  update-desktop-database -q "$applications" || true
fi
# In a directory the install made, a cache the tool has just written is the
# last thing in it.
for dir in "${made_directories[@]}"; do
  if [ "$dir" = "$applications" ] && [ "$(ls -A "$dir" 2>/dev/null)" = mimeinfo.cache ]; then
    rm -f "$dir/mimeinfo.cache"
  fi
done

# The program's own directory goes when it is empty, whoever made it; of the
# others, those the install made, deepest first and only when empty.
rmdir "$program_dir" 2>/dev/null || true
mapfile -t ordered < <(printf '%s\n' "${made_directories[@]}" | awk 'NF' | awk '{ print length, $0 }' |
  sort -rn | cut -d' ' -f2-)
for dir in "${ordered[@]}"; do
  case "$dir" in "$prefix" | "$prefix"/*) rmdir "$dir" 2>/dev/null || true ;; esac
done

echo "Tarvo is uninstalled from $prefix."
for file in "${kept[@]}"; do echo "Kept, as you changed it: $file"; done
