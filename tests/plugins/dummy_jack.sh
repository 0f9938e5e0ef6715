# Sourced by the script tests that need a JACK server: a working folder, processes stopped in
# reverse order when the script ends, and a server of the script's own with the dummy driver.
# The sourcing script defines skip().

# Sets work to a fresh folder named after prefix; every process added to pids is stopped and the
# folder removed when the script exits.
make_work_folder() {
    work="$(mktemp -d "/tmp/$1-XXXXXX")"
    pids=()
    trap stop_all EXIT
}

stop_all() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}

# Starts jackd with the dummy driver under a server name of this run's own, so parallel runs and
# a user's server are left alone; skips the test when it does not come up.
start_dummy_jack() {
    export JACK_DEFAULT_SERVER="$1-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    local attempt
    for attempt in 1 2; do
        jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
        pids+=($!)
        if jack_wait -w -t 10 >/dev/null 2>&1; then
            return 0
        fi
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
