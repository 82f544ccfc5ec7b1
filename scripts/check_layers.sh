#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the include rule the build enforces, without a build: every
# #include of a file of the tree names a folder that the including folder's
# layer may use, and a header of another folder only where that folder
# exports it (its tarvo_headers call in the CMake files: PUBLIC names, or
# ALL_PUBLIC).  Nothing under platform/ includes from ui/, launch/, files/
# or resources/; no service includes another service's internal headers.
# Tests and benchmarks look inside every layer and are not checked.
# Prints each offending line and fails; prints one line when all is well.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder's files may include from, lowest layer first.  A file
# belongs to the longest folder that starts its path.
declare -A may=(
  [platform/api]="platform/api"
  [platform/text]="platform/text"
  [platform/filesys]="platform/api platform/filesys"
  [platform/session]="platform/api platform/text platform/filesys platform/session"
  [platform/window]="platform/api platform/text platform/filesys platform/window"
  [platform/backends/headless]="platform/api platform/text platform/filesys platform/session platform/window
    platform/backends/headless"
  [platform/backends/fltk]="platform/api platform/text platform/filesys platform/session platform/window
    platform/backends/fltk"
  [resources]="platform/api resources"
  [launch]="platform/api platform/text platform/filesys platform/session launch"
  [files]="platform/api platform/filesys launch files"
  [ui]="platform/api platform/filesys platform/session resources launch files ui"
  [desktop]="platform/window resources"
  [resources/sample_quickpick]="platform/api launch files resources"
)

# The headers each folder exports, from the CMake files: "folder/name", or
# "folder/*" for ALL_PUBLIC.
exported=$({ cat CMakeLists.txt; find platform -name CMakeLists.txt -exec cat {} +; } |
  tr '\n' ' ' | grep -o 'tarvo_headers([^)]*)' |
  awk '{
    folder = ""; all = 0; n = 0; pub = 0
    for (i = 1; i <= NF; i++) {
      gsub(/[()]/, "", $i)
      if ($i == "FOLDER") { folder = $(i + 1); i++ }
      else if ($i == "ALL_PUBLIC") all = 1
      else if ($i == "PUBLIC") pub = 1
      else if (pub && $i != "") names[n++] = $i
    }
    if (all) print folder "/*"
    for (j = 0; j < n; j++) print folder "/" names[j]
    delete names
  }')

# Sets folder to the folder path belongs to, or empty.
folder_of() {
  local f
  folder=""
  for f in "${!may[@]}"; do
    if [[ $1 == "$f"/* && ${#f} -gt ${#folder} ]]; then folder=$f; fi
  done
}

failed=0
complain() {
  echo "$1: $2" >&2
  failed=1
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  number=${rest%%:*}
  [[ ${rest#*:} =~ $include_re ]] || continue
  target=${BASH_REMATCH[1]}
  folder_of "$file"
  from=$folder
  folder_of "$target"
  to=$folder
  [ -n "$from" ] && [ -n "$to" ] || continue  # outside the layers, or a system header
  if [[ " ${may[$from]//$'\n'/ } " != *" $to "* ]]; then
    complain "$file:$number" "$from may not include from $to ($target)"
  elif [ "$to" != "$from" ] && ! grep -qxF -e "$target" -e "$to/*" <<<"$exported"; then
    complain "$file:$number" "$target is internal to $to"
  fi
done < <(grep -rnE "$include_re" --include='*.h' --include='*.c' --include='*.cpp' \
  platform launch files ui resources desktop || true)

if [ "$failed" != 0 ]; then
  echo "Includes that cross the layers: see above." >&2
  exit 1
fi
echo "Includes keep to the layers."
