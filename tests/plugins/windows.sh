# Sourced by the script tests that open the instrument's windows and look at them.

# Runs the script again on a virtual screen of its own, of the given size, and ends with its
# status; skipped (77) when the screen cannot start. Returns to the sourcing script when it
# already runs on that screen.
# Usage: own_screen <width>x<height> "$0" "$@"
own_screen() {
    local screen="$1" log status
    shift
    [ -z "${VORN_OWN_SCREEN:-}" ] || return 0
    command -v xvfb-run >/dev/null || { echo "SKIPPED: xvfb-run is not installed"; exit 77; }
    log="$(mktemp /tmp/vorn-own-screen-XXXXXX)"
    VORN_OWN_SCREEN=1 xvfb-run -a -s "-screen 0 ${screen}x24" bash "$@" >"$log" 2>&1
    status=$?
    cat "$log"
    if grep -q "Xvfb failed to start" "$log"; then
        rm -f "$log"
        echo "SKIPPED: the virtual screen did not start"
        exit 77
    fi
    rm -f "$log"
    exit $status
}

# Waits up to seconds for the command to succeed, checking four times a second.
await() {
    local quarters=$(($1 * 4))
    shift
    until "$@"; do
        [ "$quarters" -gt 0 ] || return 1
        sleep 0.25
        quarters=$((quarters - 1))
    done
}

# True when a picture of the screen, taken now into folder/screen.png, shows the canvas in each
# editor area given as "x y width height"; what differs goes to folder/check.log.
# Usage: screen_shows_canvas <folder> <area>...
screen_shows_canvas() {
    local folder="$1"
    shift
    [ $# -gt 0 ] || return 1
    import -window root "$folder/screen.png" 2>/dev/null || return 1
    python3 "$(dirname "${BASH_SOURCE[0]}")/canvas_check.py" "$folder/screen.png" $* >"$folder/check.log" 2>&1
}
