#!/usr/bin/env bash
# Runs the built LV2 plug-in in jalv under a JACK server of its own with the dummy driver, twice:
# first plays a looping MIDI sequence into it and records its main output, which must hold sound
# and nothing out of range; then loads a factory preset, rolls JACK's transport and records
# again, without MIDI: the preset's pattern must play, its onsets on the song's steps. Exits 77
# (skipped) when the JACK server or jalv cannot start here.
# Usage: jalv_plays.sh <folder holding the .lv2 bundle>
set -uo pipefail
bundle_parent="$1"
uri="urn:karvolab:vorn-tembra"
# A factory preset whose pattern is straight: every onset on a sixteenth note, 6000 frames apart
# at JACK's 120 BPM and 48000 Hz.
preset="GRAVE DE MINA"
step_frames=6000

skip() { echo "SKIPPED: $*"; exit 77; }
[ -z "${VORN_JALV_SKIP:-}" ] || skip "$VORN_JALV_SKIP"
for tool in jackd jalv jack_wait jack_lsp jack_connect jack_midiseq jack_rec jack_transport python3 timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
manifest="$(ls "$bundle_parent"/*.lv2/manifest.ttl 2>/dev/null | head -n 1)"
[ -n "$manifest" ] || { echo "FAIL: no LV2 bundle in $bundle_parent"; exit 1; }

source "$(dirname "$0")/dummy_jack.sh"
make_work_folder vorn-jalv
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$bundle_parent"
start_dummy_jack vorn-jalv -S

# Starts jalv as JACK client name with the further arguments; jalv reads commands from its
# standard input, and the pipe held open on file descriptor fd keeps it running.
start_jalv() {
    local name="$1" fd="$2"
    shift 2
    mkfifo "$work/$name.in"
    jalv -x -n "$name" "$@" <"$work/$name.in" >"$work/$name.log" 2>&1 &
    jalv_pid=$!
    pids+=($jalv_pid)
    eval "exec $fd>\"\$work/\$name.in\""
    outputs_of() { [ "$(jack_ports | grep -c "^$name:audio_out")" -ge 2 ] || ! running "$jalv_pid"; }
    wait_for 60 outputs_of
    if [ "$(jack_ports | grep -c "^$name:audio_out")" -lt 2 ]; then
        cat "$work/$name.log"
        echo "FAIL: jalv did not show the plug-in's audio outputs; ports: $(jack_ports | grep "^$name:")"
        exit 1
    fi
}

# Records seconds of the client's main output into file. jack_rec writes the file from a ring
# buffer that its disk thread empties; on a loaded machine that thread may fall seconds behind,
# and a full buffer drops whole blocks from the recording: the buffer holds the whole recording.
record() {
    local name="$1" file="$2" seconds="$3"
    if ! timeout $((seconds + 30)) jack_rec -f "$file" -d "$seconds" -b 32 -B $((seconds * 48000 * 2 + 65536)) \
            "$name:audio_out_1" "$name:audio_out_2" >"$work/rec.log" 2>&1 || [ ! -s "$file" ] || grep -qi overrun "$work/rec.log"; then
        cat "$work/rec.log"
        echo "FAIL: recording the plug-in's output failed"
        exit 1
    fi
    running "$jalv_pid" || { cat "$work/$name.log"; echo "FAIL: jalv ended while playing"; exit 1; }
}

# The recording as floats of its left channel; fails on samples that were not finite.
read_wav='
import struct, sys, wave
def left(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        width, channels = w.getsampwidth(), w.getnchannels()
    if width != 4 or len(frames) < 4:
        print("FAIL: unexpected recording (%d bytes per sample, %d bytes)" % (width, len(frames)))
        sys.exit(1)
    # 32-bit integer PCM: a sample that was not finite arrives as one of the extremes.
    samples = struct.unpack("<%di" % (len(frames) // 4), frames)
    extreme = sum(1 for x in samples if x in (-2**31, 2**31 - 1))
    if extreme:
        print("FAIL: %d samples out of range" % extreme)
        sys.exit(1)
    return [samples[i] / 2.0**31 for i in range(0, len(samples), channels)]
'

# 1. Notes: a half-second loop of C3, E3 and G3 in turn into the INIT program.
start_jalv vorn 3 "$uri"
midi_in="$(jack_ports -t | grep -B1 'midi' | grep '^vorn:' | head -n 1)"
if [ -z "$midi_in" ]; then
    jack_ports -t
    echo "FAIL: the plug-in shows no MIDI input port in jalv"
    exit 1
fi
jack_midiseq seq 24000 0 48 6000 8000 52 6000 16000 55 6000 >"$work/seq.log" 2>&1 &
seq_pid=$!
pids+=($seq_pid)
wait_for 20 eval 'jack_ports | grep -q "^seq:out"'
timeout 20 jack_connect seq:out "$midi_in" || { echo "FAIL: could not connect the sequencer to $midi_in"; exit 1; }
record vorn "$work/notes.wav" 3
python3 - "$work/notes.wav" <<PY || exit 1
$read_wav
x = left(sys.argv[1])
peak = max(abs(v) for v in x)
print("notes: recorded %d frames, peak %.4f" % (len(x), peak))
if peak < 1e-3:
    print("FAIL: the host saw no sound")
    sys.exit(1)
PY

# The note client and the sequencer are done: closed, each waited for, before the next client.
exec 3>&-
stop_process "$seq_pid"
stop_process "$jalv_pid"
pids=("${pids[0]}")

# 2. The pattern: the factory preset as a saved state, JACK's transport rolling at 120 BPM.
program="$(grep -A2 "rdfs:label \"$preset\"" "$manifest" | grep -o 'Program> "[0-9]*"' | grep -o '[0-9][0-9]*')"
[ -n "$program" ] || { echo "FAIL: the bundle lists no preset $preset"; exit 1; }
cat >"$work/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .
<> a pset:Preset ;
    lv2:appliesTo <$uri> ;
    state:state [ <$uri:Program> "$program"^^xsd:int ] .
TTL
start_jalv vornpattern 3 -l "$work/state.ttl"

mkfifo "$work/transport.in"
jack_transport <"$work/transport.in" >"$work/transport.log" 2>&1 &
pids+=($!)
exec 4>"$work/transport.in"
printf 'master\ntempo 120\nlocate 0\nplay\n' >&4
# The recording begins once the song rolls, after its first strike.
sleep 0.5
record vornpattern "$work/pattern.wav" 3
printf 'stop\n' >&4
exec 4>&- 3>&-

python3 - "$work/pattern.wav" "$step_frames" <<PY || exit 1
$read_wav
x = left(sys.argv[1])
step = int(sys.argv[2])
# Where a strike starts: the signal's bend (its second difference) leaps far above its largest
# bend over the samples just before.
look, apart, leap, least = 64, 240, 8.0, 1e-4
bend = [0.0, 0.0] + [abs(x[i] - 2 * x[i - 1] + x[i - 2]) for i in range(2, len(x))]
onsets = []
for i in range(look, len(x)):
    if bend[i] > least and bend[i] > leap * max(bend[i - look:i]) and (not onsets or i - onsets[-1] > apart):
        onsets.append(i)
# The recording starts at some frame of the song: the onsets lie on one place within the step,
# whatever that place is, within a sample; a voice whose attack bends late is found up to 150
# samples after it.
late = 150
def after(t, place):
    return (t - place + 1) % step
places = [t % step for t in onsets]
best = max(places, key=lambda p: sum(after(t, p) <= 2 for t in onsets)) if places else 0
on_steps = sum(after(t, best) <= 2 for t in onsets)
off_steps = [t for t in onsets if after(t, best) > late + 1]
print("pattern: %d frames, %d onsets, %d on the steps at %d within the step, %d off them: %s"
      % (len(x), len(onsets), on_steps, best, len(off_steps), onsets))
if on_steps < 6 or off_steps:
    print("FAIL: the pattern did not play on the song's steps")
    sys.exit(1)
PY
