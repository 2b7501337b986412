"""Runs one scenario in the game's headless runner under a wall-time and a memory limit and
says how it went: passed, or which kind of failure, with the lines that show it."""

import json
import os
import shlex
import shutil
import signal
import subprocess
import time

# Sanitizer settings of the runs, merged under the caller's own (the caller's value of an option
# wins). handle_abort lets a hung or runaway run print its stack when the watchdog stops it.
SANITIZER_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:strict_string_checks=1:handle_abort=1",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}

# How long a stopped run may take to print its stack before it is killed outright.
STACK_GRACE_S = 10.0
POLL_S = 0.2

# A scenario has passed when none of these shows; the first that shows is the verdict.
FAILURE_KINDS = ("hang", "memory", "crash", "sanitizer", "exit", "log-errors")

# The runner's refusal when a burst finds every block broken already (impacts broke more than the
# generator counted): the scenario ends there, which is not a fault of the game.
NOTHING_LEFT = "there is no intact block to break"

_MEMORY_MARKERS = ("hard rss limit exhausted", "allocator is out of memory", "out of memory",
                   "requested allocation size")
_CRASH_MARKERS = ("DEADLYSIGNAL", "SEGV on unknown address", "stack-overflow")
_SANITIZER_MARKERS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                      "UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer")


class Result:
    def __init__(self, seed):
        self.seed = seed
        self.status = "pass"     # "pass", "ended-early", "stopped" or one of FAILURE_KINDS
        self.detail = ""
        self.wall_s = 0.0
        self.peak_rss_mb = 0
        self.report = None
        self.stderr = ""
        self.steps_done = 0
        self.levels = set()

    @property
    def failed(self):
        return self.status in FAILURE_KINDS


def merge_options(ours, theirs):
    """Sanitizer option lists "a=1:b=2" joined, the options in theirs winning."""
    if not theirs:
        return ours
    given = {o.split("=", 1)[0] for o in theirs.split(":") if o}
    kept = [o for o in ours.split(":") if o and o.split("=", 1)[0] not in given]
    return ":".join(kept + [theirs])


def sanitizer_env(lsan_supp):
    out = {k: merge_options(v, os.environ.get(k, "")) for k, v in SANITIZER_ENV.items()}
    lsan = "suppressions=%s:print_suppressions=0" % lsan_supp if lsan_supp else ""
    merged = merge_options(lsan, os.environ.get("LSAN_OPTIONS", ""))
    if merged:
        out["LSAN_OPTIONS"] = merged
    return out


def run_env(content_dir, tmp_dir, lsan_supp):
    env = dict(os.environ)
    env.update(sanitizer_env(lsan_supp))
    env["DEMOLAB_CONTENT"] = content_dir
    env["TMPDIR"] = tmp_dir
    # Headless runs never open a window, whatever the caller's session has.
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def command(demolab, scenario, scenario_path, prefs_path, report_path):
    return ([demolab, "--headless", "--prefs", prefs_path, "--scenario", scenario_path,
             "--report", report_path] + scenario.args())


def replay_line(demolab, scenario, scenario_path, content_dir, lsan_supp):
    """The exact run as one shell line, with a fresh preference store as the sweep gives it."""
    env = ["DEMOLAB_CONTENT=" + shlex.quote(content_dir)]
    env += ["%s=%s" % (k, shlex.quote(v)) for k, v in sorted(sanitizer_env(lsan_supp).items())]
    args = command(demolab, scenario, scenario_path, "PREFS", "-")
    quoted = " ".join(shlex.quote(a) for a in args).replace("PREFS", '"$(mktemp -d)/prefs.sqlite"')
    return " ".join(env) + " " + quoted


def _rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except (OSError, ValueError):
        pass
    return 0


def _stop(proc):
    """Asks the run for its stack (SIGABRT), then kills its process group if it lingers."""
    try:
        os.killpg(proc.pid, signal.SIGABRT)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=STACK_GRACE_S)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def _first_line(text, markers):
    for line in text.splitlines():
        if any(m in line for m in markers):
            return line.strip()
    return ""


def _signal_name(rc):
    try:
        return signal.Signals(-rc).name
    except ValueError:
        return "signal %d" % -rc


def run_one(demolab, scenario, work_dir, content_dir, lsan_supp, timeout_s, rss_limit_mb, keep=False,
            stop=None):
    """Runs the scenario in its own folder under work_dir (kept when it fails or keep is set).
    Setting the stop event (the user pressed Ctrl-C) ends the run at once, with no verdict."""
    res = Result(scenario.seed)
    run_dir = os.path.join(work_dir, "seed-%d" % scenario.seed)
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    scenario_path = os.path.join(run_dir, "scenario.json")
    with open(scenario_path, "w") as f:
        json.dump(scenario.steps, f, indent=1)
        f.write("\n")
    report_path = os.path.join(run_dir, "report.json")
    stderr_path = os.path.join(run_dir, "stderr.txt")
    args = command(demolab, scenario, scenario_path, os.path.join(run_dir, "prefs.sqlite"), report_path)

    timed_out = over_memory = False
    start = time.monotonic()
    with open(stderr_path, "wb") as err, open(os.devnull, "wb") as out:
        proc = subprocess.Popen(args, stdout=out, stderr=err, cwd=run_dir, start_new_session=True,
                                env=run_env(content_dir, run_dir, lsan_supp))
        while True:
            try:
                proc.wait(timeout=POLL_S)
                break
            except subprocess.TimeoutExpired:
                pass
            if stop is not None and stop.is_set():
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                res.status = "stopped"
                shutil.rmtree(run_dir, ignore_errors=True)
                return res, run_dir
            res.peak_rss_mb = max(res.peak_rss_mb, _rss_mb(proc.pid))
            if res.peak_rss_mb > rss_limit_mb:
                over_memory = True
            elif time.monotonic() - start > timeout_s:
                timed_out = True
            if over_memory or timed_out:
                _stop(proc)
                break
    res.wall_s = time.monotonic() - start
    rc = proc.returncode
    with open(stderr_path, "rb") as f:
        res.stderr = f.read().decode("utf-8", "replace")
    try:
        with open(report_path, encoding="utf-8") as f:
            res.report = json.load(f)
    except (OSError, ValueError):
        res.report = None

    steps = res.report.get("scenario", {}) if isinstance(res.report, dict) else {}
    res.steps_done = steps.get("done", 0) if isinstance(steps, dict) else 0
    _judge(res, rc, timed_out, over_memory, timeout_s, rss_limit_mb, len(scenario.steps))
    if res.status == "ended-early":
        # The runner stops at the refused step, so the steps before it are the ones that ran.
        res.steps_done = _refused_step(res.stderr, len(scenario.steps))
    res.levels = scenario.levels_touched(res.steps_done)
    if not res.failed and not keep:
        shutil.rmtree(run_dir, ignore_errors=True)
    return res, run_dir


def _refused_step(stderr, default):
    marker = ", step "
    for line in stderr.splitlines():
        if NOTHING_LEFT in line and marker in line:
            digits = line.split(marker, 1)[1].split(" ", 1)[0]
            if digits.isdigit():
                return int(digits)
    return default


def _judge(res, rc, timed_out, over_memory, timeout_s, rss_limit_mb, step_count):
    text = res.stderr
    if timed_out:
        res.status, res.detail = "hang", "still running after %.0f s of wall time" % timeout_s
        return
    memory_line = _first_line(text, _MEMORY_MARKERS)
    if over_memory or memory_line:
        res.status = "memory"
        res.detail = memory_line or "passed %d MB of memory (limit %d MB)" % (res.peak_rss_mb, rss_limit_mb)
        return
    crash_line = _first_line(text, _CRASH_MARKERS)
    if crash_line or (rc is not None and rc < 0):
        res.status = "crash"
        res.detail = crash_line or "killed by %s" % _signal_name(rc)
        return
    sanitizer_line = _first_line(text, _SANITIZER_MARKERS)
    if sanitizer_line:
        res.status, res.detail = "sanitizer", sanitizer_line
        return
    if rc != 0:
        message = _first_line(text, ("demolab: ",))
        if rc == 2 and NOTHING_LEFT in message:
            res.status, res.detail = "ended-early", message
            return
        res.status, res.detail = "exit", "exit status %d%s" % (rc, (": " + message) if message else "")
        return
    if not isinstance(res.report, dict):
        res.status, res.detail = "exit", "exit status 0 but no readable report"
        return
    log = res.report.get("log", {})
    errors = log.get("errors", 0) if isinstance(log, dict) else 0
    if errors:
        line = _first_line(text, ("[error]",))
        res.status = "log-errors"
        res.detail = "%d error line(s) in the log%s" % (errors, (": " + line) if line else "")
        return
    if res.report.get("ended_by") == "error":
        res.status, res.detail = "exit", "the report says the run ended by an error"
