#!/usr/bin/env python3
"""Prints the frame figure of windowed runs: median frame, longest frame, their ratio and the
scenario step that had just run when the longest frame ended, then every stall (a frame over three
medians) with its step.

    tools/frames/frames.py SCENARIO REPORT [REPORT...]

Each REPORT is a windowed run's --report of SCENARIO (its `render` section)."""
import json
import sys


def step_at(steps, clock):
    """The last step due at `clock` (the run's clock when the frame ended), as 'N "do"'."""
    last = None
    for i, s in enumerate(steps):
        if s.get("at", 0) <= clock + 1e-9:
            last = (i, s)
    if last is None:
        return "before the first step"
    i, s = last
    extra = {k: v for k, v in s.items() if k not in ("at", "do")}
    return f'step {i} at {s["at"]} s ("{s["do"]}"{" " + json.dumps(extra) if extra else ""})'


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1]) as f:
        steps = json.load(f)
    status = 0
    for path in argv[2:]:
        with open(path) as f:
            render = json.load(f).get("render")
        if not render:
            print(f"{path}: no render section (not a windowed run)", file=sys.stderr)
            status = 1
            continue
        median, longest = render["frame_ms_median"], render["frame_ms_max"]
        ratio = longest / median if median > 0 else 0.0
        print(f"{path}: median {median:.1f} ms, longest {longest:.1f} ms ({ratio:.2f}x) at "
              f"{render['frame_ms_max_clock']:.2f} s, after {step_at(steps, render['frame_ms_max_clock'])}")
        factor = render.get("stall_factor", 3.0)
        print(f"  frames over {factor:g}x median: {render['stalls']}")
        for s in sorted(render["stalls_worst"], key=lambda s: s["clock"]):
            print(f"    {s['ms']:8.1f} ms at {s['clock']:6.2f} s, after {step_at(steps, s['clock'])}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
