#!/usr/bin/env bash
# The standalone application's share of one core, as process CPU time (every thread) over wall
# time, on a virtual screen of its own with JACK's dummy driver: first standing idle with its
# window open and the clock stopped, then playing a factory preset with the BOARD shown (the
# clock started with Space, as a user does; a recording of its output must hold sound). One line
# per figure: scene=<name> cpu=<percent>. Prints why and ends with 0 when it cannot run here.
# Usage: standalone_cpu.sh <bench build folder> [seconds per figure]
set -uo pipefail
build="$(cd "$1" && pwd)"
seconds="${2:-10}"
here="$(cd "$(dirname "$0")" && pwd)"
plugins="$here/../tests/plugins"
app="$build/VornTembra_artefacts/Release/Standalone/VORN TEMBRA"

skip() { echo "standalone_cpu: not measured: $*"; exit 0; }
fail() { echo "standalone_cpu: FAILED: $*"; exit 1; }

source "$plugins/windows.sh"
own_screen 1600x1200 "$0" "$@"
[ -x "$app" ] || skip "no standalone application at $app"
for tool in jackd jack_wait jack_lsp jack_rec xdotool import convert python3 getconf; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

source "$plugins/dummy_jack.sh"
make_work_folder vorn-standalone-cpu
export HOME="$work/home"
mkdir -p "$HOME/.config"
"$build/bench/bench_window" --standalone-settings "$HOME/.config/VORN TEMBRA.settings" || fail "the settings file could not be written"
start_dummy_jack vorn-standalone-cpu

VORN_WINDOW_CHECK=1 "$app" >"$work/app.log" 2>&1 &
pid=$!
pids+=($pid)

editor() { grep "^VORN FIT" "$work/app.log" | tail -n 1 | sed 's/.*  editor \([0-9-]* [0-9-]* [0-9]* [0-9]*\) .*/\1/'; }
ready() {
    running "$pid" || return 0
    # The window is set up (and given a new X window) after its first fit: "VORN WINDOW".
    jack_ports | grep -q '^VORN TEMBRA:out_1$' && grep -q "^VORN WINDOW" "$work/app.log" && [ -n "$(editor)" ] \
        && screen_shows_canvas "$work" "$(editor)"
}
wait_for 120 ready
running "$pid" || { cat "$work/app.log"; fail "the application ended"; }
ready || { cat "$work/app.log" "$work/check.log"; fail "the application did not open its window and its JACK ports"; }

# CPU seconds the process has used, every thread, and the wall clock, both in seconds.
cpu_seconds() { awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) / tick }' "/proc/$pid/stat"; }
now() { date +%s.%N; }

# Settles, then measures the process for the given seconds; prints the percentage of one core.
measure() {
    sleep 2
    local c0 w0 c1 w1
    c0="$(cpu_seconds)" w0="$(now)"
    sleep "$seconds"
    c1="$(cpu_seconds)" w1="$(now)"
    running "$pid" || { cat "$work/app.log"; fail "the application ended while measured"; }
    python3 -c "import sys; c0, w0, c1, w1 = map(float, sys.argv[1:]); print('%.1f' % (100.0 * (c1 - c0) / (w1 - w0)))" "$c0" "$w0" "$c1" "$w1"
}

echo "scene=standalone_idle cpu=$(measure)"

# Space starts the clock once the window has the keyboard focus.
window="$(xdotool search --all --pid "$pid" --name "VORN TEMBRA" | head -n 1)"
[ -n "$window" ] || fail "no window to give the focus to"
xdotool windowfocus "$window"
sleep 0.5
xdotool key --window "$window" space
sleep 1
timeout 30 jack_rec -f "$work/out.wav" -d 1 -b 32 "VORN TEMBRA:out_1" >/dev/null 2>&1 || fail "the output could not be recorded"
python3 - "$work/out.wav" <<'PY' || fail "the preset did not play after Space"
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
samples = struct.unpack("<%di" % (len(frames) // 4), frames)
sys.exit(0 if samples and max(abs(s) for s in samples) > 2 ** 31 * 1e-3 else 1)
PY
echo "scene=standalone_board_playing cpu=$(measure)"
