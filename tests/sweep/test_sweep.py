#!/usr/bin/env python3
"""The sweep's own checks: the scenarios it writes are ones the runner accepts and are the same for
a seed every time, the catalogue reader finds the game's levels, and the watchdog and the verdicts
tell a pass from each kind of failure (with stand-in games that hang, grow, crash or pass)."""

import json
import math
import os
import shutil
import stat
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "sweep"))

import catalogue  # noqa: E402
import generator  # noqa: E402
import runner  # noqa: E402

LEVELS = catalogue.load_levels(os.path.join(ROOT, "content"))
SEEDS = range(0, 400)


def walk_errors(sc, levels):
    """Plays the scenario against the runner's rules, independently of the generator's model,
    and lists every step the runner would refuse or the sweep must not write."""
    by_key = {l.key: l for l in levels}
    packs = {l.pack for l in levels}
    errors = []
    last_at = 0.0
    current = by_key[(0, 0)]
    armed_at = None
    for i, s in enumerate(sc.steps):
        where = "seed %d step %d %s" % (sc.seed, i, json.dumps(s))
        at = s["at"]
        if not (isinstance(at, float) and math.isfinite(at) and at >= last_at):
            errors.append(where + ": time out of order")
        last_at = at
        do = s["do"]
        if do == "select_level":
            if (s["pack"], s["level"]) not in by_key:
                errors.append(where + ": no such level")
                continue
            current, armed_at = by_key[(s["pack"], s["level"])], None
        elif do == "select_pack":
            if s["pack"] not in packs:
                errors.append(where + ": no such pack")
                continue
            current, armed_at = by_key[(s["pack"], 0)], None
        elif do == "start_level":
            armed_at = at + generator.ARM_MARGIN_MS / 1000.0 - 1e-9
            after = sc.steps[i + 1] if i + 1 < len(sc.steps) else {}
            if after.get("do") != "wait" or after.get("until") != {"level.ready": True}:
                errors.append(where + ": a start not followed by a wait for level.ready")
        elif do == "wait":
            if i == 0 or sc.steps[i - 1]["do"] != "start_level" or not 0.1 <= s["timeout"] <= 600:
                errors.append(where + ": a wait only after a start, with a timeout the runner takes")
        elif do == "break_block":
            if armed_at is None or at < armed_at:
                errors.append(where + ": blocks not armed")
            p = s["point"]
            near = min(math.dist(p, b) for b in current.blocks)
            if near > 0.8:
                errors.append(where + ": %.2f m from the nearest block of %s" % (near, current.label()))
        elif do == "impulse":
            vals = s["point"] + s["velocity"] + [s["radius"]]
            if not all(math.isfinite(v) for v in vals) or not 0 <= s["radius"] <= 1e4:
                errors.append(where + ": bad impulse")
        elif do == "speed":
            if s["level"] not in (1, 2, 3, 4, 5):
                errors.append(where + ": bad speed level")
        elif do == "freeze":
            if not isinstance(s["on"], bool):
                errors.append(where + ": bad freeze")
        elif do == "sandbox":
            if i != 0 or s["on"] is not True:
                errors.append(where + ": the sandbox is set once, first")
        elif do == "quit":
            if i != len(sc.steps) - 1:
                errors.append(where + ": quit before the end")
        else:
            errors.append(where + ": unknown action")
    if sc.steps and sc.seconds < last_at:
        errors.append("seed %d: runs %g s but its last step is at %g s" % (sc.seed, sc.seconds, last_at))
    return errors


class GeneratorTest(unittest.TestCase):
    def test_every_step_is_one_the_runner_accepts(self):
        for profile in generator.PROFILES:
            for seed in SEEDS:
                sc = generator.generate(seed, LEVELS, profile)
                self.assertEqual(walk_errors(sc, LEVELS), [])

    def test_a_seed_gives_the_same_scenario_and_seeds_differ(self):
        a = generator.generate(17, LEVELS, "long")
        b = generator.generate(17, LEVELS, "long")
        self.assertEqual((a.steps, a.settings, a.seconds), (b.steps, b.settings, b.seconds))
        self.assertNotEqual(a.steps, generator.generate(18, LEVELS, "long").steps)

    def test_the_mix_covers_what_the_sweep_promises(self):
        caps, speeds, selects_after_break, actions = set(), [], 0, set()
        for seed in SEEDS:
            sc = generator.generate(seed, LEVELS, "long")
            caps.update(v for n, v in sc.settings if n == "DebriManager.maxDebris")
            broke = False
            for s in sc.steps:
                actions.add(s["do"])
                if s["do"] == "impulse":
                    speeds.append(math.hypot(*s["velocity"]))
                broke = broke or s["do"] == "break_block"
                if broke and s["do"] in ("select_level", "select_pack"):
                    selects_after_break += 1
                    broke = False
        self.assertEqual(actions, {"select_level", "select_pack", "start_level", "break_block",
                                   "impulse", "speed", "freeze", "quit", "sandbox", "wait"})
        self.assertEqual((min(caps), max(caps)), (generator.MIN_CAP, generator.MAX_CAP))
        self.assertLess(min(speeds), 0.01)
        self.assertGreater(max(speeds), 2000)
        self.assertGreater(selects_after_break, len(SEEDS) // 10)

    def test_as_many_seeds_as_levels_select_every_level(self):
        for first in (1, 1000):
            touched = set()
            for seed in range(first, first + len(LEVELS)):
                sc = generator.generate(seed, LEVELS, "short")
                touched |= sc.levels_touched(len(sc.steps))
            self.assertEqual(touched, {l.key for l in LEVELS})


class CatalogueTest(unittest.TestCase):
    def test_reads_the_games_levels(self):
        by_name = {l.name: l for l in LEVELS}
        self.assertEqual(len(by_name["Citadel"].blocks), 2057)
        self.assertEqual(by_name["Skyscraper"].key, (2, 4))
        self.assertIn((-3, 1, -5), by_name["Skyscraper"].blocks)

    def test_a_bad_map_names_the_file_level_and_block(self):
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        os.makedirs(os.path.join(d, "packs"))
        with open(os.path.join(d, "packs", "pack0.json"), "w") as f:
            json.dump({"levels": [{"name": "A", "map": "0/1/0/5/0|1/x/0/5/0"}]}, f)
        with self.assertRaises(catalogue.CatalogueError) as e:
            catalogue.load_levels(d)
        self.assertIn("pack0.json, level 0, block 1", str(e.exception))


FAKE_GAME = textwrap.dedent("""\
    #!/usr/bin/env python3
    # A stand-in for the game: behaves as the MODE file beside it says, writes the report asked for.
    import json, os, signal, sys, time
    mode = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "MODE")).read().strip()
    report = sys.argv[sys.argv.index("--report") + 1]
    def write(errors=0):
        with open(report, "w") as f:
            json.dump({"ended_by": "quit", "scenario": {"done": 3}, "log": {"errors": errors}}, f)
    if mode == "hang":
        time.sleep(60)
    elif mode == "grow":
        hog = []
        while True:
            hog.append(bytearray(16 << 20))
            time.sleep(0.01)
    elif mode == "segv":
        os.kill(os.getpid(), signal.SIGSEGV)
    elif mode == "errors":
        sys.stderr.write("[error] Pack 9 has no level 0\\n")
        write(errors=1)
    else:
        write()
    """)


class RunOneTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.game = os.path.join(self.dir, "fake_demolab")
        with open(self.game, "w") as f:
            f.write(FAKE_GAME)
        os.chmod(self.game, os.stat(self.game).st_mode | stat.S_IEXEC)
        self.sc = generator.generate(3, LEVELS, "short")

    def run_mode(self, mode):
        with open(os.path.join(self.dir, "MODE"), "w") as f:
            f.write(mode)
        work = os.path.join(self.dir, "work")
        return runner.run_one(self.game, self.sc, work, os.path.join(ROOT, "content"), None,
                              timeout_s=1.5, rss_limit_mb=200)

    def test_the_watchdog_and_the_verdicts(self):
        for mode, status in [("pass", "pass"), ("hang", "hang"), ("grow", "memory"),
                             ("segv", "crash"), ("errors", "log-errors")]:
            with self.subTest(mode=mode):
                res, run_dir = self.run_mode(mode)
                self.assertEqual(res.status, status, res.detail)
                # A failure keeps the scenario to replay; a pass leaves nothing behind.
                self.assertEqual(os.path.isfile(os.path.join(run_dir, "scenario.json")), res.failed)
        res, _ = self.run_mode("pass")
        self.assertEqual(res.levels, self.sc.levels_touched(3))


class JudgeTest(unittest.TestCase):
    def judge(self, rc, stderr, report=None):
        res = runner.Result(1)
        res.stderr = stderr
        res.report = report
        runner._judge(res, rc, False, False, 60, 2048, 5)
        return res.status

    def test_table(self):
        ok = {"ended_by": "quit", "log": {"errors": 0}}
        cases = [
            (0, "[info] Catalogue: 3 packs\n", ok, "pass"),
            (0, "", {"ended_by": "quit", "log": {"errors": 2}}, "log-errors"),
            (0, "", None, "exit"),
            (1, "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x0\n", None, "crash"),
            (1, "==1==ERROR: AddressSanitizer: heap-use-after-free on address\n", None, "sanitizer"),
            (0, "a.cpp:3:5: runtime error: signed integer overflow\n", ok, "sanitizer"),
            (1, "==1==ERROR: LeakSanitizer: detected memory leaks\n", ok, "sanitizer"),
            (1, "==1==ERROR: AddressSanitizer: allocator is out of memory trying to allocate\n", None,
             "memory"),
            (-11, "", None, "crash"),
            (2, "demolab: scenario s.json, step 9 (\"break_block\"): " + runner.NOTHING_LEFT + "\n", None,
             "ended-early"),
            (2, "demolab: scenario s.json, step 2 (\"break_block\"): the blocks are not armed yet\n",
             None, "exit"),
            (2, "demolab: --set: unknown setting\n", None, "exit"),
        ]
        for rc, stderr, report, status in cases:
            with self.subTest(stderr=stderr, rc=rc):
                self.assertEqual(self.judge(rc, stderr, report), status)

    def test_caller_sanitizer_options_win_and_ours_stay(self):
        self.assertEqual(runner.merge_options("a=1:b=2", "b=3:c=4"), "a=1:b=3:c=4")
        self.assertEqual(runner.merge_options("a=1", ""), "a=1")


if __name__ == "__main__":
    unittest.main(verbosity=1)
