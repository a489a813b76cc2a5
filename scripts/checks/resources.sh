#!/usr/bin/env bash
# Compiles the Windows resource scripts of both programs with the cross resource compilers
# (32- and 64-bit) and checks that the compiled resources hold the icons and the editor's
# version record with the right numbers and Japanese texts, and the application manifest.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The expected facts of each program's resources are in scripts/checks/expected/.
# The cross compilers' own preprocessor comes with the cross C compiler, which the check does
# not need: the host's cpp does the same for these scripts.
compile_and_compare() {
    local target=$1 program=$2
    local res="$work/$program-$target.res"
    "$target-w64-mingw32-windres" --preprocessor=cpp -O res -i "$program/dist/$program.rc" -o "$res"
    if ! diff -u "scripts/checks/expected/$program-resources.txt" <(python3 scripts/checks/read_resources.py "$res" "$program/assets/$program.ico"); then
        echo "resources.sh: $program.rc compiled by $target-w64-mingw32-windres holds other values" >&2
        return 1
    fi
}

for target in i686 x86_64; do
    compile_and_compare "$target" dualpad
    compile_and_compare "$target" spellduel
done
echo "resources.sh: both resource scripts compile and hold the expected icons, version record and manifest"
