#!/usr/bin/env bash
# Opens the built LV2 plug-in's editor in jalv's GTK host under a dummy JACK server: the host's
# window must hold the instrument's own editor (a window with the canvas's 1240 : 900 shape, at
# least 620 wide), and the host must close it and end cleanly when asked to stop. Exits 77
# (skipped) when there is no display, or the JACK server or jalv cannot start here.
# Usage: jalv_editor.sh <folder holding the .lv2 bundle>
set -uo pipefail
bundle_parent="$1"
uri="urn:karvolab:vorn-tembra"

skip() { echo "SKIPPED: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no X display"
for tool in jackd jack_wait jalv.gtk3 xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

source "$(dirname "$0")/dummy_jack.sh"
make_work_folder vorn-jalv-editor
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$bundle_parent"
start_dummy_jack vorn-jalv-editor

jalv.gtk3 -n vorn "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# The editor's window: any window whose shape is the canvas's.
editor=""
for _ in $(seq 1 100); do
    editor="$(xwininfo -root -tree 2>/dev/null | grep -oE ' [0-9]+x[0-9]+\+' | tr -d ' +' | sort -u |
              awk -Fx '$1 >= 620 && $2 > 0 { r = $1 / $2; if (r > 1.37 && r < 1.385) print }' | head -n 1)"
    [ -n "$editor" ] && break
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$editor" ]; then
    kill "$jalv_pid" 2>/dev/null
    wait "$jalv_pid" 2>/dev/null
    cat "$work/jalv.log"
    xwininfo -root -tree
    echo "FAIL: jalv shows no window of the editor's shape"
    exit 1
fi
echo "editor window $editor"

sleep 1
kill -0 "$jalv_pid" 2>/dev/null || { cat "$work/jalv.log"; echo "FAIL: jalv ended with the editor open"; exit 1; }
kill -TERM "$jalv_pid"
wait "$jalv_pid"
status=$?
if [ $status -ne 0 ]; then
    cat "$work/jalv.log"
    echo "FAIL: jalv ended with status $status after closing the editor"
    exit 1
fi
echo "closed"
