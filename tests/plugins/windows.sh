# Sourced by the script tests that open the instrument's windows and look at them, after
# dummy_jack.sh (running, wait_for). The sourcing script defines fail, window_of <name> (the
# program's top-level window) and editor_of <name> (its editor's area on the screen, "x y width
# height"), and starts each program as a name, its pid in pid_<name> and its output in
# $work/<name>.log.

# Runs the script again on a virtual screen of its own, of the given size, and ends with its
# status; skipped (77) when the screen cannot start. Returns to the sourcing script when it
# already runs on that screen.
# Usage: own_screen <width>x<height> "$0" "$@"
own_screen() {
    local screen="$1" log status
    shift
    [ -z "${VORN_OWN_SCREEN:-}" ] || return 0
    log="$(mktemp /tmp/vorn-own-screen-XXXXXX)"
    VORN_OWN_SCREEN=1 bash "$(dirname "${BASH_SOURCE[0]}")/../support/own_screen.sh" "${screen}x24" bash "$@" >"$log" 2>&1
    status=$?
    cat "$log"
    if grep -q "Xvfb failed to start" "$log"; then
        rm -f "$log"
        echo "SKIPPED: the virtual screen did not start"
        exit 77
    fi
    rm -f "$log"
    exit $status
}

# True when a picture of the screen, taken now into folder/screen.png, shows the canvas in each
# editor area given as "x y width height"; what differs goes to folder/check.log.
# Usage: screen_shows_canvas <folder> <area>...
screen_shows_canvas() {
    local folder="$1"
    shift
    [ $# -gt 0 ] || return 1
    import -window root "$folder/screen.png" 2>/dev/null || return 1
    python3 "$(dirname "${BASH_SOURCE[0]}")/canvas_check.py" "$folder/screen.png" $* >"$folder/check.log" 2>&1
}

pid_of() { eval "echo \$pid_$1"; }

# A picture of the screen shows the canvas in every named program's editor; true at once when
# one of them has ended (the caller says so).
shows_canvas() {
    local areas=() name
    for name in "$@"; do
        running "$(pid_of "$name")" || return 0
        areas+=("$(editor_of "$name")")
    done
    screen_shows_canvas "$work" "${areas[@]}"
}

# Waits until the screen shows the canvas of every named program, which must still run.
await_canvas() {
    wait_for 90 shows_canvas "$@"
    local name
    for name in "$@"; do
        running "$(pid_of "$name")" || { cat "$work/$name.log"; fail "$name ended with its window open"; }
    done
    shows_canvas "$@" || { cat "$work/check.log"; fail "the screen does not show the canvas of $*"; }
    echo "canvas shown: $* at $(for n in "$@"; do echo -n "[$(editor_of "$n")] "; done)"
}

# Waits for the named program to end by itself, with status 0.
await_end() {
    local name="$1" pid status
    pid="$(pid_of "$name")"
    ended() { ! running "$pid"; }
    wait_for 60 ended || { cat "$work/$name.log"; fail "$name did not end when its window was closed"; }
    wait "$pid"
    status=$?
    [ $status -eq 0 ] || { cat "$work/$name.log"; fail "$name ended with status $status after its window closed"; }
    echo "closed: $name"
}

# Moves the two named programs' windows apart, the first to the screen's left edge, the second
# beside it, and again while their editors do not lie apart: a program may still place its
# window itself once after it showed.
move_apart() {
    local left="$1" right="$2" try
    apart() {
        read -r lx ly lw lh <<<"$(editor_of "$left")"
        read -r rx ry rw rh <<<"$(editor_of "$right")"
        [ -n "${lw:-}" ] && [ -n "${rw:-}" ] && [ $((lx + lw)) -le "$rx" ]
    }
    for try in 1 2 3 4 5 6; do
        xdotool windowmove "$(window_of "$left")" 0 0
        xdotool windowmove "$(window_of "$right")" 1300 0
        wait_for 10 apart && return 0
    done
    fail "the two windows did not move apart: $left at $(editor_of "$left"), $right at $(editor_of "$right")"
}
