#!/usr/bin/env bash
# Builds and runs every test with ctest; under a virtual X server when there is no display.
# Arguments after the build folder go to ctest (e.g. -L to pick suites by label).
set -euo pipefail
build_dir="${1:-build}"
jobs="$(nproc)"
cd "$build_dir"
run=(ctest --output-on-failure -j "$jobs" "${@:2}")
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1200x24" "${run[@]}"
else
    "${run[@]}"
fi
