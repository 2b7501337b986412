#!/usr/bin/env bash
# xdotool_online.sh DEMOLAB WORKDIR: the online lobby in a window under a virtual X server, used as
# a player uses it: ONLINE on the level view, a nickname typed and kept with Enter, a room name
# typed, CREATE clicked; then Escape leaves the room and the game is asked to quit (SIGTERM, as a
# desktop session ends it; the lobby's BACK would disconnect and show an interstitial ad).
# The report must show the room made under the typed name, the new nickname taken, and no shot:
# none of the typed keys reached the game.
set -euo pipefail

NAME=xdotool_online
. "$(dirname "$0")/xdotool_common.sh"
xdo_enter "$@"

# The game's own loopback room server (DEMOLAB_SERVER unset): this test is alone on it.
"$demolab" --window 800x480 --prefs "$work/prefs.sqlite" --report "$work/report.json" \
    >"$work/out.txt" 2>"$work/err.txt" &
game=$!
xdo_window
click 490 304 "NON-PERSONALISED (the consent panel)" 2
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
