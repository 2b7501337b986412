#!/usr/bin/env python3
"""Random-scenario sweep: plays many generated scenarios on the sanitizer build of the game and
fails on a crash, a sanitizer report, a hang, a runaway of memory, an error line in the log or a
non-zero exit. Each failure prints its seed, the scenario, the file it was saved to and the exact
command line that replays it.

    scripts/sweep.sh --ci                    # the short fixed sweep that ./test runs
    scripts/sweep.sh --count 2000 --seed 1   # a long sweep
    scripts/sweep.sh --replay 17             # run one seed again and show everything it printed
    scripts/sweep.sh --print 17              # only print the scenario of a seed

A seed gives the same scenario every time for the same catalogue and profile.
"""

import argparse
import concurrent.futures
import json
import os
import signal
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import generator  # noqa: E402
import runner  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Memory a run may use before it counts as a runaway. The sanitizer build of the largest level
# sits near 400 MB; the released game must stay under 500 MB, which is about 1.5 GB here.
DEFAULT_RSS_LIMIT_MB = 2048
# A hang is a run far slower than its own length: the sanitizer build plays a large collapse at
# about its own speed, so this leaves a wide margin even on a loaded 2-core machine.
TIMEOUT_BASE_S = 60.0
TIMEOUT_PER_SECOND = 6.0
# The CI sweep: three times the level count of short scenarios, so each level leads three.
CI_ROUNDS = 3
# The CI sweep's whole time: about 7 times what two loaded cores need. Scenarios not begun when it
# runs out fail the sweep, so a build that makes every run hang still ends ./test in time.
CI_BUDGET_S = 600.0
STDERR_TAIL_LINES = 60
# Failures shown in full; the rest get one line each, so a bad build does not bury the summary.
FULL_FAILURES = 10


def _parse_args(argv):
    p = argparse.ArgumentParser(prog="sweep", description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, default=1, help="first seed (default 1)")
    p.add_argument("--count", type=int, help="number of scenarios (default: the number of levels)")
    p.add_argument("--profile", choices=sorted(generator.PROFILES), help="scenario lengths "
                   "(short: %g-%g s, long: %g-%g s; default long, --ci short)"
                   % (generator.PROFILES["short"] + generator.PROFILES["long"]))
    p.add_argument("--ci", action="store_true",
                   help="the fixed CI sweep: seeds 1.. (three per level), short scenarios, and every "
                        "level must have been selected")
    p.add_argument("--jobs", type=int, help="scenarios run at once (default: the cores, fewer if "
                   "memory is short)")
    p.add_argument("--timeout", type=float, help="wall-time limit per scenario in seconds "
                   "(default %g + %g x its length)" % (TIMEOUT_BASE_S, TIMEOUT_PER_SECOND))
    p.add_argument("--budget", type=float, help="wall time of the whole sweep in seconds; scenarios "
                   "not begun by then fail it (default none, --ci %g)" % CI_BUDGET_S)
    p.add_argument("--rss-limit-mb", type=int, default=DEFAULT_RSS_LIMIT_MB,
                   help="memory a run may use (default %d)" % DEFAULT_RSS_LIMIT_MB)
    p.add_argument("--demolab", default=os.path.join(ROOT, "build-asan", "demolab"),
                   help="the game to run (default build-asan/demolab)")
    p.add_argument("--content", default=os.path.join(ROOT, "content"), help="the content folder")
    p.add_argument("--out", help="where failed runs are kept (default build-asan/sweep next to the game)")
    p.add_argument("--keep", action="store_true", help="keep the folders of passed runs too")
    p.add_argument("--print", type=int, metavar="SEED", dest="print_seed",
                   help="print the scenario of SEED and exit")
    p.add_argument("--replay", type=int, metavar="SEED", help="run SEED alone and show its output")
    args = p.parse_args(argv)
    if args.count is not None and args.count < 1:
        p.error("--count must be 1 or more")
    if args.seed < 0:
        p.error("--seed must be 0 or more")
    if args.jobs is not None and args.jobs < 1:
        p.error("--jobs must be 1 or more")
    if args.timeout is not None and args.timeout <= 0:
        p.error("--timeout must be more than 0")
    if args.budget is not None and args.budget <= 0:
        p.error("--budget must be more than 0")
    if args.ci and args.budget is None:
        args.budget = CI_BUDGET_S
    if args.rss_limit_mb < 64:
        p.error("--rss-limit-mb must be at least 64")
    if args.ci and (args.replay is not None or args.print_seed is not None):
        p.error("--ci runs the fixed sweep; give --profile short with --replay or --print instead")
    if args.profile is None:
        args.profile = "short" if args.ci else "long"
    return args


def _available_mb():
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) // 1024
    except (OSError, ValueError):
        pass
    return 0


def _default_jobs(rss_limit_mb):
    cores = os.cpu_count() or 1
    # Leave room for every run to reach the limit at once, which a bad build may well do.
    by_memory = _available_mb() // rss_limit_mb if _available_mb() else cores
    return max(1, min(cores, by_memory))


def _print_scenario(sc, out):
    out.write("seed %d (profile %s), about level %s: %d steps, %g s%s\n" % (
        sc.seed, sc.profile, sc.primary.label(), len(sc.steps), sc.seconds,
        "".join(" --set %s=%s" % s for s in sc.settings)))
    out.write("[\n" + ",\n".join("  " + json.dumps(s) for s in sc.steps) + "\n]\n")


def _print_failure(res, sc, run_dir, args, out, full=True):
    if not full:
        out.write("==== FAIL seed %d: %s: %s (%s)\n" % (res.seed, res.status, res.detail, run_dir))
        out.flush()
        return
    line = runner.replay_line(args.demolab, sc, os.path.join(run_dir, "scenario.json"), args.content,
                              _lsan_supp())
    out.write("\n==== FAIL seed %d: %s: %s\n" % (res.seed, res.status, res.detail))
    done = "%d" % res.steps_done if res.report else "?"
    out.write("  level %s, %s of %d steps done, %.1f s wall, peak %d MB\n" % (
        sc.primary.label(), done, len(sc.steps), res.wall_s, res.peak_rss_mb))
    out.write("  scenario: %s\n" % os.path.join(run_dir, "scenario.json"))
    out.write("  stderr:   %s\n" % os.path.join(run_dir, "stderr.txt"))
    out.write("  replay:   scripts/sweep.sh --replay %d --profile %s\n" % (res.seed, sc.profile))
    out.write("  or:       %s\n" % line)
    _print_scenario(sc, out)
    tail = res.stderr.splitlines()[-STDERR_TAIL_LINES:]
    out.write("  ---- last %d lines of its output\n" % len(tail))
    for t in tail:
        out.write("  | " + t + "\n")
    out.flush()


def _lsan_supp():
    path = os.path.join(ROOT, "scripts", "lsan.supp")
    return path if os.path.isfile(path) else None


def _timeout(args, sc):
    return args.timeout if args.timeout else TIMEOUT_BASE_S + TIMEOUT_PER_SECOND * sc.seconds


def _check_game(args):
    if not (os.path.isfile(args.demolab) and os.access(args.demolab, os.X_OK)):
        sys.stderr.write("sweep: the game %s is not built; build it with\n  scripts/build.sh build-asan "
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMOLAB_SANITIZE=ON -DDEMOLAB_BENCH=OFF\n"
                         % args.demolab)
        return False
    return True


def _replay(args, levels, work_dir):
    sc = generator.generate(args.replay, levels, args.profile)
    _print_scenario(sc, sys.stdout)
    res, run_dir = runner.run_one(args.demolab, sc, work_dir, args.content, _lsan_supp(),
                                  _timeout(args, sc), args.rss_limit_mb, keep=True)
    sys.stdout.write(res.stderr)
    sys.stdout.write("seed %d: %s%s (%.1f s wall, peak %d MB); files in %s\n" % (
        res.seed, res.status, (": " + res.detail) if res.detail else "", res.wall_s,
        res.peak_rss_mb, run_dir))
    return 1 if res.failed else 0


def _sweep(args, levels, work_dir):
    count = args.count or (CI_ROUNDS * len(levels) if args.ci else len(levels))
    first = 1 if args.ci else args.seed
    scenarios = [generator.generate(s, levels, args.profile) for s in range(first, first + count)]
    jobs = min(count, args.jobs or _default_jobs(args.rss_limit_mb))
    # The costliest first (large levels, long runs), so the last minutes are not one long run alone.
    order = sorted(scenarios, key=lambda sc: -len(sc.primary.blocks) * sc.seconds)
    print("sweep: %d scenarios (seeds %d..%d, profile %s) on %d levels, %d at a time, %s" % (
        count, first, first + count - 1, args.profile, len(levels), jobs,
        os.path.relpath(args.demolab, os.getcwd())), flush=True)

    lock = threading.Lock()
    results = []
    start = time.monotonic()
    step = max(1, count // 20)

    skipped = []
    stop = threading.Event()

    def one(sc):
        if stop.is_set():
            return None
        if args.budget and time.monotonic() - start > args.budget:
            with lock:
                skipped.append(sc.seed)
            return None
        res, run_dir = runner.run_one(args.demolab, sc, work_dir, args.content, _lsan_supp(),
                                      _timeout(args, sc), args.rss_limit_mb, keep=args.keep, stop=stop)
        if res.status == "stopped":
            return None
        with lock:
            results.append(res)
            if res.failed:
                shown = sum(r.failed for r in results) <= FULL_FAILURES
                _print_failure(res, sc, run_dir, args, sys.stdout, full=shown)
            done = len(results)
            if done % step == 0 or done == count:
                bad = sum(r.failed for r in results)
                print("  [%d/%d] %d failed, %.0f s" % (done, count, bad, time.monotonic() - start),
                      flush=True)
        return res

    pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
    try:
        for f in [pool.submit(one, sc) for sc in order]:
            f.result()
    except KeyboardInterrupt:
        stop.set()
        pool.shutdown(wait=True, cancel_futures=True)
        print("sweep: interrupted after %d of %d scenarios, %d failed" % (
            len(results), count, sum(r.failed for r in results)), flush=True)
        return 130
    pool.shutdown()
    wall = time.monotonic() - start
    return _summary(args, levels, scenarios, results, wall, skipped)


def _summary(args, levels, scenarios, results, wall, skipped):
    failed = [r for r in results if r.failed]
    early = [r for r in results if r.status == "ended-early"]
    touched = set().union(*(r.levels for r in results)) if results else set()
    kinds = {}
    for r in failed:
        kinds[r.status] = kinds.get(r.status, 0) + 1
    ran = [sc for sc in scenarios if sc.seed not in set(skipped)]
    game_s = sum(sc.seconds for sc in ran)
    steps = sum(len(sc.steps) for sc in ran)
    worst = max(results, key=lambda r: r.wall_s) if results else None
    print("sweep: %d scenarios, %d steps, %.0f s of play in %.0f s of wall time; %d of %d levels "
          "selected or started%s" % (
              len(results), steps, game_s, wall, len(touched), len(levels),
              "; slowest seed %d (%.1f s), peak memory %d MB" % (
                  worst.seed, worst.wall_s, max(r.peak_rss_mb for r in results)) if worst else ""))
    if early:
        print("sweep: %d scenario(s) ended early, every block broken before a later burst (seeds %s)"
              % (len(early), " ".join(str(r.seed) for r in sorted(early, key=lambda r: r.seed))))
    status = 0
    if skipped:
        print("sweep: FAILED: the time budget of %g s ran out before %d scenario(s) began (seeds %s)" % (
            args.budget, len(skipped), " ".join(str(s) for s in sorted(skipped))))
        status = 1
    if args.ci and len(touched) < len(levels):
        missing = [l.label() for l in levels if l.key not in touched]
        print("sweep: FAILED: levels never selected: %s" % ", ".join(missing))
        status = 1
    if failed:
        print("sweep: FAILED: %d scenario(s): %s; seeds %s" % (
            len(failed), ", ".join("%s %d" % kv for kv in sorted(kinds.items())),
            " ".join(str(r.seed) for r in sorted(failed, key=lambda r: r.seed))))
        status = 1
    elif status == 0:
        print("sweep: passed")
    return status


def main(argv):
    # Output piped into head and the like just stops, without a traceback.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    args = _parse_args(argv)
    args.demolab = os.path.abspath(args.demolab)
    args.content = os.path.abspath(args.content)
    try:
        levels = catalogue.load_levels(args.content)
    except catalogue.CatalogueError as e:
        sys.stderr.write("sweep: %s\n" % e)
        return 2
    if args.print_seed is not None:
        _print_scenario(generator.generate(args.print_seed, levels, args.profile), sys.stdout)
        return 0
    if not _check_game(args):
        return 2
    work_dir = os.path.abspath(args.out or os.path.join(os.path.dirname(args.demolab), "sweep"))
    os.makedirs(work_dir, exist_ok=True)
    if args.replay is not None:
        return _replay(args, levels, work_dir)
    return _sweep(args, levels, work_dir)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
