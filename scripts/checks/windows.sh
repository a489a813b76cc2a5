#!/usr/bin/env bash
# The Windows programs: builds Qt for Windows (cached) and both programs with it, runs their
# tests under wine, then starts each program from the zip on the X server in DISPLAY, waits for
# its window with its caption, closes it and expects a clean exit, and reads the icons, the
# version record, the manifest and the subsystem back from the built executables.
#   scripts/checks/windows.sh [i686|x86_64]
# ./test checks the 32-bit zip; the 64-bit one is checked by hand, as its Qt takes another 34
# processor-minutes to build the first time.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-i686}
case $arch in
i686) ;;
x86_64) "$top/scripts/ensure-packages" wine64 ;;
*) echo "usage: scripts/checks/windows.sh [i686|x86_64]" >&2; exit 2 ;;
esac
build=$top/build/windows-$arch

zip=$("$top/scripts/windows/package" "$arch")
"$top/scripts/windows/wine-run" --arch "$arch" --boot
echo "windows.sh: tests under wine"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d)

# Starts one program of the unpacked folder under wine, with none of the build's DLL folders.
start_and_close() {
    local program=$1 caption=$2 window status=0
    "$top/scripts/windows/wine-run" --arch "$arch" "$folder/$program" &
    local wine=$!
    if ! window=$("$top/scripts/windows/x11-window" wait "$caption" 120); then
        kill "$wine"
        wait "$wine" || true
        echo "windows.sh: $program showed no window titled $caption" >&2
        return 1
    fi
    # Under wine a close sent just as the window maps is now and then lost (seen once in a few
    # runs, with the window left open): ask again while the program runs and its window is there.
    for _ in $(seq 10); do
        "$top/scripts/windows/x11-window" close "$window"
        for _ in $(seq 30); do
            kill -0 "$wine" 2>/dev/null || break 2
            sleep 0.1
        done
        window=$("$top/scripts/windows/x11-window" wait "$caption" 5) || break
    done
    if kill -0 "$wine" 2>/dev/null; then
        sleep 5
        if kill -0 "$wine" 2>/dev/null; then
            kill "$wine"
            wait "$wine" || true
            echo "windows.sh: $program did not end when its window was closed" >&2
            return 1
        fi
    fi
    wait "$wine" || status=$?
    if ((status != 0)); then
        echo "windows.sh: $program ended with status $status after its window was closed" >&2
        return 1
    fi
    echo "windows.sh: $program from the zip showed $caption and ended cleanly"
}
if [[ -z ${DISPLAY:-} ]]; then
    echo "windows.sh: no X display, so the programs of the zip were not started" >&2
    exit 1
fi
start_and_close spellduel.exe ソルベリカ
start_and_close dualpad.exe ミルフェア

# The resources as the programs carry them (icons, dualpad's version record, the manifest) and
# their subsystem, read back from the executables of the zip.
cd "$top"
for program in spellduel dualpad; do
    if ! diff -u "scripts/checks/expected/$program-resources.txt" \
        <(python3 scripts/checks/read_resources.py "$folder/$program.exe" "$program/assets/$program.ico"); then
        echo "windows.sh: $program.exe holds other resources" >&2
        exit 1
    fi
    subsystem=$(python3 scripts/checks/read_subsystem.py "$folder/$program.exe")
    if [[ $subsystem != "2 GUI" ]]; then
        echo "windows.sh: $program.exe is built for the subsystem $subsystem, not as a GUI program" >&2
        exit 1
    fi
done
echo "windows.sh: both programs are GUI programs and carry their icons and manifest, and dualpad.exe its version record"
