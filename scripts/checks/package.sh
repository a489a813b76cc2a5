#!/usr/bin/env bash
# Builds the Debian package from the release build and checks it: its files, its declared
# dependencies, its desktop entries and AppStream metainfo. As root it also installs the
# package for real, checks that both installed programs start, and removes it again.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${BUILD_DIR:-$top/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package.sh: $*" >&2
    exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(echo "$work"/*.deb)
[[ -f $deb ]] || fail "cpack made no .deb"
echo "package.sh: built $(basename "$deb")"

package=$(dpkg-deb -f "$deb" Package)
[[ $package == spellduel-dualpad ]] || fail "package name is '$package'"
[[ $(dpkg-deb -f "$deb" Version) == 1.0.0 ]] || fail "version is '$(dpkg-deb -f "$deb" Version)'"
for field in Maintainer Section Description; do
    [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "no $field field"
done

# Exactly the two programs and their desktop files: no tests, benchmarks or libraries.
expected_files="./usr/bin/dualpad
./usr/bin/spellduel
./usr/share/applications/example.twoprograms.dualpad.desktop
./usr/share/applications/example.twoprograms.spellduel.desktop
./usr/share/icons/hicolor/32x32/apps/example.twoprograms.dualpad.png
./usr/share/icons/hicolor/32x32/apps/example.twoprograms.spellduel.png
./usr/share/metainfo/example.twoprograms.dualpad.metainfo.xml
./usr/share/metainfo/example.twoprograms.spellduel.metainfo.xml"
diff -u <(echo "$expected_files") <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) ||
    fail "the package holds other files"

# Qt libraries found by dpkg-shlibdeps, plus what no library link shows.
depends=$(dpkg-deb -f "$deb" Depends)
echo "package.sh: Depends: $depends"
for needed in 'libc6 (' 'libstdc++6 (' 'libqt6core6 (' 'libqt6gui6 (' 'libqt6widgets6 (' \
    'fonts-ipafont-gothic | fonts-noto-cjk' 'qt6-translations-l10n'; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks '$needed'"
done
# Every dependency must be something Debian's archive offers, or apt-get cannot install it.
for name in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g'); do
    apt-cache show "$name" >/dev/null 2>&1 || fail "dependency '$name' is no known Debian package"
done

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree"/usr/share/applications/*.desktop || fail "desktop entries do not validate"
appstreamcli validate-tree --no-net "$tree" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "metainfo does not validate"; }
grep -q -E '^ +[WE]:' "$work/appstream.log" && { cat "$work/appstream.log"; fail "metainfo has warnings"; }
python3 - "$tree" <<'EOF'
import struct, sys, xml.etree.ElementTree as ElementTree
tree = sys.argv[1]
editor = ElementTree.parse(f"{tree}/usr/share/metainfo/example.twoprograms.dualpad.metainfo.xml")
assert editor.find("releases/release").get("version") == "1.0.0.0", "editor version"
assert editor.find("description/p").text == "結構まともです", "editor description"
for program in ("spellduel", "dualpad"):
    # Neither program reads a command line, so neither may be offered files to open.
    entry = open(f"{tree}/usr/share/applications/example.twoprograms.{program}.desktop").read()
    assert "\nMimeType=" not in entry, f"{program} desktop entry claims MIME types"
    exec_line = next(line for line in entry.splitlines() if line.startswith("Exec="))
    assert "%" not in exec_line, f"{program} desktop entry passes arguments"
    metainfo = ElementTree.parse(f"{tree}/usr/share/metainfo/example.twoprograms.{program}.metainfo.xml")
    assert metainfo.find("provides/mediatype") is None, f"{program} metainfo claims MIME types"
    png = open(f"{tree}/usr/share/icons/hicolor/32x32/apps/example.twoprograms.{program}.png", "rb").read()
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (32, 32), f"{program} icon"
EOF
echo "package.sh: contents, dependencies, desktop entries and metainfo are as expected"

if ((EUID != 0)); then
    echo "package.sh: not root, so the package is not installed for real"
    exit 0
fi

installed_before=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300)
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get could not install the package"; }
remove_package() {
    [[ $installed_before == "install ok installed" ]] ||
        DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove "$package" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap remove_package EXIT

# A program that is still running after two seconds has found its libraries, its platform
# plugin and its window definition; it is then stopped.
starts() {
    local program=$1 platform=$2
    env -u LOCPATH QT_QPA_PLATFORM="$platform" "/usr/bin/$program" >"$work/$program.log" 2>&1 &
    local pid=$!
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        cat "$work/$program.log"
        fail "installed $program did not keep running under $platform"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
platforms=(offscreen)
[[ -n ${DISPLAY:-} ]] && platforms+=(xcb)
for program in spellduel dualpad; do
    for platform in "${platforms[@]}"; do
        starts "$program" "$platform"
    done
done
echo "package.sh: installed with apt-get; both programs start under ${platforms[*]}"
