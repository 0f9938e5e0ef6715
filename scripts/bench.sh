#!/usr/bin/env bash
# Runs every benchmark binary of the bench build.
set -euo pipefail
build_dir="${1:-build-bench}"
found=0
for b in "$build_dir"/bench/bench_*; do
    [ -x "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    "$b"
done
if [ "$found" -eq 0 ]; then
    echo "No benchmarks are built yet." >&2
fi
# The standalone application's share of a core, idle and playing, on a screen and a JACK server
# of its own; it says so and goes on when it cannot run here.
echo "== standalone_cpu"
bash "$(dirname "$0")/../bench/standalone_cpu.sh" "$build_dir" || echo "standalone_cpu ended with status $?"
