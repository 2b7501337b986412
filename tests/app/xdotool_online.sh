#!/usr/bin/env bash
# xdotool_online.sh DEMOLAB WORKDIR: the online lobby in a window under a virtual X server, used as
# a player uses it: ONLINE on the level view, a nickname typed and kept with Enter, a room name
# typed, CREATE clicked; then Escape leaves the room and the game is asked to quit (SIGTERM, as a
# desktop session ends it; the lobby's BACK would disconnect and show an interstitial ad).
# The report must show the room made under the typed name, the new nickname taken, and no shot:
# none of the typed keys reached the game.
#
# Clicks are at the widgets' centres in an 800x480 window (the smallest the game supports).
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    demolab="$(realpath "$1")"
    work="$2"
    rm -rf "$work"
    mkdir -p "$work"
    exec xvfb-run -a -s "-screen 0 800x480x24" "$0" --inside "$demolab" "$work"
fi
demolab="$2"
work="$3"
cd "$work"

log() { echo "xdotool_online: $*"; }
fail() {
    log "FAIL: $*"
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
    exit 1
}
click() {  # x y what [seconds after]
    log "click $3 at $1,$2"
    xdotool mousemove --window "$wid" "$1" "$2"
    sleep 0.3
    xdotool click --window "$wid" 1
    sleep "${4:-2}"
}
key() {
    log "key $1"
    xdotool key --window "$wid" "$1"
    sleep "${2:-2}"
}
typed() {
    log "type \"$1\""
    xdotool type --window "$wid" --delay 120 "$1"
    sleep 1
}

# The game's own loopback room server (DEMOLAB_SERVER unset): this test is alone on it.
"$demolab" --window 800x480 --prefs "$work/prefs.sqlite" --report "$work/report.json" \
    >"$work/out.txt" 2>"$work/err.txt" &
game=$!
wid=""
for _ in $(seq 1 60); do
    wid="$(xdotool search --name '^Demolab$' 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window opened: $(cat "$work/err.txt")"
    sleep 0.5
done
[ -n "$wid" ] || fail "no window"
sleep 4
click 490 304 "NON-PERSONALISED (the consent panel)"
click 303 419 "ONLINE (level view)" 4
click 181 120 "the nickname field"
typed "Zoltan"
key Return
click 181 195 "the room name field"
typed "Friday Night"
click 108 241 "CREATE" 4
key Escape 3  # the room's LEAVE
kill -TERM "$game"

for _ in $(seq 1 40); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$game" 2>/dev/null && fail "the game did not quit"
wait "$game" || fail "the game exited with $?: $(tail -5 "$work/err.txt")"
game=""
[ -s "$work/report.json" ] || fail "no report"
grep -q 'room "Friday Night" created' "$work/err.txt" || fail "no room \"Friday Night\" was created: $(grep 'room server' "$work/err.txt" | tail -5)"

python3 - "$work/report.json" "$work/prefs.sqlite" <<'EOF'
import json, sqlite3, sys
r = json.load(open(sys.argv[1]))
online = r["online"]
print("online messages:", online["messages"])
print("shots:", json.dumps(r.get("shots", {})))
problems = []
if "Name changed" not in online["messages"]:
    problems.append("the typed nickname was not taken")
if "Creating..." not in online["messages"]:
    problems.append("CREATE did not create")
for gun, c in r.get("shots", {}).items():
    if c["fired"]:
        problems.append(f"typing fired {gun}")
db = sqlite3.connect(sys.argv[2])
stored = db.execute("SELECT value FROM prefs WHERE key='Nickname'").fetchone()
print("stored nickname:", stored)
if not stored or stored[0] != "Zoltan":
    problems.append(f"the nickname stored is {stored}, not Zoltan")
if online["screen"] != "lobby" or online["room"]:
    problems.append(f"Escape in the room did not leave it for the lobby: {online['screen']}, {online['room']!r}")
if problems:
    print("xdotool_online: FAIL:", "; ".join(problems))
    sys.exit(1)
print("xdotool_online: typed, created, nothing fired")
EOF
