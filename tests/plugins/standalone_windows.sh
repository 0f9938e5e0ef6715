#!/usr/bin/env bash
# Opens the standalone application on a virtual screen of its own, waits until a picture of the
# screen shows its canvas at the text-free places of tests/support/CanvasLandmarks.h, and closes
# it with its title bar's close button, as a user does; the application must end by itself, with
# status 0. Twice in a row, then two applications at once, side by side. Every wait is bounded
# and waits for what it needs, never a fixed time. Exits 77 (skipped) when the virtual screen or
# the tools it needs are not there.
# Usage: standalone_windows.sh <standalone application>
set -uo pipefail
app="$1"
here="$(cd "$(dirname "$0")" && pwd)"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

# The screen holds two windows at the canvas's own size side by side.
source "$here/windows.sh"
own_screen 2600x1100 "$0" "$@"
for tool in xdotool import convert python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$app" ] || fail "no standalone application at $app"

# running, stop_process and wait_for; the applications, each stopped if it is still running at
# the end.
source "$here/dummy_jack.sh"
work="$(mktemp -d /tmp/vorn-standalone-windows-XXXXXX)"
pids=()
stop_apps() {
    local p
    for p in "${pids[@]}"; do stop_process "$p"; done
    rm -rf "$work"
}
trap stop_apps EXIT
export HOME="$work/home"
mkdir -p "$HOME"

# Starts an application as name.
start_app() {
    VORN_WINDOW_CHECK=1 "$app" >"$work/$1.log" 2>&1 &
    eval "pid_$1=$!"
    pids+=($!)
}

# The application's window, once it has one.
window_of() { xdotool search --all --pid "$(pid_of "$1")" --name "VORN TEMBRA" 2>/dev/null | head -n 1; }
# Setting the window up after its first fit gives it a new X window: the window counts once that
# is done ("VORN WINDOW").
has_window() { { grep -q "^VORN WINDOW" "$work/$1.log" && [ -n "$(window_of "$1")" ]; } || ! running "$(pid_of "$1")"; }

# Where the editor is on the screen, from the last diagnostic line.
editor_of() { grep "^VORN FIT" "$work/$1.log" | tail -n 1 | sed 's/.*  editor \([0-9-]* [0-9-]* [0-9]* [0-9]*\) .*/\1/'; }

# Opens name's window and waits for its canvas.
open_app() {
    local name="$1"
    start_app "$name"
    wait_for 60 has_window "$name"
    running "$(pid_of "$name")" || { cat "$work/$name.log"; fail "$name ended before it showed a window"; }
    [ -n "$(window_of "$name")" ] || fail "$name showed no window"
    await_canvas "$name"
}

# Clicks the close button of name's window: the framework's title bar, 26 high, lies right
# above the editor with its close button, 23 wide, ending 5 short of the editor's right edge.
# The application must end by itself, with status 0. On a loaded machine the virtual screen can
# lose a click (seen after the other window closed): a window still open 15 s after the click
# is clicked again, as a user would, at most three times.
app_ended() { ! running "$(pid_of "$1")"; }
close_app() {
    local try x y w h
    for try in 1 2 3; do
        read -r x y w h <<<"$(editor_of "$1")"
        xdotool mousemove $((x + w - 17)) $((y - 13)) click 1
        wait_for 15 app_ended "$1" && break
        echo "$1 still open 15 s after click $try on its close button"
    done
    await_end "$1"
}

# 1. One window, twice in a row.
for round in first second; do
    open_app "$round"
    close_app "$round"
done

# 2. Two at once, moved apart.
open_app left
open_app right
move_apart left right
await_canvas left right
close_app right
close_app left
