#!/usr/bin/env bash
# Makes the README's pictures from the built standalone application on a virtual screen of its
# own: the BOARD and the SEQUENCE view with a factory preset loaded and playing, and one dock open
# over the BOARD. Writes doc/images/board.png, doc/images/sequence.png and doc/images/dock.png.
# Usage: scripts/screenshots.sh [--dock random|reset|history|vaiven|wxyz] [--preset-steps n] [build folder]
#   --dock          the dock to show (default history)
#   --preset-steps  how many times ">" steps from INIT through the factory presets (default 2)
# Needs Xvfb, xdotool and ImageMagick (import, convert).
set -euo pipefail
cd "$(dirname "$0")/.."

dock=history
steps=2
build_dir=build
while [ $# -gt 0 ]; do
    case "$1" in
        --dock) dock="$2"; shift 2 ;;
        --preset-steps) steps="$2"; shift 2 ;;
        -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
        *) build_dir="$1"; shift ;;
    esac
done

for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is not installed" >&2; exit 1; }
done
app="$(find "$build_dir" -type f -name 'VORN TEMBRA' -perm -u+x -path '*Standalone*' 2>/dev/null | head -n 1)"
[ -n "$app" ] || { echo "screenshots: no standalone application in $build_dir: build it first (make)" >&2; exit 1; }

# The dock keys' places on the 1240 x 900 canvas: the icon keys from x 1008, 26 apart, and
# VAIVÉN in the top bar's chain.
case "$dock" in
    random) dock_key="1021 29" ;;
    history) dock_key="1099 29" ;;
    reset) dock_key="1125 29" ;;
    wxyz) dock_key="1151 29" ;;
    vaiven) dock_key="680 29" ;;
    *) echo "screenshots: no dock named $dock (random, reset, history, vaiven, wxyz)" >&2; exit 1 ;;
esac

work="$(mktemp -d /tmp/vorn-screenshots-XXXXXX)"
pids=()
cleanup() {
    local i
    for ((i=${#pids[@]}-1; i>=0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A screen of its own, at a size where the canvas is drawn at its own size.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# A fresh home: the factory state, the default skin and size.
mkdir -p "$work/home"
HOME="$work/home" VORN_WINDOW_CHECK=1 "$app" >"$work/app.log" 2>&1 &
pids+=($!)
app_pid=$!
for _ in $(seq 1 1200); do
    grep -q "^VORN FIT" "$work/app.log" && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
fit="$(grep "^VORN FIT" "$work/app.log" | tail -n 1 || true)"
[ -n "$fit" ] || { cat "$work/app.log" >&2; echo "screenshots: the window did not show" >&2; exit 1; }
read -r ex ey ew eh <<<"$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) \([0-9]*\) \([0-9]*\).*/\1 \2 \3 \4/')"
[ "$ew" = 1240 ] || echo "screenshots: the canvas is drawn at $ew pixels wide, not 1240" >&2

# shot: the canvas as it is on the screen now.
shot() { import -window root -crop "${ew}x${eh}+${ex}+${ey}" +repage "$1"; }
# settle: waits until two pictures of the canvas taken apart are alike, within 10 s, so what a
# click opened has been painted (the clock is stopped while the pictures are taken).
settle() {
    local i
    shot "$work/a.png"
    for i in $(seq 1 40); do
        sleep 0.25
        shot "$work/b.png"
        if [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" = 0 ]; then return; fi
        mv "$work/b.png" "$work/a.png"
    done
}
at() { xdotool mousemove $((ex + $1)) $((ey + $2)); }
click() { at "$1" "$2"; xdotool click "${3:-1}"; }
# The pointer rests on the status line, where no key lights under it.
rest() { at 600 56; }

# The editor takes the keyboard; ">" steps through the factory presets.
click 600 56
for _ in $(seq 1 "$steps"); do click 491 29; done
# A few bars of the clock, so the lamps and the desk screen show a playing board; stopped again
# so every picture is still.
rest
xdotool key space
sleep 2
xdotool key space
settle

mkdir -p doc/images
shot doc/images/board.png

xdotool key Tab
settle
shot doc/images/sequence.png
xdotool key Tab

# shellcheck disable=SC2086
click $dock_key
rest
settle
shot doc/images/dock.png

echo "screenshots: doc/images/board.png doc/images/sequence.png doc/images/dock.png ($dock)"
