#!/usr/bin/env bash
# xdotool_clicks.sh DEMOLAB WORKDIR: the game in a window under a virtual X server, clicked by
# xdotool as a player would: SANDBOX ticked, START in the sandbox, RESUME on the pause menu, START in the campaign's
# shot picker, then QUIT. No click may fire: the report's `shots` must stay empty. A second run
# captures the mouse (C) and turns far past the window's edge: the view keeps turning.
#
# The clicks: the level view's START, the pause menu's buttons, the sandbox toggle, the picker's
# first "+" and its START.
set -euo pipefail

NAME=xdotool_clicks
. "$(dirname "$0")/xdotool_common.sh"
xdo_enter "$@"

start_game() {  # report file
    rm -f "$work/prefs.sqlite"
    "$demolab" --window 800x480 --prefs "$work/prefs.sqlite" --report "$1" \
        >"$work/out.txt" 2>"$work/err.txt" &
    game=$!
    xdo_window
    # A fresh store is a first launch: the ad consent panel comes first.
    click 490 304 "NON-PERSONALISED (the consent panel)" 2
}
wait_game() {  # report file
    for attempt in 1 2 3; do
        for _ in $(seq 1 30); do
            kill -0 "$game" 2>/dev/null || break 2
            sleep 0.5
        done
        # A loaded machine draws slowly: the pause menu may not have been up for QUIT yet.
        log "not quit yet (attempt $attempt): QUIT again"
        click 400 382 "QUIT" 0
    done
    if kill -0 "$game" 2>/dev/null; then
        fail "the game did not quit"
    fi
    wait "$game" || fail "the game exited with $?: $(cat "$work/err.txt")"
    game=""
    [ -s "$1" ] || fail "no report"
}

start_game "$work/report.json"
click 703 447 "SANDBOX (on: a new player starts in the campaign)"
click 400 449 "START (sandbox)" 4
key Escape
click 400 227 "RESUME"
key Escape
click 400 330 "LEVELS"
click 703 447 "SANDBOX (off: the campaign)"
click 400 449 "START (campaign)" 4
click 574 148 "+ (one shot of the first gun)"
click 581 424 "START (shot picker)" 4
key Escape
click 400 382 "QUIT" 0

wait_game "$work/report.json"

python3 - "$work/report.json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
shots = r.get("shots", {})
print("shots:", json.dumps(shots))
print("campaign:", json.dumps({k: r["campaign"][k] for k in ("screen", "sandbox", "playing")}))
print("paused:", r["game"]["paused"])
bought = {g: w["shots_left"] for g, w in r["weapons"].items() if isinstance(w, dict) and w.get("shots_left")}
print("shots bought:", bought)
problems = []
for gun, c in shots.items():
    if c["fired"] or c["refused"]:
        problems.append(f"{gun}: {c}")
# The clicks landed: the campaign is being played with the one bought shot, paused for QUIT.
if r["campaign"]["screen"] != "playing" or r["campaign"]["sandbox"] or not r["campaign"]["playing"]:
    problems.append("the clicks did not reach the campaign's play")
if sum(bought.values()) != 1:
    problems.append(f"expected one bought shot, found {bought}")
if r["ads"]["npa"] != 1 or r["ads"]["consent_panel"]:
    problems.append(f"the consent click did not land: {r['ads']}")
if problems:
    print("xdotool_clicks: FAIL:", "; ".join(problems))
    sys.exit(1)
print("xdotool_clicks: no click fired")
EOF

# Captured, the mouse turns the view by its motion, never stopped by the window's edge: 3000
# pixels to the right from the middle of an 800-pixel window.
start_game "$work/capture.json"
click 703 447 "SANDBOX (on: a new player starts in the campaign)"
click 400 449 "START (sandbox)" 4
xdotool mousemove --window "$wid" 400 240
sleep 0.5
key c
for _ in $(seq 1 20); do
    xdotool mousemove_relative -- 150 0
    sleep 0.15
done
sleep 1.5
key Escape
click 400 382 "QUIT" 0
wait_game "$work/capture.json"
python3 - "$work/capture.json" <<'EOF'
import json, sys
turned = json.load(open(sys.argv[1]))["player"]["yaw"]
print("yaw after 3000 captured pixels:", turned)
# 0.225 degrees a pixel at sensitivity 1 gives 675; an edge would stop it near 90.
if turned < 500:
    print("xdotool_clicks: FAIL: the captured mouse stopped turning")
    sys.exit(1)
print("xdotool_clicks: the captured mouse turned past the edge")
EOF
