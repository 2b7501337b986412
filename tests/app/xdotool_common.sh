# Sourced by the xdotool tests (after setting NAME): the run under a virtual X server, the game's
# window, clicks and keys as a player gives them. Clicks are at widgets' centres in an 800x480
# window, the smallest the game supports and the cheapest to draw under software rendering.

# xdo_enter DEMOLAB WORKDIR: re-runs the test inside xvfb-run, then sets demolab and work.
xdo_enter() {
    if [ "${1:-}" != "--inside" ]; then
        local bin dir
        bin="$(realpath "$1")"
        dir="$2"
        rm -rf "$dir"
        mkdir -p "$dir"
        exec xvfb-run -a -s "-screen 0 800x480x24" "$0" --inside "$bin" "$dir"
    fi
    demolab="$2"
    work="$3"
    cd "$work"
}

log() { echo "$NAME: $*"; }
fail() {
    log "FAIL: $*"
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
    exit 1
}

# xdo_window: waits for the window of the game started as $game (its errors in $work/err.txt), sets wid.
xdo_window() {
    wid=""
    for _ in $(seq 1 60); do
        wid="$(xdotool search --name '^Demolab$' 2>/dev/null | head -1 || true)"
        [ -n "$wid" ] && break
        kill -0 "$game" 2>/dev/null || fail "the game ended before its window opened: $(cat "$work/err.txt")"
        sleep 0.5
    done
    [ -n "$wid" ] || fail "no window"
    sleep 4  # its first screen: software rendering is slow to start
}

click() {  # x y what [seconds after]
    log "click $3 at $1,$2"
    xdotool mousemove --window "$wid" "$1" "$2"
    sleep 0.3
    xdotool click --window "$wid" 1
    sleep "${4:-3}"
}
key() {  # key [seconds after]
    log "key $1"
    xdotool key --window "$wid" "$1"
    sleep "${2:-3}"
}
typed() {  # text
    log "type \"$1\""
    xdotool type --window "$wid" --delay 120 "$1"
    sleep 1
}
