#!/usr/bin/env bash
# Starts the standalone application against a JACK server of its own with the dummy driver, with
# JACK chosen in its audio settings as a user would, and waits for its JACK ports to appear; the
# application must still be running once they have. Runs under a virtual X server when there is no
# display. Exits 77 (skipped) when the JACK server cannot start here.
# Usage: standalone_jack.sh <standalone application>
set -uo pipefail
app="$1"

skip() { echo "SKIPPED: $*"; exit 77; }
if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || skip "no display and no Xvfb"
    exec bash "$(dirname "$0")/../support/own_screen.sh" 1280x1024x24 bash "$0" "$@"
fi
for tool in jackd jack_wait jack_lsp timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$app" ] || { echo "FAIL: no standalone application at $app"; exit 1; }

source "$(dirname "$0")/dummy_jack.sh"
make_work_folder vorn-standalone-jack
export HOME="$work/home"

# The audio settings the application keeps: JACK, on the server's system ports.
mkdir -p "$HOME/.config"
cat >"$HOME/.config/VORN TEMBRA.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
XML

start_dummy_jack vorn-standalone

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

# The application's JACK outputs appear once it has opened its device; a loaded machine may take
# many seconds to get there.
ports_open() {
    ports="$(jack_ports | grep '^VORN TEMBRA:' || true)"
    { echo "$ports" | grep -q ':out_1$' && echo "$ports" | grep -q ':out_2$'; } || ! running "$app_pid"
}
ports=""
wait_for 90 ports_open
if ! { echo "$ports" | grep -q ':out_1$' && echo "$ports" | grep -q ':out_2$'; }; then
    cat "$work/app.log"
    echo "FAIL: the application's JACK outputs did not appear; its ports: ${ports:-none}"
    exit 1
fi
sleep 1
running "$app_pid" || { cat "$work/app.log"; echo "FAIL: the application ended after opening JACK"; exit 1; }
echo "JACK ports of the application:" $ports
