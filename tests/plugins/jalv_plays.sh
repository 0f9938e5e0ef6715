#!/usr/bin/env bash
# Runs the built LV2 plug-in in jalv under a JACK server of its own with the dummy driver, plays
# a looping MIDI sequence into it for a few seconds and records its main output: the recording must
# hold sound and nothing out of range. Exits 77 (skipped) when the JACK server or jalv cannot start here.
# Usage: jalv_plays.sh <folder holding the .lv2 bundle>
set -uo pipefail
bundle_parent="$1"
uri="urn:karvolab:vorn-tembra"

skip() { echo "SKIPPED: $*"; exit 77; }
[ -z "${VORN_JALV_SKIP:-}" ] || skip "$VORN_JALV_SKIP"
for tool in jackd jalv jack_wait jack_lsp jack_connect jack_midiseq jack_rec python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

source "$(dirname "$0")/dummy_jack.sh"
make_work_folder vorn-jalv
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$bundle_parent"
start_dummy_jack vorn-jalv

# jalv reads commands from its standard input: a pipe kept open holds it running.
mkfifo "$work/jalv.in"
jalv -x -n vorn "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3>"$work/jalv.in"

ports=""
for _ in $(seq 1 100); do
    ports="$(jack_lsp 2>/dev/null | grep '^vorn:' || true)"
    [ "$(echo "$ports" | grep -c '^vorn:audio_out')" -ge 2 ] && break
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$(echo "$ports" | grep -c '^vorn:audio_out')" -lt 2 ]; then
    cat "$work/jalv.log"
    echo "FAIL: jalv did not show the plug-in's audio outputs; ports: $ports"
    exit 1
fi
midi_in="$(jack_lsp -t 2>/dev/null | grep -B1 'midi' | grep '^vorn:' | head -n 1)"
if [ -z "$midi_in" ]; then
    jack_lsp -t
    echo "FAIL: the plug-in shows no MIDI input port in jalv"
    exit 1
fi

# Half a second loop: C3, E3 and G3 in turn.
jack_midiseq seq 24000 0 48 6000 8000 52 6000 16000 55 6000 >"$work/seq.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do jack_lsp 2>/dev/null | grep -q '^seq:out' && break; sleep 0.1; done
jack_connect seq:out "$midi_in" || { echo "FAIL: could not connect the sequencer to $midi_in"; exit 1; }

jack_rec -f "$work/out.wav" -d 3 -b 32 vorn:audio_out_1 vorn:audio_out_2 >"$work/rec.log" 2>&1
status=$?
if [ $status -ne 0 ] || [ ! -s "$work/out.wav" ]; then
    cat "$work/rec.log"
    echo "FAIL: recording the plug-in's output failed"
    exit 1
fi
kill -0 "$jalv_pid" 2>/dev/null || { cat "$work/jalv.log"; echo "FAIL: jalv ended while playing"; exit 1; }

python3 - "$work/out.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
    width = w.getsampwidth()
if width != 4 or len(frames) < 4:
    print("FAIL: unexpected recording (%d bytes per sample, %d bytes)" % (width, len(frames)))
    sys.exit(1)
# 32-bit integer PCM: a sample that was not finite arrives as one of the extremes.
samples = struct.unpack("<%di" % (len(frames) // 4), frames)
extreme = sum(1 for x in samples if x in (-2**31, 2**31 - 1))
peak = max(abs(x) for x in samples) / 2.0**31
print("recorded %d samples, peak %.4f, %d at the extremes" % (len(samples), peak, extreme))
if extreme or peak < 1e-3:
    print("FAIL: the host saw no sound, or samples out of range")
    sys.exit(1)
PY
