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

# running and stop_process; the applications, each stopped if it is still running at the end.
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

# Starts an application as name: its pid in pid_<name>, its output (with the window
# diagnostics) in $work/<name>.out.
start_app() {
    VORN_WINDOW_CHECK=1 "$app" >"$work/$1.out" 2>&1 &
    eval "pid_$1=$!"
    pids+=($!)
}
pid_of() { eval "echo \$pid_$1"; }

# The application's window, once it has one.
window_of() { xdotool search --all --pid "$(pid_of "$1")" --name "VORN TEMBRA" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ] || ! running "$(pid_of "$1")"; }

# Where the editor is on the screen, "x y width height", from the last diagnostic line.
editor_of() { grep "^VORN FIT" "$work/$1.out" | tail -n 1 | sed 's/.*  editor \([0-9-]* [0-9-]* [0-9]* [0-9]*\) .*/\1/'; }

# A picture of the screen shows the canvas in every named application's editor; true at once
# when one of them has ended (the caller says so).
shows_canvas() {
    local areas=() name
    for name in "$@"; do
        running "$(pid_of "$name")" || return 0
        areas+=("$(editor_of "$name")")
    done
    screen_shows_canvas "$work" "${areas[@]}"
}

# Opens name's window and waits for its canvas.
open_app() {
    local name="$1"
    start_app "$name"
    await 60 has_window "$name"
    running "$(pid_of "$name")" || { cat "$work/$name.out"; fail "$name ended before it showed a window"; }
    [ -n "$(window_of "$name")" ] || fail "$name showed no window"
}

await_canvas() {
    await 90 shows_canvas "$@"
    local name
    for name in "$@"; do
        running "$(pid_of "$name")" || { cat "$work/$name.out"; fail "$name ended with its window open"; }
    done
    shows_canvas "$@" || { cat "$work/check.log"; cat "$work/$1.out"; fail "the screen does not show the canvas of $*"; }
    echo "canvas shown: $* at $(for n in "$@"; do echo -n "[$(editor_of "$n")] "; done)"
}

# Clicks the close button of name's window: the framework's title bar, 26 high, lies right
# above the editor with its close button, 23 wide, ending 5 short of the editor's right edge.
# The application must end by itself, with status 0.
close_app() {
    local name="$1" pid
    pid="$(pid_of "$name")"
    read -r x y w h <<<"$(editor_of "$name")"
    xdotool mousemove $((x + w - 17)) $((y - 13)) click 1
    ended() { ! running "$pid"; }
    await 60 ended || { cat "$work/$name.out"; fail "$name did not end after its close button was clicked"; }
    wait "$pid"
    local status=$?
    [ $status -eq 0 ] || { cat "$work/$name.out"; fail "$name ended with status $status after its window closed"; }
    echo "closed: $name"
}

# 1. One window, twice in a row.
for round in first second; do
    open_app "$round"
    await_canvas "$round"
    close_app "$round"
done

# 2. Two at once, moved apart.
open_app left
await_canvas left
open_app right
xdotool windowmove "$(window_of left)" 0 0
xdotool windowmove "$(window_of right)" 1300 0
apart() {
    read -r lx ly lw lh <<<"$(editor_of left)"
    read -r rx ry rw rh <<<"$(editor_of right)"
    [ -n "${lw:-}" ] && [ -n "${rw:-}" ] && [ $((lx + lw)) -le "$rx" ]
}
await 60 apart || fail "the two windows did not move apart: left at $(editor_of left), right at $(editor_of right)"
await_canvas left right
close_app right
close_app left
