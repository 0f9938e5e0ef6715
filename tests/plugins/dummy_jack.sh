# Sourced by the script tests that need a JACK server: a working folder, processes stopped one by
# one in reverse order when the script ends, and a server of the script's own with the dummy
# driver. The sourcing script defines skip().
#
# Every wait here has a bound, and the bounds are generous: on a loaded machine a client may take
# many seconds to start or to close.

# Sets work to a fresh folder named after prefix; every process added to pids is stopped and the
# folder removed when the script exits.
make_work_folder() {
    work="$(mktemp -d "/tmp/$1-XXXXXX")"
    pids=()
    trap stop_all EXIT
}

# True while the process runs; a child that ended and was not waited for yet counts as ended.
running() {
    local state
    state="$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)"
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# Asks a process to end, waits up to seconds for it (default 20), kills it when it has not ended
# by then, and reaps it.
stop_process() {
    local pid="$1" tenths=$((${2:-20} * 10))
    kill "$pid" 2>/dev/null
    while running "$pid" && [ "$tenths" -gt 0 ]; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
    if running "$pid"; then
        echo "$(ps -o comm= -p "$pid") ($pid) did not end when asked: killed"
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}

# The clients go first, each one gone before the next is asked, and the server (started first)
# last, so that no client is still closing its connection when the server goes away. A client
# that ended without closing its connection (the standalone application ends at once on
# SIGTERM) is cleared by the server only at its next request, and a server asked to stop before
# that hangs: one request goes to it first.
stop_all() {
    local i
    for ((i=${#pids[@]}-1; i>=1; i--)); do stop_process "${pids[$i]}"; done
    if [ ${#pids[@]} -ge 1 ]; then
        jack_ports >/dev/null
        stop_process "${pids[0]}"
    fi
    pids=()
    rm -rf "$work"
}

# Waits up to seconds for the command to succeed, checking every tenth of a second.
wait_for() {
    local tenths=$(($1 * 10))
    shift
    until "$@"; do
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
        tenths=$((tenths - 1))
    done
}

# Starts jackd with the dummy driver under a server name of this run's own, so parallel runs and
# a user's server are left alone; skips the test when it does not come up. Clients get two
# seconds per cycle before the server drops them. Further arguments go to jackd: -S (the server
# runs synchronously, each cycle waiting for every client to finish) for a test that records,
# so that a client late on a loaded machine still gives every block where the server would
# otherwise go on without it.
start_dummy_jack() {
    export JACK_DEFAULT_SERVER="$1-$$"
    shift
    export JACK_NO_AUDIO_RESERVATION=1
    local attempt
    for attempt in 1 2; do
        jackd --no-realtime "$@" -t 2000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
        pids+=($!)
        if timeout 40 jack_wait -w -t 30 >/dev/null 2>&1; then
            return 0
        fi
        stop_process "${pids[-1]}"
        unset 'pids[-1]'
        # jackd leaves its entry in the shared server registry when it is stopped, and refuses to
        # start once the registry is full. With no JACK server running at all, every entry is
        # stale: the registry is removed and the server started once more.
        if [ "$attempt" -eq 1 ] && grep -q "Too many servers" "$work/jackd.log" && ! pgrep -x jackd >/dev/null; then
            find /dev/shm -maxdepth 1 -user "$(id -u)" \( -name 'jack-shm-registry' -o -name 'jack-[0-9]*' \) -delete 2>/dev/null
            continue
        fi
        break
    done
    cat "$work/jackd.log"
    skip "the JACK server with the dummy driver did not start"
}

# The JACK tools talk to the server: bounded, so a stuck server fails the test instead of hanging.
jack_ports() { timeout 20 jack_lsp "$@" 2>/dev/null; }
