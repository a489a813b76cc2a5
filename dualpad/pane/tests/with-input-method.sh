#!/bin/sh
# with-input-method.sh TEST [ARGUMENTS...]
# Runs TEST with a real Japanese input method, fcitx5 with mozc, on an X server of its own (Xvfb;
# the display in DISPLAY without it): a D-Bus session of its own, a home folder of its own,
# QT_IM_MODULE=fcitx. The converter refuses to run as root, so as root TEST runs as the user
# nobody. Exits 77 (skipped), saying why, where the input method cannot start. The input method
# leaves its mark on a server: the window tests that run after it on the same one type amiss.
set -eu
skip() {
    echo "skipped: $*"
    exit 77
}
command -v Xvfb >/dev/null || [ -n "${DISPLAY:-}" ] || skip "no X display"
command -v fcitx5 >/dev/null || skip "fcitx5 is not installed"
[ -x /usr/lib/mozc/mozc_server ] || skip "fcitx5-mozc is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
ls /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so \
    >/dev/null 2>&1 || skip "fcitx5-frontend-qt6 is not installed"

home=$(mktemp -d)
xvfb=
trap 'rm -rf "$home"; [ -z "$xvfb" ] || kill "$xvfb"' EXIT
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$home/display" ] && break
        sleep 0.1
    done
    [ -s "$home/display" ] || skip "Xvfb did not start"
    DISPLAY=":$(head -n1 "$home/display")"
    export DISPLAY
fi
mkdir -p "$home/.config/fcitx5" "$home/run"
chmod 700 "$home/run"
# mozc the only input method but the keyboard, on from the start.
cat >"$home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$home/.config/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
ShareInputState=All
CONFIG
test=$1
shift
cp "$test" "$home/test"
as_user=
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || skip "setpriv is not installed, and mozc refuses root"
    chown -R 65534:65534 "$home"
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups --"
fi
status=0
# shellcheck disable=SC2016 # expanded by the inner shell
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_IM_MODULE=fcitx \
    QT_QPA_PLATFORM=xcb $as_user dbus-run-session -- sh -c '
        fcitx5 --disable=wayland,waylandim,notificationitem,kimpanel >"$HOME/fcitx5.log" 2>&1 &
        fcitx=$!
        "$HOME/test" "$@"
        status=$?
        kill $fcitx 2>/dev/null
        wait $fcitx 2>/dev/null
        # The converter runs on as a server of its own: ended here, the one with this home.
        for pid in $(pgrep -f "^/usr/lib/mozc/mozc_server\$"); do
            if tr "\0" "\n" <"/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$HOME"; then
                kill "$pid"
            fi
        done
        [ $status = 0 ] || cat "$HOME/fcitx5.log"
        exit $status' with-input-method "$@" || status=$?
exit $status
