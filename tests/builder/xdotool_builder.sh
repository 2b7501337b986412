#!/usr/bin/env bash
# xdotool_builder.sh DEMOLAB WORKDIR: the builder in a real window under a virtual X server, driven
# by xdotool as a player would, in an 800x480 window: BUILDER on the level view, PLACE, the F and G
# keys, COPY, PASTE (through the X clipboard), UNDO, Ctrl+Z and Ctrl+Y; then the `builder` report
# must show what those edits leave.
set -euo pipefail

NAME=xdotool_builder
. "$(dirname "$0")/../app/xdotool_common.sh"
xdo_enter "$@"

"$demolab" --window 800x480 --prefs "$work/prefs.sqlite" --report "$work/report.json" \
    >"$work/out.txt" 2>"$work/err.txt" &
game=$!
xdo_window
click 490 304 "NON-PERSONALISED (the consent panel)" 3

# The widgets' centres in 800x480: the level view's BUILDER, then the builder's panel.
click 495 417 "BUILDER" 3
click 34 258 "PLACE"
key f                        # a second block in front of the first: 2
click 60 317 "COPY"          # the share code of those two
key g                        # the aimed (second) block goes: 1
click 97 317 "PASTE" 3       # the two come back from the clipboard, the histories cleared: 2
key f                        # 3, undo 1
key g                        # 2, undo 2
click 34 287 "UNDO" 3        # the deletion undone: 3, undo 1, redo 1
key ctrl+z                   # the placement undone: 2, undo 0, redo 2
key ctrl+y                   # and redone: 3, undo 1, redo 1
key Escape
click 400 382 "QUIT" 0

for attempt in 1 2 3; do
    for _ in $(seq 1 30); do
        kill -0 "$game" 2>/dev/null || break 2
        sleep 0.5
    done
    log "not quit yet (attempt $attempt): QUIT again"
    click 400 382 "QUIT" 0
done
kill -0 "$game" 2>/dev/null && fail "the game did not quit"
wait "$game" || fail "the game exited with $?: $(cat "$work/err.txt")"
[ -s "$work/report.json" ] || fail "no report"

python3 - "$work/report.json" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["builder"]
print("builder:", json.dumps({k: b[k] for k in ("open", "playing", "blocks", "undo", "redo", "loads")}))
fails = []
if not b["open"] or b["playing"]:
    fails.append("the builder is not open for editing")
if (b["blocks"], b["undo"], b["redo"]) != (3, 1, 1):
    fails.append("expected 3 blocks, 1 undo and 1 redo record, found %d, %d, %d" % (b["blocks"], b["undo"], b["redo"]))
pastes = [l for l in b["loads"] if l["pasted"]]
if len(pastes) != 1 or pastes[0]["loaded"] != 2 or pastes[0]["skipped"] != 0:
    fails.append("expected one paste of the two copied blocks: %s" % b["loads"])
for f in fails:
    print("xdotool_builder: FAIL:", f)
sys.exit(1 if fails else 0)
PY
echo "xdotool_builder: placed, deleted, copied, pasted, undone and redone through the window"
