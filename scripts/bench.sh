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
