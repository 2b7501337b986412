#!/bin/sh
# The builder's tower scenario twice on one store: a 40-block tower of three shapes and two
# materials built, saved, its slot left and loaded again as it was, played, part of it brought down,
# credited once; the slot still holds it in the second run.
set -eu
bin=$1 src=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
"$bin" --headless --prefs "$work/prefs.sqlite" --scenario "$src/bench/scenarios/builder_tower.json" \
    --report "$work/first.json" >/dev/null
"$bin" --headless --prefs "$work/prefs.sqlite" --scenario "$src/bench/scenarios/builder_tower_second_run.json" \
    --report "$work/second.json" >/dev/null
python3 - "$work/first.json" "$work/second.json" "$work/prefs.sqlite" <<'PY'
import json, sqlite3, sys
first, second = (json.load(open(p)) for p in sys.argv[1:3])
slot = sqlite3.connect(sys.argv[3]).execute("select value from prefs where key = 'Map0'").fetchone()[0]
records = [tuple(int(f) for f in r.split("/")) for r in slot.split("|")]
b1, b2 = first["builder"], second["builder"]
fails = []
def want(ok, what):
    if not ok: fails.append(what)
want(b1["slots"][0] == 40, "slot 1 holds the 40-block tower after the first run: %s" % b1["slots"])
want(len(records) == 40 and len({r[:3] for r in records}) == 40, "40 blocks in 40 cells: %s" % slot)
want({r[4] for r in records} == {0, 2, 3}, "of three shapes (cube, ramp, column): %s" % slot)
want({r[3] for r in records} == {5, 9}, "in two materials (brick, wood): %s" % slot)
want({(r[0], r[2]) for r in records} == {(0, 0), (1, 0), (0, 1), (1, 1)} and max(r[1] for r in records) == 10,
     "a tower two by two and ten high: %s" % slot)
back = [l for l in b1["loads"] if l["slot"] == 1 and not l["pasted"]]
want(len(back) == 1 and back[0]["loaded"] == 40 and back[0]["skipped"] == 0 and back[0]["matches_slot"],
     "switched away and back, the slot loads the same blocks at the same cells in the same order: %s" % b1["loads"])
want(b1["blocks"] == 40 and b1["matches_slot"], "back in the editor the tower stands as saved: %s" % b1)
want(not b1["playing"] and b1["open"], "the first run ends in the editor: %s" % b1)
want(b1["credited_runs"] == 1, "the run is credited once: %s" % b1)
want(first["progress"] > 0, "the bomb brought part of it down: %s" % first["progress"])
want(first["money"]["balance"] == b1["last_credit"], "the balance is the one credit: %s" % first["money"])
want(b2["blocks"] == 40 and b2["loaded"] == 40 and b2["skipped"] == 0 and b2["matches_slot"],
     "the second run loads the tower from the slot: %s" % b2)
want(second["money"]["balance"] == first["money"]["balance"], "nothing more is credited: %s" % second["money"])
for f in fails: print("tower_runs:", f)
sys.exit(1 if fails else 0)
PY
