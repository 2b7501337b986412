"""Random scenarios for the headless runner, one per seed and the same for a seed every time.

A scenario plays like a restless tester: it selects a level (and re-selects levels in the middle
of a collapse), starts it, breaks bursts of real blocks, throws impulses from a touch to thousands
of m/s, changes the speed, freezes and unfreezes time, and runs under a debris cap from 1 to 5,000.

The generator keeps a model of the runner's rules so that every step is one the runner accepts:
blocks can be broken only after `start_level` has armed them (a few frames later), a selection
disarms them again, and no burst asks for more blocks than the level has.
"""

MASK64 = (1 << 64) - 1

# After `start_level` the scenario waits for `level.ready` (the structure up and armed, which a
# large level spreads over frames); the margin after it keeps the first bursts off its first frame.
ARM_MARGIN_MS = 300

# Longest a scenario waits for a started level to stand whole and armed (sanitizer builds on a
# loaded machine are slow); a level that never gets there fails the scenario.
READY_TIMEOUT_S = 60

# Bursts stop at half of the blocks still thought intact, so a burst rarely finds none left
# (impacts and the bursts' own collapses break the others).
BREAK_BUDGET_SHARE = 0.5

# An impulse this fast throws the intact blocks it reaches off their joints, often out of the
# level box, where they are removed: the model counts them as gone.
FLINGING_SPEED_MS = 20.0

# The debris caps the sweep plays: the whole range a player's setting and a tuned build reach.
MIN_CAP, MAX_CAP = 1, 5000

# The runner's largest impulse radius; scenarios use it now and then.
MAX_RADIUS_M = 1e4

# Lengths of a scenario in real seconds on the run's clock.
PROFILES = {
    # CI: short runs, still long enough for the freezer's first waits (0.4 s of game time).
    "short": (2.5, 5.0),
    "long": (3.0, 14.0),
}


class Rng:
    """splitmix64: tiny, fast and the same on every machine and Python version."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & MASK64

    def u64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def unit(self):
        return (self.u64() >> 11) / float(1 << 53)

    def uniform(self, a, b):
        return a + (b - a) * self.unit()

    def below(self, n):
        return self.u64() % n

    def between(self, a, b):
        """A whole number from a to b, both included."""
        return a + self.below(b - a + 1)

    def chance(self, p):
        return self.unit() < p

    def choice(self, seq):
        return seq[self.below(len(seq))]

    def log_uniform(self, a, b):
        return a * (b / a) ** self.unit()

    def weighted(self, pairs):
        total = sum(w for w, _ in pairs)
        x = self.unit() * total
        for w, v in pairs:
            x -= w
            if x < 0:
                return v
        return pairs[-1][1]


class Scenario:
    def __init__(self, seed, profile):
        self.seed = seed
        self.profile = profile
        self.steps = []      # the JSON steps, in time order
        self.settings = []   # [(name, value)] for --set
        self.seconds = 0.0   # the run's length in real seconds (--seconds)
        self.primary = None  # the level this seed is about
        self.touches = []    # [(step index, level key)]: the steps that select or start a level

    def levels_touched(self, steps_done):
        return {key for i, key in self.touches if i < steps_done}

    def args(self):
        out = ["--seed", str(self.seed), "--seconds", "%g" % self.seconds]
        for name, value in self.settings:
            out += ["--set", "%s=%s" % (name, value)]
        return out


def _r3(v):
    return round(v, 3)


class _Plan:
    """The scenario being written and the model of the game it is written against."""

    def __init__(self, rng, levels, scenario):
        self.rng = rng
        self.levels = levels
        self.by_key = {l.key: l for l in levels}
        self.sc = scenario
        self.ms = 0                   # time in whole milliseconds, so "at" never goes backwards
        self.current = levels[0]      # the game starts with pack 0, level 0 selected
        self.armed_at = None          # ms when the current level's blocks can be broken
        self.intact = 0               # blocks of the started level thought still standing
        self.breaks_left = 0
        self.frozen = False
        self.unfreeze_at = None

    # ---- writing steps

    def add(self, action, **fields):
        step = {"at": self.ms / 1000.0, "do": action}
        step.update(fields)
        self.sc.steps.append(step)
        return len(self.sc.steps) - 1

    def wait(self, seconds):
        self.ms += max(0, int(round(seconds * 1000)))

    def select(self, level):
        i = self.add("select_level", pack=level.pack, level=level.index)
        self._selected(level, i)

    def select_pack(self, pack):
        i = self.add("select_pack", pack=pack)
        self._selected(self._first_of_pack(pack), i)

    def start(self):
        i = self.add("start_level")
        self.sc.touches.append((i, self.current.key))
        # A large level goes up and is armed over frames: hold the scenario until it stands.
        self.add("wait", until={"level.ready": True}, timeout=READY_TIMEOUT_S)
        self.armed_at = self.ms + ARM_MARGIN_MS
        self.intact = len(self.current.blocks)
        self.breaks_left = max(1, int(self.intact * BREAK_BUDGET_SHARE))

    def _selected(self, level, step_index):
        self.current = level
        self.armed_at = None
        self.sc.touches.append((step_index, level.key))

    def _first_of_pack(self, pack):
        return self.by_key[(pack, 0)]

    def armed(self):
        return self.armed_at is not None and self.ms >= self.armed_at and self.breaks_left > 0

    # ---- the actions

    def burst(self):
        rng = self.rng
        blocks = self.current.blocks
        count = rng.weighted([(35, 1), (35, rng.between(2, 8)), (25, rng.between(8, 40)),
                              (5, rng.between(40, 120))])
        count = min(count, self.breaks_left)
        self.breaks_left -= count
        self.intact -= count
        pattern = rng.weighted([(40, "any"), (30, "base"), (15, "column"), (15, "cluster")])
        if pattern == "base":
            low = min(b[1] for b in blocks)
            pool = [b for b in blocks if b[1] == low]
        elif pattern == "column":
            x, _, z = rng.choice(blocks)
            pool = sorted((b for b in blocks if b[0] == x and b[2] == z), key=lambda b: b[1])
        elif pattern == "cluster":
            cx, cy, cz = rng.choice(blocks)
            pool = [b for b in blocks if (b[0] - cx) ** 2 + (b[1] - cy) ** 2 + (b[2] - cz) ** 2 <= 6.25]
        else:
            pool = blocks
        gap = rng.weighted([(30, 0.0), (30, 1 / 60), (40, rng.uniform(0.005, 0.08))])
        jitter = rng.chance(0.2)
        for n in range(count):
            x, y, z = pool[n % len(pool)] if pattern == "column" else rng.choice(pool)
            if jitter:
                x, y, z = (_r3(c + rng.uniform(-0.45, 0.45)) for c in (x, y, z))
            self.add("break_block", point=[x, y, z])
            if n + 1 < count:
                self.wait(gap)

    def impulse(self):
        rng = self.rng
        if rng.chance(0.1):
            point = [_r3(rng.uniform(-60, 60)), _r3(rng.uniform(-5, 40)), _r3(rng.uniform(-60, 60))]
        else:
            bx, by, bz = rng.choice(self.current.blocks)
            point = [_r3(c + rng.uniform(-2, 2)) for c in (bx, by, bz)]
        radius = rng.weighted([(90, rng.log_uniform(0.2, 40)), (5, MAX_RADIUS_M), (5, 0.0)])
        speed = rng.weighted([(20, rng.log_uniform(1e-3, 1)), (35, rng.log_uniform(1, 30)),
                              (25, rng.log_uniform(30, 300)), (20, rng.log_uniform(300, 5000))])
        # A direction uniform on the sphere, upward half the time (a blast from below).
        while True:
            d = [rng.uniform(-1, 1) for _ in range(3)]
            n2 = sum(c * c for c in d)
            if 1e-4 < n2 <= 1:
                break
        if rng.chance(0.5):
            d[1] = abs(d[1])
        n = n2 ** 0.5
        velocity = [_r3(speed * c / n) for c in d]
        self.add("impulse", point=point, radius=_r3(radius), velocity=velocity)
        if speed >= FLINGING_SPEED_MS:
            reach = (radius + 0.5) ** 2
            hit = sum(1 for b in self.current.blocks
                      if (b[0] - point[0]) ** 2 + (b[1] - point[1]) ** 2 + (b[2] - point[2]) ** 2 <= reach)
            self.intact = max(0, self.intact - hit)
            self.breaks_left = min(self.breaks_left, int(self.intact * BREAK_BUDGET_SHARE))

    def speed(self):
        self.add("speed", level=self.rng.between(1, 5))

    def freeze(self):
        self.frozen = not self.frozen
        self.add("freeze", on=self.frozen)
        # Most freezes are short, as a player's are; some last to the end of the run.
        if self.frozen and self.rng.chance(0.85):
            self.unfreeze_at = self.ms + int(self.rng.uniform(0.05, 1.5) * 1000)
        else:
            self.unfreeze_at = None

    def reselect(self):
        rng = self.rng
        if rng.chance(0.1):
            self.select_pack(rng.choice(sorted({l.pack for l in self.levels})))
        elif rng.chance(0.25):
            self.select(self.current)
        else:
            self.select(rng.choice(self.levels))
        if rng.chance(0.7):
            self.wait(rng.weighted([(20, 0.0), (40, rng.uniform(0.005, 0.3)), (40, rng.uniform(0.3, 1.2))]))
            self.start()


def _opening(plan, primary):
    rng = plan.rng
    plan.wait(rng.uniform(0.0, 0.5))
    kind = rng.weighted([(65, "select"), (12, "pack"), (12, "preview"), (11, "odd")])
    if kind == "pack":
        plan.select_pack(primary.pack)
        plan.wait(rng.uniform(0.0, 0.4))
        if primary.index != 0:
            plan.select(primary)
    elif kind == "preview":
        # Start what is selected at start-up, wreck it a little, then move on mid-collapse.
        plan.start()
        plan.wait(rng.uniform(0.35, 1.0))
        if plan.armed():
            plan.burst()
        plan.wait(rng.uniform(0.0, 0.3))
        plan.select(primary)
    else:
        if kind == "odd":
            # Odd time settings before the level exists.
            if rng.chance(0.5):
                plan.speed()
            else:
                plan.freeze()
            plan.wait(rng.uniform(0.0, 0.2))
        plan.select(primary)
    if rng.chance(0.93):
        plan.wait(rng.weighted([(15, 0.0), (45, rng.uniform(0.01, 0.3)), (40, rng.uniform(0.3, 1.5))]))
        plan.start()


def generate(seed, levels, profile="short"):
    """The scenario of a seed. Seed n is about level n modulo the level count, so any run of as
    many consecutive seeds as there are levels selects every level at least once."""
    if profile not in PROFILES:
        raise ValueError("unknown profile %r" % profile)
    rng = Rng(seed)
    sc = Scenario(seed, profile)
    sc.primary = levels[seed % len(levels)]
    plan = _Plan(rng, levels, sc)

    cap = rng.weighted([(20, None), (5, MIN_CAP), (5, MAX_CAP), (20, rng.between(2, 10)),
                        (25, int(rng.log_uniform(10, 300))), (25, int(rng.log_uniform(300, MAX_CAP)))])
    if cap is not None:
        sc.settings.append(("DebriManager.maxDebris", cap))

    lo, hi = PROFILES[profile]
    end_ms = int(rng.uniform(lo, hi) * 1000)
    # A fresh store starts in the campaign; the sweep plays free, as it always has.
    plan.add("sandbox", on=True)
    _opening(plan, sc.primary)
    # However long the opening took, the level gets time to be played.
    end_ms = max(end_ms, plan.ms + 1000)

    while True:
        gap = rng.weighted([(10, 0.0), (30, rng.uniform(0.005, 0.1)), (50, rng.uniform(0.1, 0.8)),
                            (10, rng.uniform(0.8, 2.0))])
        if plan.unfreeze_at is not None and plan.ms + gap * 1000 >= plan.unfreeze_at:
            plan.ms = max(plan.ms, plan.unfreeze_at)
            plan.freeze()
            continue
        plan.wait(gap)
        if plan.ms >= end_ms:
            break
        choices = [(22, plan.impulse), (8, plan.speed), (8, plan.freeze), (6, plan.reselect)]
        if plan.armed():
            choices.append((30, plan.burst))
        choices.append((7 if plan.armed_at is not None else 20, plan.start))
        action = rng.weighted(choices)
        action()
        # Mid-collapse: right after a burst, throw the debris about or pull the level away.
        if action == plan.burst and rng.chance(0.25):
            plan.wait(rng.uniform(0.0, 0.6))
            rng.choice([plan.impulse, plan.impulse, plan.reselect])()

    plan.ms = max(plan.ms, end_ms)
    if rng.chance(0.75):
        plan.add("quit")
        sc.seconds = plan.ms / 1000.0 + 0.5
    else:
        sc.seconds = plan.ms / 1000.0
    return sc
