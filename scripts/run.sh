#!/usr/bin/env bash
# Starts the standalone application from the build folder.
set -euo pipefail
build_dir="${1:-build}"
app="$(find "$build_dir" -type f -name 'VORN TEMBRA' -perm -u+x -path '*Standalone*' 2>/dev/null | head -n 1)"
if [ -z "$app" ]; then
    echo "The standalone application was not found in $build_dir: the build did not make it." >&2
    exit 1
fi
exec "$app"
