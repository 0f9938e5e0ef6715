#!/usr/bin/env bash
# Runs a command on a virtual X screen of its own and ends with the command's status. The server
# picks a free display number itself and says it (-displayfd), so screens started at the same
# time never race for one, as xvfb-run -a's lock-file search can. With --atoms it first asks for
# the window manager's atoms JUCE takes for granted (it reads them once, as it opens the display;
# a bare server has none until a client asks, and -noreset keeps them for the next client).
# Says "Xvfb failed to start" and ends with 77 (ctest's skip) when the screen cannot start here;
# callers that read the output skip on those words.
# Usage: own_screen.sh [--atoms] <width>x<height>x<depth> <command> [arguments...]
set -u
atoms=0
if [ "${1:-}" = "--atoms" ]; then
    atoms=1
    shift
fi
screen="$1"
shift

command -v Xvfb >/dev/null || { echo "Xvfb failed to start: Xvfb is not installed"; exit 77; }
folder="$(mktemp -d /tmp/vorn-screen-XXXXXX)" || exit 4
# The server's output goes to its log, so it never holds the caller's pipe open.
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$folder/number" >"$folder/log" 2>&1 &
server=$!
command_pid=
finish() {
    [ -z "$command_pid" ] || kill "$command_pid" 2>/dev/null
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$folder"
}
# Stopped from outside (a test's time limit), the server and the command go too.
trap 'finish; exit 143' TERM HUP INT
for _ in $(seq 1 1200); do
    [ -s "$folder/number" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$folder/number" ]; then
    echo "Xvfb failed to start"
    cat "$folder/log"
    finish
    exit 77
fi
export DISPLAY=":$(tr -d '[:space:]' <"$folder/number")"

if [ "$atoms" = 1 ]; then
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
        _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE; do
        xprop -root -f VORN_TEST_ATOM 32a -set VORN_TEST_ATOM "$atom" || { finish; exit 3; }
    done
fi

"$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
finish
exit $status
