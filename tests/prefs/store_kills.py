#!/usr/bin/env python3
"""Kills the game at random moments of a campaign run, a purchase and an unlock, and checks that
the preference store it leaves is consistent; then runs two games on one store.

    tests/prefs/store_kills.py --demolab build/demolab --count 1000 --jobs 4   # the long count
    tests/prefs/store_kills.py --demolab build/demolab --count 40              # what ctest runs

Every life starts from the same seeded store and plays the same scenario (headless runs repeat
exactly), so what each completed change adds is known from uninterrupted reference runs. A store
is consistent when TotalStars is the sum of the levels' stars, every try has its progress, and
both balances are the seed plus what the changes found in the store give (the stars earned, the
unlock, the upgrade, each finished try's cash), and nothing else.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

SEED_CASH = 5000
SEED_STARS = 40
UNLOCK_GUN, UNLOCK_PRICE = "Fireworks", 10  # content/guns/guns.json
UPGRADE_GUN = "Rocket"

BREAKS = [[-2, 1, 0], [-1, 1, 0], [0, 1, 0], [1, 1, 0], [2, 1, 0], [-2, 2, 0], [-1, 2, 0], [0, 2, 0]]


def scenario():
    steps = [
        {"at": 0.05, "do": "unlock", "gun": UNLOCK_GUN},
        {"at": 0.1, "do": "upgrade", "gun": UPGRADE_GUN, "param": 0},
        {"at": 0.15, "do": "sandbox", "on": False},
        {"at": 0.2, "do": "select_level", "pack": 0, "level": 0},
        {"at": 0.8, "do": "start_level"},
        {"at": 1.2, "do": "start_campaign"},
    ]
    # Blocks break a few frames apart, so the stars come one update at a time.
    steps += [{"at": round(1.4 + 0.07 * i, 2), "do": "break_block", "point": p} for i, p in enumerate(BREAKS)]
    steps += [
        {"at": 2.3, "do": "finish_level"},
        {"at": 2.4, "do": "retry"},
        {"at": 3.0, "do": "start_campaign"},
    ]
    steps += [{"at": round(3.2 + 0.07 * i, 2), "do": "break_block", "point": p} for i, p in enumerate(BREAKS[:5])]
    steps += [{"at": 3.8, "do": "finish_level"}, {"at": 3.9, "do": "quit"}]
    return steps


def seed_store(path, cash=SEED_CASH, stars=SEED_STARS):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
    db.executemany("INSERT INTO prefs VALUES(?, 0, ?)", [("MoneyBalance", cash), ("StarsBalance", stars)])
    db.commit()
    db.close()


def read_store(path):
    db = sqlite3.connect(path)
    verdict = db.execute("PRAGMA quick_check").fetchone()[0]
    rows = {k: v for k, v in db.execute("SELECT key, value FROM prefs")}
    db.close()
    return verdict, rows


def env_for(folder):
    env = dict(os.environ)
    env["DEMOLAB_AUDIO"] = "silent"
    env["XDG_DATA_HOME"] = folder
    return env


def run_life(demolab, folder, scenario_path, kill_after=None, extra_env=None, seed_values=None):
    """Plays the scenario on a fresh seeded store; kills it after `kill_after` seconds if given."""
    store = os.path.join(folder, "prefs.sqlite")
    for name in os.listdir(folder):
        if name.startswith("prefs.sqlite"):
            os.unlink(os.path.join(folder, name))
    seed_store(store, *(seed_values or (SEED_CASH, SEED_STARS)))
    env = env_for(folder)
    env.update(extra_env or {})
    cmd = [demolab, "--headless", "--prefs", store, "--seed", "1", "--scenario", scenario_path, "--report",
           os.path.join(folder, "report.json")]
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    if kill_after is None:
        _, err = proc.communicate(timeout=300)
        return store, proc.returncode, time.monotonic() - start, err.decode(errors="replace")
    try:
        proc.wait(timeout=kill_after)
    except subprocess.TimeoutExpired:
        proc.send_signal(signal.SIGKILL)
    _, err = proc.communicate(timeout=60)
    return store, proc.returncode, time.monotonic() - start, err.decode(errors="replace")


class Reference:
    """What each change adds, from uninterrupted runs."""

    def __init__(self, rows_full, rows_upgrade_only):
        self.upgrade_cost = SEED_CASH - rows_upgrade_only["MoneyBalance"]
        tries = rows_full.get("Pack0Level0Tries", 0)
        if tries != 2:
            raise SystemExit(f"reference run finished {tries} tries, not 2: {rows_full}")
        # The two tries' progress, and so their cash, repeat in every life.
        self.try_progress = [rows_full["Pack0Level0Try1"], rows_full["Pack0Level0Try2"]]
        self.rows = rows_full

    def expected_cash(self, rows, try_cash):
        cash = SEED_CASH
        if rows.get(f"Gun{UPGRADE_GUN}stat0level", 0) == 1:
            cash -= self.upgrade_cost
        for n in range(1, rows.get("Pack0Level0Tries", 0) + 1):
            cash += try_cash[n - 1]
        return cash


def check(rows, ref, try_cash):
    """The faults in a store, as text; empty when it is consistent."""
    faults = []
    level_stars = {k: v for k, v in rows.items() if re.fullmatch(r"\d+Level\d+Stars", k)}
    total = rows.get("TotalStars", 0)
    if total != sum(level_stars.values()):
        faults.append(f"TotalStars {total} but the levels hold {sum(level_stars.values())} ({level_stars})")
    unlocked = f"Gun{UNLOCK_GUN}" in rows
    want_stars = SEED_STARS + total - (UNLOCK_PRICE if unlocked else 0)
    if rows.get("StarsBalance") != want_stars:
        faults.append(f"StarsBalance {rows.get('StarsBalance')}, the changes give {want_stars}")
    tries = rows.get("Pack0Level0Tries", 0)
    for n in range(1, 4):
        has = f"Pack0Level0Try{n}" in rows
        if has != (n <= tries):
            faults.append(f"Tries {tries} but Try{n} is {'there' if has else 'missing'}")
    for n in range(1, tries + 1):
        p = rows.get(f"Pack0Level0Try{n}")
        if p is not None and abs(p - ref.try_progress[n - 1]) > 1e-6:
            faults.append(f"Try{n} progress {p}, the reference run reached {ref.try_progress[n - 1]}")
    want_cash = ref.expected_cash(rows, try_cash)
    if rows.get("MoneyBalance") != want_cash:
        faults.append(f"MoneyBalance {rows.get('MoneyBalance')}, the changes give {want_cash}")
    return faults


def references(demolab, work, scenario_path):
    folder = os.path.join(work, "reference")
    os.makedirs(folder, exist_ok=True)
    runs = []
    for _ in range(2):  # twice: the lives rely on runs repeating exactly
        store, rc, wall, err = run_life(demolab, folder, scenario_path)
        if rc != 0:
            raise SystemExit(f"reference run failed ({rc}):\n{err}")
        runs.append((read_store(store)[1], wall))
    if {k: v for k, v in runs[0][0].items() if k != "SessionNum"} != {
            k: v for k, v in runs[1][0].items() if k != "SessionNum"}:
        raise SystemExit(f"two reference runs differ:\n{runs[0][0]}\n{runs[1][0]}")
    only_upgrade = os.path.join(work, "upgrade.json")
    with open(only_upgrade, "w") as f:
        json.dump([{"at": 0.1, "do": "upgrade", "gun": UPGRADE_GUN, "param": 0}, {"at": 0.2, "do": "quit"}], f)
    store, rc, _, err = run_life(demolab, folder, only_upgrade)
    if rc != 0:
        raise SystemExit(f"upgrade reference failed ({rc}):\n{err}")
    ref = Reference(runs[0][0], read_store(store)[1])
    # The cash of each try: the full run's balance less the seed, the upgrade and the other try.
    # The first try's alone comes from a run that stops right after it.
    first_only = os.path.join(work, "first_try.json")
    with open(first_only, "w") as f:
        json.dump([s for s in scenario() if s["at"] <= 2.3] + [{"at": 2.35, "do": "quit"}], f)
    store, rc, _, err = run_life(demolab, folder, first_only)
    if rc != 0:
        raise SystemExit(f"first-try reference failed ({rc}):\n{err}")
    first = read_store(store)[1]["MoneyBalance"] - (SEED_CASH - ref.upgrade_cost)
    second = runs[0][0]["MoneyBalance"] - (SEED_CASH - ref.upgrade_cost) - first
    quit_at_once = os.path.join(work, "quit.json")
    with open(quit_at_once, "w") as f:
        json.dump([{"at": 0.0, "do": "quit"}], f)
    startup = min(run_life(demolab, folder, quit_at_once)[2] for _ in range(2))
    return ref, [first, second], max(w for _, w in runs), startup


def kill_test(args):
    work = tempfile.mkdtemp(prefix="demolab-kills-")
    scenario_path = os.path.join(work, "campaign.json")
    with open(scenario_path, "w") as f:
        json.dump(scenario(), f)
    ref, try_cash, wall, startup = references(args.demolab, work, scenario_path)
    print(f"reference: upgrade costs {ref.upgrade_cost}k, the tries pay {try_cash[0]}k and {try_cash[1]}k, "
          f"a whole run takes {wall:.2f} s, its start-up {startup:.2f} s")
    rng = random.Random(args.seed)
    # Half the kills anywhere in the run, half after start-up, where the changes are made.
    moments = [rng.uniform(0.0 if i % 2 else startup, wall * 1.05) for i in range(args.count)]
    inconsistent = []
    states = {}

    def life(i):
        folder = os.path.join(work, f"life{i % args.jobs}")
        os.makedirs(folder, exist_ok=True)
        store, rc, _, err = run_life(args.demolab, folder, scenario_path, kill_after=moments[i])
        verdict, rows = read_store(store)
        faults = check(rows, ref, try_cash)
        if verdict != "ok":
            faults.append(f"quick_check: {verdict}")
        # How far the life got: unlock, upgrade, stars, tries.
        state = (f"{'U' if f'Gun{UNLOCK_GUN}' in rows else '-'}"
                 f"{'u' if rows.get(f'Gun{UPGRADE_GUN}stat0level') == 1 else '-'}"
                 f" stars {rows.get('0Level0Stars', 0)} tries {rows.get('Pack0Level0Tries', 0)}"
                 f"{' (finished)' if rc == 0 else ''}")
        return i, faults, state, rows

    # Lives run in parallel folders, `jobs` at a time; each folder is reused by one life at a time.
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for start in range(0, args.count, args.jobs):
            for i, faults, state, rows in pool.map(life, range(start, min(args.count, start + args.jobs))):
                states[state] = states.get(state, 0) + 1
                if faults:
                    inconsistent.append((i, moments[i], faults, rows))
    print(f"{args.count} kills at random moments (0 or {startup:.2f} to {wall * 1.05:.2f} s), seed {args.seed}: "
          f"{len(inconsistent)} inconsistent stores")
    for state, n in sorted(states.items()):
        print(f"  {n:5d} left the store at: {state}")
    for i, moment, faults, rows in inconsistent[:10]:
        print(f"  life {i}, killed after {moment:.3f} s: {'; '.join(faults)}\n    {rows}")
    if not inconsistent:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if inconsistent else 0


def two_games(args):
    """Finding 2: a game started first earns 1 cash and 1 star late, after a second game on the
    same store earned 520 cash and 10 stars. Nothing may be lost, and the second one says why it
    waits (or, with a short wait, why nothing it does is saved)."""
    work = tempfile.mkdtemp(prefix="demolab-two-")
    second = os.path.join(work, "second.json")
    with open(second, "w") as f:
        json.dump([{"at": 0.1, "do": "add_money", "cash": 520, "stars": 10}, {"at": 0.2, "do": "quit"}], f)
    failures = 0
    for wait, want_cash, want_stars, want_rc, want_text in [
        ("60", 100 + 1 + 520, 5 + 1 + 10, 0, "is in use by another Demolab (pid {pid}); waiting up to 60 s"),
        ("0.2", 100 + 1, 5 + 1, 2, "is still in use by another Demolab (pid {pid}): this game plays on a copy"),
    ]:
        # Headless games run faster than real time: the first one plays long enough (in game time)
        # for the second to meet it; on a fast machine the length doubles until they do.
        for length in (20, 40, 80, 160, 320, 640):
            folder = tempfile.mkdtemp(dir=work)
            store = os.path.join(folder, "prefs.sqlite")
            seed_store(store, 100, 5)
            first = os.path.join(folder, "first.json")
            with open(first, "w") as f:
                json.dump([{"at": length, "do": "add_money", "cash": 1, "stars": 1},
                           {"at": length + 0.1, "do": "quit"}], f)
            env = env_for(folder)
            cmd = lambda s: [args.demolab, "--headless", "--prefs", store, "--scenario", s, "--report",
                             os.devnull]
            a = subprocess.Popen(cmd(first), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
            # The second game starts once the first holds the store (its pid is in the lock file).
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and a.poll() is None:
                try:
                    with open(store + ".lock") as f:
                        if f.read().strip() == str(a.pid):
                            break
                except OSError:
                    pass
                time.sleep(0.01)
            b = subprocess.run(cmd(second), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=dict(env, DEMOLAB_PREFS_WAIT=wait), timeout=300)
            a.communicate(timeout=300)
            said = [l for l in b.stderr.decode(errors="replace").splitlines()
                    if "Preference store" in l or "--prefs" in l]
            # They met when the second found the store taken; with the short wait the first must
            # also still hold it when that wait ends, or the run says nothing of the copy.
            met = any("in use by another Demolab" in l for l in said)
            if met and (want_rc == 0 or not any("is free now" in l for l in said)):
                break
        rows = read_store(store)[1]
        text = want_text.format(pid=a.pid)
        ok = (a.returncode == 0 and b.returncode == want_rc and rows["MoneyBalance"] == want_cash
              and rows["StarsBalance"] == want_stars and any(text in l for l in said))
        print(f"second game waiting up to {wait} s (the first plays {length} s of game time): first exit "
              f"{a.returncode}, second exit {b.returncode}; store {rows['MoneyBalance']}k cash, "
              f"{rows['StarsBalance']} stars (want {want_cash}k, {want_stars}) -> {'ok' if ok else 'FAILED'}")
        for line in said:
            print(f"    {line}")
        failures += not ok
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--demolab", required=True)
    ap.add_argument("--count", type=int, default=40, help="kills (default 40)")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--seed", type=int, default=1, help="seed of the kill moments")
    ap.add_argument("--skip-two-games", action="store_true")
    args = ap.parse_args()
    rc = kill_test(args)
    if not args.skip_two_games:
        rc |= two_games(args)
    return rc


if __name__ == "__main__":
    sys.exit(main())
