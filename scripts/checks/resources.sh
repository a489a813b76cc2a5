#!/usr/bin/env bash
# Compiles the Windows resource scripts of both programs with the cross resource compilers
# (32- and 64-bit) and checks that the compiled resources hold the icons and the editor's
# version record with the right numbers and Japanese texts.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_dualpad="resource ICON 1 language 0x0411 image of dualpad/assets/dualpad.ico
resource GROUP_ICON MAINICON language 0x0411 with 1 image(s)
resource VERSION 1 language 0x0411
version key VS_VERSION_INFO
fixed FileVersion 1.0.0.0
fixed ProductVersion 1.0.0.0
fixed FileFlags 0x0 FileOS 0x4 FileType 0x1 FileSubtype 0x0
string 041103A4 FileDescription 結構まともです
string 041103A4 FileVersion 1.0.0.0
string 041103A4 OriginalFilename dualpad.exe
string 041103A4 ProductName ミルフェア
string 041103A4 ProductVersion 1.0.0.0
var Translation 0x0411 932"

expected_spellduel="resource ICON 1 language 0x0409 image of spellduel/assets/spellduel.ico
resource GROUP_ICON MAINICON language 0x0409 with 1 image(s)"

# The cross compilers' own preprocessor comes with the cross C compiler, which the check does
# not need: the host's cpp does the same for these scripts.
compile_and_compare() {
    local target=$1 program=$2 expected=$3
    local res="$work/$program-$target.res"
    "$target-w64-mingw32-windres" --preprocessor=cpp -O res -i "$program/dist/$program.rc" -o "$res"
    if ! diff -u <(echo "$expected") <(python3 scripts/checks/read_resources.py "$res" "$program/assets/$program.ico"); then
        echo "resources.sh: $program.rc compiled by $target-w64-mingw32-windres holds other values" >&2
        return 1
    fi
}

for target in i686 x86_64; do
    compile_and_compare "$target" dualpad "$expected_dualpad"
    compile_and_compare "$target" spellduel "$expected_spellduel"
done
echo "resources.sh: both resource scripts compile and hold the expected icons and version record"
