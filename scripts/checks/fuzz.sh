#!/usr/bin/env bash
# Fuzzes the editor text file's reader and writer for about a minute (FUZZ_SECONDS), built with
# clang and libFuzzer in its own build folder; fails on any crash or failed check.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$top/build/fuzz
seconds=${FUZZ_SECONDS:-60}

mkdir -p "$dir"
cmake -S "$top/dualpad/fuzz" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" --parallel "$(nproc)" >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
"$dir/fuzz_textfile" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$dir/" "$corpus" "$top/dualpad/fuzz/seeds" 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
