#!/usr/bin/env bash
# Opens the built LV2 plug-in's editor in jalv's GTK host under a dummy JACK server, on a virtual
# screen of its own: the host's window must hold the instrument's own editor (a window with the
# canvas's 1240 : 900 shape, at least 620 wide), a picture of the screen must show the canvas at
# the text-free places of tests/support/CanvasLandmarks.h, and the host must close it and end
# cleanly when asked to stop. Twice in a row, then two hosts at once, side by side. Every wait is
# bounded and waits for what it needs. Exits 77 (skipped) when the virtual screen, the JACK
# server or jalv cannot start here.
# Usage: jalv_editor.sh <folder holding the .lv2 bundle>
set -uo pipefail
bundle_parent="$(cd "$1" && pwd)"
uri="urn:karvolab:vorn-tembra"
here="$(cd "$(dirname "$0")" && pwd)"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

source "$here/windows.sh"
own_screen 2600x1100 "$0" "$@"
for tool in jackd jack_wait jalv.gtk3 xwininfo xdotool import convert python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

source "$here/dummy_jack.sh"
make_work_folder vorn-jalv-editor
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$bundle_parent"
start_dummy_jack vorn-jalv-editor

# Starts jalv as JACK client name.
start_jalv() {
    jalv.gtk3 -n "$1" "$uri" >"$work/$1.log" 2>&1 &
    eval "pid_$1=$!"
    pids+=($!)
}

# The host's window, titled after the plug-in.
window_of() { xdotool search --all --pid "$(pid_of "$1")" --name "VORN TEMBRA" 2>/dev/null | head -n 1; }

# The editor inside the host's window: the innermost window of the canvas's shape.
editor_of() {
    local top
    top="$(window_of "$1")"
    [ -n "$top" ] || return 0
    xwininfo -tree -id "$top" 2>/dev/null | sed -n 's/.*  \([0-9]*\)x\([0-9]*\)+-\{0,1\}[0-9]*+-\{0,1\}[0-9]*  +\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\3 \4 \1 \2/p' |
        awk '$3 >= 620 && $4 > 0 { r = $3 / $4; if (r > 1.37 && r < 1.385) area = $0 } END { if (area) print area }'
}
has_editor() { [ -n "$(editor_of "$1")" ] || ! running "$(pid_of "$1")"; }

# Opens jalv as name and waits for the editor's canvas in its window.
open_jalv() {
    local name="$1"
    start_jalv "$name"
    wait_for 60 has_editor "$name"
    if [ -z "$(editor_of "$name")" ]; then
        cat "$work/$name.log"
        xwininfo -root -tree
        fail "jalv ($name) shows no window of the editor's shape"
    fi
    await_canvas "$name"
}

# jalv closes its window and the plug-in's editor on SIGTERM and must end with status 0.
close_jalv() {
    kill -TERM "$(pid_of "$1")"
    await_end "$1"
}

# 1. One host, twice in a row.
for round in first second; do
    open_jalv "$round"
    close_jalv "$round"
done

# 2. Two hosts at once, their windows moved apart.
open_jalv left
open_jalv right
move_apart left right
await_canvas left right
close_jalv right
close_jalv left
