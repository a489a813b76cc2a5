# shellcheck shell=bash
# Sourced by the scripts that need an X server of their own (./test, both run-startup
# benchmarks, screenshots-scale2):
#   start_private_x_server [SCREEN]   SCREEN as Xvfb takes it, 1280x1024x24 unless given
# starts Xvfb on a free display number and exports DISPLAY for it; the programs on it see
# none of the desktop session the caller may be in. Ends the script with status 2 if the
# server does not start. The caller's EXIT trap runs stop_private_x_server.
# shellcheck disable=SC2120 # the screen is optional
start_private_x_server() {
    local screen=${1:-1280x1024x24} number_file number
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" 2>/dev/null &
    private_x_server_pid=$!
    for _ in $(seq 100); do
        [[ -s $number_file ]] || ! kill -0 "$private_x_server_pid" 2>/dev/null && break
        sleep 0.1
    done
    number=$(head -n1 "$number_file")
    rm -f "$number_file"
    if [[ -z $number ]]; then
        echo "$(basename "$0"): Xvfb did not start" >&2
        exit 2
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
}

stop_private_x_server() {
    [[ -z ${private_x_server_pid:-} ]] || kill "$private_x_server_pid" 2>/dev/null || true
}
