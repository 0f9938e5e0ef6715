#!/usr/bin/env bash
# Configures the project in a fresh folder with the typeface fetch switched off and checks that
# the build says so loudly, embeds DejaVu Sans Condensed Bold instead and that the code reading
# the embedded face builds and finds it.
set -euo pipefail
src="$1"
fallback=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $1"
    shift
    for f in "$@"; do cat "$f"; done
    exit 1
}

cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_FETCH_TYPEFACE=OFF \
    >"$work/configure.log" 2>&1 || fail "configure" "$work/configure.log"
grep -q "CMake Warning" "$work/configure.log" || fail "no warning" "$work/configure.log"
tr -s ' \n' '  ' <"$work/configure.log" | grep -q "Saira Condensed SemiBold is NOT embedded: VORN_FETCH_TYPEFACE is off" \
    || fail "the warning does not name the missing face and why" "$work/configure.log"

cmake --build "$work/build" --target vorn_resources -j2 >"$work/build.log" 2>&1 || fail "build" "$work/build.log"

include="$work/build/resources/include"
data="$work/build/resources/juce_binarydata_vorn_resources/JuceLibraryCode"
grep -q "kFaceIsFallback = true" "$include/resources/EmbeddedFace.h" || fail "not marked as the fallback"
grep -q '"DejaVu Sans"' "$include/resources/EmbeddedFace.h" || fail "wrong family"

cat >"$work/probe.cpp" <<'CPP'
#include "resources/EmbeddedFace.h"
#include <cstdio>
int main() { std::printf ("%zu %d\n", vorn::resources::faceSize(), (int) (unsigned char) vorn::resources::faceData()[0]); }
CPP
c++ -std=c++20 -I"$include" -I"$data" "$work/probe.cpp" "$(find "$work/build" -name 'libvorn_resources.a' | head -n1)" \
    -o "$work/probe" >"$work/probe.log" 2>&1 || fail "the face reader does not build" "$work/probe.log"
read -r size first < <("$work/probe")
[ "$size" -eq "$(stat -c %s "$fallback")" ] || fail "embedded $size bytes, not the fallback's"
[ "$first" -eq "$(od -An -tu1 -N1 "$fallback" | tr -d ' ')" ] || fail "embedded bytes are not the fallback's"
echo "fallback embedded: $size bytes"
