#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang, one for each reader of outside
# input, and runs each for SECONDS (default 60) shared out among them, at
# least 10 each.  The corpora live in a temporary directory; nothing in the
# source tree is written.
#   FUZZ_BUILD_DIR   build directory (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
bash scripts/packages.sh fuzz

build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DTARVO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvo_fuzz_all

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

# Each target and the longest input worth trying: two full QuickPick files
# with a CR before every byte; a typed command well past the field's 50; a
# small program; a desktop entry; client messages past the longest message
# taken; a history file past its 500 short lines; a few replies of the
# session bus; a font-width cache past its 16 lines; a help library of a few
# panels.  The program and entry targets start from a real program and a
# real entry.
targets=(files:6600 commands:512 programs:65536 desktop_entries:4096 startup_messages:8192 command_field:4096
  bus_replies:4096 font_widths:4096 help_library:8192)
# The file target's window system keeps memory from one input to the next
# (its handle slots grow until enough are free to be reused), so libFuzzer
# would search for leaks after every input, some 15 times slower; leaks are
# the sanitizer tests' to find.
declare -A options=([files]=-detect_leaks=0)
mkdir -p "$corpus/programs" "$corpus/desktop_entries"
cp /bin/true "$corpus/programs/true"
printf '#!/bin/sh\necho\n' > "$corpus/programs/script"
printf '[Desktop Entry]\nType=Application\nName=Prog\nExec=prog %%U\nTryExec=/usr/bin/prog\nTerminal=true\n' \
  > "$corpus/desktop_entries/prog.desktop"
mkdir -p "$corpus/font_widths" "$corpus/help_library"
printf '\x10\x07sample52 Sans-12\n7 sample52 Sans-12\n9 sample52 Mono-12\n' > "$corpus/font_widths/cache"
printf '@help-library 1\n# comment\n\n@panel 1 Title\nText\n@@at\n\n@panel 65535 Last\r\nLine\r\n' \
  > "$corpus/help_library/library"
each=$(( seconds / ${#targets[@]} ))
[ "$each" -lt 10 ] && each=10
for target in "${targets[@]}"; do
  name=${target%%:*}
  mkdir -p "$corpus/$name"
  echo "fuzzing $name for $each s"
  "$build/tests/fuzz/tarvo_fuzz_$name" -max_total_time="$each" -max_len="${target##*:}" -print_final_stats=1 \
    -artifact_prefix="$build/" ${options[$name]:-} "$corpus/$name"
done
