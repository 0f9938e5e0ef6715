#!/usr/bin/env bash
# Checks the built LV2 bundle's metadata: lv2_validate on its .ttl files against the installed LV2
# specifications, and lv2info on its URI. Exits 77 (skipped) when the tools are not installed.
#
# The .ttl files are written by JUCE's LV2 wrapper, and lv2_validate reports a few things in them
# that hosts read on purpose: control properties (toggled, enumeration) on the patch parameters,
# the doap maintainer and release of the plug-in, two UI extension names listed as the other kind,
# and the program presets' own state key. Those, by predicate and value, are allowed; any other
# finding fails.
# Usage: lv2_metadata.sh <.lv2 bundle folder>
set -uo pipefail
bundle="$1"
uri="urn:karvolab:vorn-tembra"

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in lv2_validate sord_validate lv2info; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$bundle/manifest.ttl" ] || { echo "FAIL: no LV2 bundle at $bundle"; exit 1; }

work="$(mktemp -d /tmp/vorn-lv2-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# lv2_validate passes its arguments on unquoted: the bundle goes to a path without spaces.
mkdir "$work/lv2"
cp -r "$bundle" "$work/lv2/bundle.lv2"

lv2_validate "$work"/lv2/bundle.lv2/*.ttl >"$work/validate.log" 2>&1
summary="$(grep -E '^Found [0-9]+ errors' "$work/validate.log")"
[ -n "$summary" ] || { cat "$work/validate.log"; echo "FAIL: lv2_validate gave no summary"; exit 1; }

# Each finding is an "error:" line and the lines of its triple: subject, predicate, object.
python3 - "$work/validate.log" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
allowed = [
    ("Subject not in domain <http://lv2plug.in/ns/lv2core#Port>", "http://lv2plug.in/ns/lv2core#portProperty",
     {"http://lv2plug.in/ns/lv2core#toggled", "http://lv2plug.in/ns/lv2core#enumeration"}),
    ("Subject not in domain <http://usefulinc.com/ns/doap#Project>", "http://usefulinc.com/ns/doap#maintainer", None),
    ("Subject not in domain <http://usefulinc.com/ns/doap#Project>", "http://usefulinc.com/ns/doap#release", None),
    ("Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>", "http://lv2plug.in/ns/lv2core#extensionData",
     {"http://lv2plug.in/ns/extensions/ui#noUserResize"}),
    ("Object not in range <http://lv2plug.in/ns/lv2core#Feature>", "http://lv2plug.in/ns/lv2core#optionalFeature",
     {"http://lv2plug.in/ns/ext/options#interface"}),
    ("Use of undefined property", "urn:karvolab:vorn-tembra:Program", None),
    ("Property <urn:karvolab:vorn-tembra:Program> has no label", "urn:karvolab:vorn-tembra:Program", None),
]
findings, i = [], 0
while i < len(lines):
    if lines[i].startswith("error:"):
        message = lines[i][len("error:"):].strip()
        triple = [l.strip() for l in lines[i + 1:i + 5] if l.strip() and not l.startswith("error:")][:3]
        findings.append((message, triple))
    i += 1
unexpected = []
for message, triple in findings:
    predicate = triple[1] if len(triple) > 1 else ""
    value = triple[2] if len(triple) > 2 else ""
    if not any(message == m and predicate == p and (v is None or value in v) for m, p, v in allowed):
        unexpected.append((message, triple))
print("lv2_validate: %d findings, %d of them beyond the wrapper's known ones" % (len(findings), len(unexpected)))
for message, triple in unexpected:
    print("  %s: %s" % (message, " ".join(triple)))
sys.exit(1 if unexpected else 0)
PY
[ $? -eq 0 ] || { echo "FAIL: lv2_validate found faults in the bundle's metadata"; exit 1; }

# The installed specifications stay on the path: they define the plug-in classes.
LV2_PATH="$work/lv2:/usr/lib/lv2" lv2info "$uri" >"$work/info.log" 2>&1 || { cat "$work/info.log"; echo "FAIL: lv2info did not find $uri"; exit 1; }
expect() { grep -qE "$1" "$work/info.log" || { cat "$work/info.log" | head -40; echo "FAIL: lv2info shows no $2"; exit 1; }; }
expect '^[[:space:]]+Name:[[:space:]]+VORN TEMBRA$' "name VORN TEMBRA"
expect '^[[:space:]]+Class:[[:space:]]+Instrument' "instrument class"
expect 'Symbol:[[:space:]]+audio_out_1$' "main output"
expect 'Symbol:[[:space:]]+in$' "event input (the MIDI it takes is checked in jalv)"
expect 'http://lv2plug.in/ns/ext/state#interface' "state interface"
echo "lv2_validate: $summary; lv2info: $uri found"
