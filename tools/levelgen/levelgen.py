#!/usr/bin/env python3
"""Level generator: builds the campaign packs and writes content/packs/pack<N>.json.

The JSON files are committed; this script is the designer's tool for making and
checking them. Run it from anywhere:

    python3 tools/levelgen/levelgen.py            # write the packs, print the level list
    python3 tools/levelgen/levelgen.py --check    # only check that the committed files match

Cells: a block is a unit cube whose centre is the record's x/y/z. The ground
surface is y = 0.5, so a block on the ground has y = 1. Structures stay inside
-30..30 on x and z (the level box is -80..80).

Support rule (checked for every level, the game's tests check it again):
  * a block is RESTING when y = 1 or the cell directly below holds a supported block;
  * a block that is not resting is SPANNED when its run - the straight line of
    consecutive non-resting blocks through it at its height, taken along x when
    the block has a block beside it on x, else along z - is at most MAX_SPAN long
    and the cells just past both ends of the run hold resting blocks;
  * every block must be resting or spanned.
The x-before-z choice follows the order in which blocks pick their two joints
(up, down, right, left, forward, back), so a span is held by joints along its run.
As a designer's aid the script also plays that joint choice in record order and
warns when a span is not linked end to end.
"""

import argparse
import json
import math
import os
import sys

MAX_SPAN = 4
MAX_JOINTS = 2
BOX = 30  # structures stay within -BOX..BOX on x and z

# Material indices: the order of content/materials.json.
HM, LM, DR, PR, CO, BR, GL, RU, IC, WO = range(10)
MATERIAL_COUNT = 10
SHAPE_COUNT = 1


class Level:
    def __init__(self, name):
        self.name = name
        self.cells = {}  # (x, y, z) -> material, insertion order = record order
        self.barrels = []  # (x, y, z) cells of red oil drums; y = 1 stands on the ground
        self.instance = {}
        self.campaign = {}

    def add(self, x, y, z, m):
        key = (x, y, z)
        if key in self.cells:
            raise ValueError(f"{self.name}: cell {key} placed twice")
        if y < 1:
            raise ValueError(f"{self.name}: cell {key} below the ground")
        self.cells[key] = m

    def put(self, x, y, z, m):
        """Places or repaints a cell (windows, trims)."""
        if y < 1:
            raise ValueError(f"{self.name}: cell {(x, y, z)} below the ground")
        self.cells[(x, y, z)] = m

    def barrel(self, x, y, z):
        """An oil drum in a free cell, standing on the ground or on a block."""
        self.barrels.append((x, y, z))

    def remove(self, x, y, z):
        self.cells.pop((x, y, z), None)

    def has(self, x, y, z):
        return (x, y, z) in self.cells

    # Shapes -------------------------------------------------------------

    def box(self, x0, x1, y0, y1, z0, z1, m):
        for y in range(y0, y1 + 1):
            for z in range(z0, z1 + 1):
                for x in range(x0, x1 + 1):
                    self.add(x, y, z, m)

    def ring(self, x0, x1, y0, y1, z0, z1, m):
        """Hollow rectangle walls, one block thick."""
        for y in range(y0, y1 + 1):
            for z in range(z0, z1 + 1):
                for x in range(x0, x1 + 1):
                    if x in (x0, x1) or z in (z0, z1):
                        self.add(x, y, z, m)

    def merlons(self, x0, x1, y, z0, z1, m):
        """Battlements on top of a ring: every other cell of the perimeter."""
        for z in range(z0, z1 + 1):
            for x in range(x0, x1 + 1):
                if (x in (x0, x1) or z in (z0, z1)) and (x + z) % 2 == 0:
                    self.add(x, y, z, m)

    def round_tower(self, cx, cz, r, y0, y1, m):
        for y in range(y0, y1 + 1):
            for x, z in circle_cells(cx, cz, r):
                self.add(x, y, z, m)

    def gable_roof(self, x0, x1, y, z0, z1, m):
        """Solid stepped roof, ridge along z; the first layer is the ceiling."""
        k = 0
        while x0 + k <= x1 - k:
            self.box(x0 + k, x1 - k, y + k, y + k, z0, z1, m)
            k += 1

    def pyramid(self, cx, cz, half, y0, mat_of_layer, top=0):
        layer = 0
        while half - layer >= top:
            h = half - layer
            m = mat_of_layer(layer, h)
            self.box(cx - h, cx + h, y0 + layer, y0 + layer, cz - h, cz + h, m)
            layer += 1

    def windows(self, x0, x1, y0, y1, z0, z1, rows, every, m):
        """Repaints wall cells of a ring as windows on the given storey rows."""
        for y in range(y0, y1 + 1):
            if y not in rows:
                continue
            for z in range(z0, z1 + 1):
                for x in range(x0, x1 + 1):
                    if not self.has(x, y, z):
                        continue
                    corner = x in (x0, x1) and z in (z0, z1)
                    if corner:
                        continue
                    along = x if z in (z0, z1) else z
                    if along % every == 0:
                        self.put(x, y, z, m)

    # Output -------------------------------------------------------------

    def records(self):
        return [(x, y, z, m, 0) for (x, y, z), m in self.cells.items()]

    def map_text(self):
        return "|".join("/".join(str(v) for v in r) for r in self.records())


def hollow_out(lv, cx, cz, r, y0, y1):
    """Clears the inside of a round tower (walls that ran into it)."""
    for y in range(y0, y1 + 1):
        for z in range(-r, r + 1):
            for x in range(-r, r + 1):
                if math.hypot(x, z) < r - 0.5:
                    lv.remove(cx + x, y, cz + z)


def circle_cells(cx, cz, r):
    """Cells of a one-block ring of radius r, closed (no diagonal gaps)."""
    cells = []
    for z in range(-r - 1, r + 2):
        for x in range(-r - 1, r + 2):
            d = math.hypot(x, z)
            if r - 0.5 <= d < r + 0.5:
                cells.append((cx + x, cz + z))
    return cells


# Checks ---------------------------------------------------------------------


def support_problems(cells):
    """Returns a list of cells that break the support rule (see the module text)."""
    by_y = {}
    for (x, y, z) in cells:
        by_y.setdefault(y, set()).add((x, z))
    supported = set()
    resting = set()
    bad = []
    for y in sorted(by_y):
        layer = by_y[y]
        for (x, z) in layer:
            if y == 1 or (x, y - 1, z) in supported:
                resting.add((x, y, z))
                supported.add((x, y, z))
        for (x, z) in layer:
            c = (x, y, z)
            if c in resting:
                continue
            if ((x + 1, y, z) in cells) or ((x - 1, y, z) in cells):
                step = (1, 0)
            else:
                step = (0, 1)
            run = span_run(cells, resting, c, step)
            ok = False
            if run is not None and len(run[0]) <= MAX_SPAN:
                a, b = run[1], run[2]
                ok = a in resting and b in resting
            if ok:
                supported.add(c)
            else:
                bad.append(c)
    return bad


def span_run(cells, resting, c, step):
    x, y, z = c
    dx, dz = step
    run = [c]
    lo = (x - dx, y, z - dz)
    while lo in cells and lo not in resting:
        run.append(lo)
        lo = (lo[0] - dx, y, lo[2] - dz)
        if len(run) > MAX_SPAN + 1:
            return None
    hi = (x + dx, y, z + dz)
    while hi in cells and hi not in resting:
        run.append(hi)
        hi = (hi[0] + dx, y, hi[2] + dz)
        if len(run) > MAX_SPAN + 1:
            return None
    return run, lo, hi


def joint_warnings(level):
    """Plays the blocks' joint choice in record order; warns about spans not linked end to end."""
    cells = level.cells
    joined = {}  # cell -> set of cells it made a joint to
    order = [(0, 1, 0), (0, -1, 0), (1, 0, 0), (-1, 0, 0), (0, 0, 1), (0, 0, -1)]
    for c in cells:
        made = set()
        for d in order:
            if len(made) >= MAX_JOINTS:
                break
            n = (c[0] + d[0], c[1] + d[1], c[2] + d[2])
            if n not in cells:
                continue
            if c in joined.get(n, ()):
                continue
            made.add(n)
        joined[c] = made

    def linked(a, b):
        return b in joined.get(a, ()) or a in joined.get(b, ())

    warnings = []
    resting = set()
    for c in sorted(cells, key=lambda k: k[1]):
        x, y, z = c
        if y == 1 or (x, y - 1, z) in cells:
            resting.add(c)
    for c in cells:
        if c in resting:
            continue
        x, y, z = c
        if ((x + 1, y, z) in cells) or ((x - 1, y, z) in cells):
            d = (1, 0, 0)
        else:
            d = (0, 0, 1)
        for n in ((x + d[0], y, z + d[2]), (x - d[0], y, z - d[2])):
            if n in cells and not linked(c, n):
                warnings.append(f"{level.name}: span cell {c} not joined to {n}")
    return warnings


def check_level(level):
    errors = []
    for (x, y, z), m in level.cells.items():
        if not (-BOX <= x <= BOX and -BOX <= z <= BOX):
            errors.append(f"{level.name}: cell {(x, y, z)} outside -{BOX}..{BOX}")
        if not (1 <= y <= 200):
            errors.append(f"{level.name}: cell {(x, y, z)} height outside 1..200")
        if not (0 <= m < MATERIAL_COUNT):
            errors.append(f"{level.name}: cell {(x, y, z)} material {m}")
    for c in support_problems(level.cells):
        errors.append(f"{level.name}: cell {c} is not supported")
    for b in level.barrels:
        x, y, z = b
        if b in level.cells or level.barrels.count(b) > 1:
            errors.append(f"{level.name}: barrel {b} shares its cell")
        if not (-BOX <= x <= BOX and -BOX <= z <= BOX and 1 <= y <= 200):
            errors.append(f"{level.name}: barrel {b} outside the level box")
        if y > 1 and (x, y - 1, z) not in level.cells:
            errors.append(f"{level.name}: barrel {b} stands on nothing")
    return errors


# Levels ---------------------------------------------------------------------


def instance(conn=1.0, health=1.0, earnings=25.0):
    return {
        "username": "Demolab",
        "author": 0,
        "played": 0,
        "terrainID": -1,
        "gravity": -1,
        "connectionForceMult": conn,
        "objectHealth": health,
        "maxEarnings": earnings,
    }


def campaign(s1, s2, s3, s4, fire):
    return {
        "star1Precentage": s1,
        "star2Precentage": s2,
        "star3Precentage": s3,
        "star4Precentage": s4,
        "maxFirePower": fire,
    }


def garden_wall():
    lv = Level("Garden Wall")
    lv.box(-2, 2, 1, 2, 0, 0, BR)
    return lv


def woodshed():
    lv = Level("Woodshed")
    lv.ring(-2, 1, 1, 3, -1, 1, WO)
    lv.remove(-1, 1, -1)  # door
    lv.remove(-1, 2, -1)
    lv.box(-2, 1, 4, 4, -1, 1, WO)  # flat roof
    lv.barrel(0, 1, 0)  # fuel stored inside
    lv.barrel(3, 1, 0)
    return lv


def glass_pavilion():
    lv = Level("Glass Pavilion")
    lv.ring(-2, 2, 1, 4, -2, 2, GL)
    for x in (-2, 2):
        for z in (-2, 2):
            for y in range(1, 5):
                lv.put(x, y, z, CO)
    lv.box(-2, 2, 5, 5, -2, 2, CO)
    return lv


def brick_tower():
    lv = Level("Brick Tower")
    lv.ring(-2, 1, 1, 14, -2, 1, BR)
    lv.merlons(-2, 1, 15, -2, 1, BR)
    return lv


def footbridge():
    lv = Level("Stone Footbridge")
    for px in (-4, 2):
        lv.box(px, px + 1, 1, 5, 0, 1, DR)
    lv.box(-4, 3, 6, 6, 0, 1, WO)  # deck: 4-block span between the piers
    # Stairs down on both sides.
    for i in range(1, 6):
        h = 6 - i
        lv.box(-4 - i, -4 - i, 1, h, 0, 1, PR)
        lv.box(3 + i, 3 + i, 1, h, 0, 1, PR)
    return lv


def step_pyramid():
    lv = Level("Step Pyramid")
    lv.pyramid(0, 0, 4, 1, lambda layer, h: DR if layer == 4 else (PR if layer % 2 == 0 else BR))
    return lv


def house(lv, x0, z0, wall, roof, win, depth=8, height=3, door=True):
    """Six wide (x), `depth` deep (z), walls `height` high, gable roof along z."""
    x1, z1 = x0 + 5, z0 + depth - 1
    lv.ring(x0, x1, 1, height, z0, z1, wall)
    if door:
        lv.remove(x0 + 2, 1, z0)
        lv.remove(x0 + 2, 2, z0)
    lv.windows(x0, x1, 1, height, z0, z1, rows={2}, every=2, m=win)
    lv.gable_roof(x0, x1, height + 1, z0, z1, roof)


def farmhouse():
    lv = Level("Farmhouse")
    house(lv, -6, -4, BR, WO, GL)
    # Chimney up the side wall, past the roof edge.
    for y in range(1, 8):
        lv.put(-6, y, 2, BR)
    # A wooden barn beside it.
    lv.ring(2, 7, 1, 4, -3, 3, WO)
    lv.remove(4, 1, -3)
    lv.remove(5, 1, -3)
    lv.remove(4, 2, -3)
    lv.remove(5, 2, -3)
    lv.gable_roof(2, 7, 5, -3, 3, WO)
    # A line of fuel drums leading in through the barn door: one sets off the next.
    for z in (-7, -5, -3, -1, 1):
        lv.barrel(4, 1, z)
    return lv


def frozen_spire():
    lv = Level("Frozen Spire")
    lv.ring(-2, 2, 1, 20, -2, 2, IC)
    for y in (5, 10, 15):  # light-metal bands hold nothing up but stand out
        for x in range(-2, 3):
            for z in range(-2, 3):
                if lv.has(x, y, z):
                    lv.put(x, y, z, LM)
    lv.ring(-2, 2, 21, 22, -2, 2, GL)  # glass crown
    return lv


def steel_bunker():
    lv = Level("Steel Bunker")
    x0, x1, z0, z1 = -5, 5, -4, 3
    lv.ring(x0, x1, 1, 3, z0, z1, HM)
    for z in range(z0 + 1, z1):
        for y in range(1, 4):
            lv.add(0, y, z, HM)  # inner wall keeps the roof spans at four
    # Firing slits in the front wall.
    for x in (-3, -2, 2, 3):
        lv.remove(x, 2, z0)
    lv.box(x0, x1, 4, 4, z0, z1, HM)
    # Concrete berm in front.
    lv.box(-6, 6, 1, 2, -7, -7, CO)
    lv.box(-6, 6, 1, 1, -8, -8, CO)
    return lv


def row_houses():
    lv = Level("Row Houses")
    house(lv, -12, -4, BR, WO, GL)
    house(lv, -5, -4, CO, WO, GL, height=4)
    house(lv, 2, -4, BR, BR, GL)
    house(lv, 9, -4, PR, WO, GL)
    # Garden walls between the houses.
    for x in (-6, 1, 8):
        lv.box(x, x, 1, 2, -4, 3, BR)
    return lv


def viaduct():
    lv = Level("Canal Viaduct")
    piers = list(range(-26, 24, 6))
    for px in piers:
        lv.box(px, px + 1, 1, 7, -1, 1, DR)
    x_end = piers[-1] + 1
    lv.box(piers[0], x_end, 8, 8, -1, 1, BR)
    for px in piers:  # parapet posts stand on the piers only
        for z in (-1, 1):
            lv.add(px, 9, z, BR)
            lv.add(px + 1, 9, z, BR)
    return lv


def sun_pyramid():
    lv = Level("Sun Pyramid")
    lv.pyramid(0, 0, 7, 1, lambda layer, h: CO if layer % 3 == 2 else PR, top=2)
    # Temple on the top platform.
    lv.ring(-1, 1, 7, 8, -1, 1, DR)
    lv.remove(0, 7, -1)
    lv.box(-1, 1, 9, 9, -1, 1, DR)
    return lv


def grain_silos():
    lv = Level("Grain Silos")
    lv.box(-13, 13, 1, 1, -4, 4, CO)  # concrete apron
    for cx in (-8, 0, 8):
        lv.round_tower(cx, 0, 3, 2, 15, LM)
        for x, z in circle_cells(cx, 0, 3):
            for y in (5, 10, 15):
                lv.put(x, y, z, HM)  # steel hoops
    # Wooden conveyor towers between the silos.
    for cx in (-4, 4):
        lv.box(cx, cx, 2, 12, 0, 0, WO)
    return lv


def office_tower(lv, x0, x1, z0, z1, top):
    """A concrete shell with a floor every four storeys, glass window bands and an entrance."""
    lv.ring(x0, x1, 1, top, z0, z1, CO)
    for y in range(5, top + 1, 4):
        lv.box(x0 + 1, x1 - 1, y, y, z0 + 1, z1 - 1, CO)
    rows = {y for y in range(2, top) if y % 4 in (2, 3)}
    lv.windows(x0, x1, 1, top, z0, z1, rows=rows, every=1, m=GL)
    # Entrance: two wide, three high, lintel above.
    for x in (-1, 0):
        for y in (1, 2, 3):
            lv.remove(x, y, z0)


def office_block():
    lv = Level("Office Block")
    office_tower(lv, -3, 2, -4, 3, 17)
    return lv


def curtain_wall(lv, x0, x1, z0, z1, height, m):
    """A battlemented wall round the area with a gate in the south side: two wide, three high,
    a lintel above and no merlon over it."""
    lv.ring(x0, x1, 1, height, z0, z1, m)
    lv.merlons(x0, x1, height + 1, z0, z1, m)
    for x in (-1, 0):
        for y in (1, 2, 3):
            lv.remove(x, y, z0)
        lv.remove(x, height + 1, z0)


def harbour_fort():
    lv = Level("Harbour Fort")
    x0, x1, z0, z1 = -10, 9, -10, 9
    curtain_wall(lv, x0, x1, z0, z1, 4, DR)
    # Corner towers, hollow, taller than the walls.
    for tx, tz in ((x0 - 1, z0 - 1), (x1 - 2, z0 - 1), (x0 - 1, z1 - 2), (x1 - 2, z1 - 2)):
        for y in range(1, 9):
            for z in range(tz, tz + 4):
                for x in range(tx, tx + 4):
                    if x in (tx, tx + 3) or z in (tz, tz + 3):
                        lv.put(x, y, z, CO)
                    else:
                        lv.remove(x, y, z)
        lv.merlons(tx, tx + 3, 9, tz, tz + 3, CO)
    # Wooden storehouse inside.
    lv.ring(2, 5, 1, 3, 2, 6, WO)
    lv.box(2, 5, 4, 4, 2, 6, WO)
    lv.barrel(3, 1, 4)  # powder store
    lv.barrel(4, 1, 4)
    lv.barrel(-6, 1, -6)
    lv.barrel(-4, 1, -6)
    return lv


def castle_keep():
    lv = Level("Castle Keep")
    # Keep: hollow, two blocks thick walls, open top with battlements.
    lv.ring(-4, 3, 1, 14, -4, 3, BR)
    lv.merlons(-4, 3, 15, -4, 3, BR)
    for y in (6, 11):
        lv.windows(-4, 3, y, y, -4, 3, rows={y}, every=3, m=GL)
    # Curtain wall around the keep.
    x0, x1, z0, z1 = -12, 11, -12, 11
    curtain_wall(lv, x0, x1, z0, z1, 5, DR)
    # Round towers on the corners.
    for cx, cz in ((x0, z0), (x1, z0), (x0, z1), (x1, z1)):
        for y in range(1, 10):
            for x, z in circle_cells(cx, cz, 2):
                lv.put(x, y, z, CO)
        for x, z in circle_cells(cx, cz, 2):
            if (x + z) % 2 == 0:
                lv.put(x, 10, z, CO)
        hollow_out(lv, cx, cz, 2, 1, 10)
    clean_unsupported_merlons(lv)
    return lv


def clean_unsupported_merlons(lv):
    """Drops cells that crossings of towers and walls left without a cell below."""
    changed = True
    while changed:
        changed = False
        for c in support_problems(lv.cells):
            lv.remove(*c)
            changed = True


def ice_palace():
    lv = Level("Ice Palace")
    # Main hall: ice walls, glass windows, inner walls keep the ceiling spans short.
    x0, x1, z0, z1 = -10, 10, -6, 6
    lv.ring(x0, x1, 1, 8, z0, z1, IC)
    for x in (-5, 0, 5):
        lv.box(x, x, 1, 8, z0 + 1, z1 - 1, IC)
    lv.windows(x0, x1, 1, 8, z0, z1, rows={3, 4, 6}, every=2, m=GL)
    lv.box(x0, x1, 9, 9, z0, z1, IC)
    # Spires on the corners and over the middle.
    for cx, cz in ((x0, z0), (x1, z0), (x0, z1), (x1, z1)):
        for y in range(1, 15):
            for dx in (0, 1) if cx < 0 else (-1, 0):
                for dz in (0, 1) if cz < 0 else (-1, 0):
                    lv.put(cx + dx, y, cz + dz, IC)
        for y in range(15, 18):
            lv.put(cx, y, cz, GL)
    lv.ring(-2, 2, 10, 16, -2, 2, IC)
    lv.box(-2, 2, 17, 17, -2, 2, GL)
    lv.box(0, 0, 18, 20, 0, 0, GL)
    # Frozen lake wall in front.
    lv.box(-12, 12, 1, 2, -9, -9, IC)
    return lv


def skyscraper():
    lv = Level("Skyscraper")
    top = 41
    office_tower(lv, -3, 2, -5, 4, top)
    # Roof plant room and mast.
    lv.ring(-2, 1, top + 1, top + 2, -2, 1, LM)
    lv.box(-1, -1, top + 1, top + 8, -1, -1, LM)
    return lv


def citadel():
    lv = Level("Citadel")
    # Heavy-metal keep lined with concrete, a dense-rock curtain wall and eight towers.
    lv.ring(-4, 4, 1, 12, -4, 4, HM)
    lv.ring(-3, 3, 1, 12, -3, 3, CO)
    lv.merlons(-4, 4, 13, -4, 4, HM)
    for x in (-1, 0, 1):
        for y in (1, 2):
            lv.remove(x, y, -4)
            lv.remove(x, y, -3)
    x0, x1, z0, z1 = -15, 15, -15, 15
    lv.ring(x0, x1, 1, 5, z0, z1, DR)
    lv.merlons(x0, x1, 6, z0, z1, DR)
    for cx, cz in ((x0, z0), (x1, z0), (x0, z1), (x1, z1), (0, z1), (x0, 0), (x1, 0)):
        for y in range(1, 10):
            for x, z in circle_cells(cx, cz, 2):
                lv.put(x, y, z, CO)
        for x, z in circle_cells(cx, cz, 2):
            if (x + z) % 2 == 0:
                lv.put(x, 10, z, CO)
        hollow_out(lv, cx, cz, 2, 1, 10)
    # Gatehouse: two heavy-metal towers either side of a three-wide gate.
    for gx in (-4, 2):
        for y in range(1, 10):
            for z in range(z0 - 1, z0 + 2):
                for x in range(gx, gx + 3):
                    lv.put(x, y, z, HM)
    for x in (-1, 0, 1):
        for y in (1, 2, 3, 4):
            lv.remove(x, y, z0)
    clean_unsupported_merlons(lv)
    return lv


def great_pyramid():
    lv = Level("Great Pyramid")
    lv.pyramid(0, 0, 10, 1, lambda layer, h: DR if h == 0 else (PR if layer % 4 else CO))
    # Dense-rock casing on the outer ring of every layer.
    for (x, y, z), m in list(lv.cells.items()):
        h = 10 - (y - 1)
        if max(abs(x), abs(z)) == h:
            lv.put(x, y, z, DR)
    return lv


def twin_towers():
    lv = Level("Twin Towers")
    top = 30
    for x0 in (-7, 2):
        x1, z0, z1 = x0 + 5, -3, 2
        lv.ring(x0, x1, 1, top, z0, z1, CO)
        for y in range(5, top + 1, 5):
            lv.box(x0 + 1, x1 - 1, y, y, z0 + 1, z1 - 1, CO)
        rows = {y for y in range(2, top) if y % 5 in (2, 3)}
        lv.windows(x0, x1, 1, top, z0, z1, rows=rows, every=1, m=GL)
    # Skybridge: three blocks between the inner walls, two wide.
    lv.box(-1, 1, 20, 20, -1, 0, LM)
    return lv


def steel_mill():
    lv = Level("Steel Mill")
    # Hall: light-metal walls, heavy-metal pillar walls every five cells with arches.
    x0, x1, z0, z1 = -15, 15, -6, 6
    lv.ring(x0, x1, 1, 7, z0, z1, LM)
    for x in range(x0 + 5, x1, 5):
        for z in range(z0 + 1, z1):
            for y in range(1, 8):
                if -2 <= z <= 1 and y <= 4:
                    continue  # arch: a four-wide opening under a heavy-metal lintel
                lv.add(x, y, z, HM)
    lv.box(x0, x1, 8, 8, z0, z1, LM)
    # Chimneys on the pillar walls.
    for x in (-10, 0, 10):
        for y in range(9, 21):
            lv.add(x, y, 4, BR)
            lv.add(x, y, 5, BR)
    # Drums along the hall floor, through the arch of a pillar wall.
    for x in (-14, -12, -10, -8, -6):
        lv.barrel(x, 1, -1)
    return lv


def mountain_village():
    lv = Level("Timber Village")
    spots = [(-24, -20), (-14, -20), (6, -20), (16, -20), (-24, 12), (-14, 12), (6, 12), (16, 12)]
    for i, (x0, z0) in enumerate(spots):
        wall = WO if i % 3 else BR
        house(lv, x0, z0, wall, WO, GL, depth=6, height=3)
    # Church in the square with a tower.
    lv.ring(-6, -1, 1, 5, -4, 5, PR)
    lv.windows(-6, -1, 1, 5, -4, 5, rows={3, 4}, every=2, m=GL)
    lv.remove(-4, 1, -4)
    lv.remove(-4, 2, -4)
    lv.gable_roof(-6, -1, 6, -4, 5, WO)
    lv.ring(2, 5, 1, 16, -2, 1, PR)
    lv.box(2, 5, 17, 17, -2, 1, WO)
    lv.box(3, 4, 18, 20, -1, 0, WO)
    return lv


def high_rise_district():
    lv = Level("Glass District")
    # Three hollow glass-and-light-metal towers of different heights with floors.
    for x0, top in ((-20, 17), (-3, 25), (14, 13)):
        x1, z0, z1 = x0 + 5, -4, 3
        lv.ring(x0, x1, 1, top, z0, z1, LM)
        for y in range(5, top + 1, 4):
            lv.box(x0 + 1, x1 - 1, y, y, z0 + 1, z1 - 1, CO)
        rows = {y for y in range(1, top) if y % 4 != 1}
        lv.windows(x0, x1, 1, top, z0, z1, rows=rows, every=1, m=GL)
    # Rubber safety barriers along the street.
    lv.box(-22, 21, 1, 1, -8, -8, RU)
    return lv


PACKS = [
    {
        "packName": "First Cracks",
        "starsRequiredForPack": 0,
        "starsRequired": [0, 1, 2, 4, 6, 8, 10, 13],
        "levels": [
            (garden_wall, instance(earnings=10), campaign(25, 50, 75, 99, 30)),
            (woodshed, instance(earnings=12), campaign(25, 50, 75, 99, 40)),
            (glass_pavilion, instance(earnings=15), campaign(25, 50, 75, 99, 40)),
            (footbridge, instance(earnings=18), campaign(30, 55, 75, 98, 60)),
            (brick_tower, instance(earnings=20), campaign(30, 50, 75, 98, 60)),
            (step_pyramid, instance(earnings=25), campaign(25, 50, 70, 95, 90)),
            (farmhouse, instance(earnings=30), campaign(30, 55, 75, 97, 90)),
            (frozen_spire, instance(earnings=35), campaign(35, 60, 80, 98, 100)),
        ],
    },
    {
        "packName": "Old Town",
        "starsRequiredForPack": 14,
        "starsRequired": [0, 2, 4, 6, 9, 12, 15, 18],
        "levels": [
            (steel_bunker, instance(conn=1.2, health=1.5, earnings=40), campaign(25, 45, 70, 95, 120)),
            (office_block, instance(conn=1.2, earnings=45), campaign(30, 55, 75, 95, 120)),
            (viaduct, instance(earnings=50), campaign(30, 50, 75, 95, 130)),
            (sun_pyramid, instance(earnings=55), campaign(25, 45, 65, 90, 150)),
            (harbour_fort, instance(earnings=60), campaign(25, 50, 70, 92, 150)),
            (row_houses, instance(earnings=65), campaign(30, 55, 75, 96, 160)),
            (grain_silos, instance(earnings=70), campaign(30, 55, 75, 95, 180)),
            (castle_keep, instance(conn=1.2, earnings=80), campaign(25, 45, 65, 90, 200)),
        ],
    },
    {
        "packName": "Grand Demolitions",
        "starsRequiredForPack": 36,
        "starsRequired": [0, 2, 4, 7, 10, 13, 16, 20],
        "levels": [
            (ice_palace, instance(earnings=90), campaign(30, 55, 75, 95, 200)),
            (steel_mill, instance(conn=1.3, health=1.2, earnings=95), campaign(25, 45, 65, 90, 220)),
            (mountain_village, instance(earnings=100), campaign(30, 50, 70, 92, 240)),
            (twin_towers, instance(conn=1.2, earnings=110), campaign(30, 50, 70, 90, 260)),
            (skyscraper, instance(conn=1.5, earnings=120), campaign(25, 45, 65, 88, 280)),
            (high_rise_district, instance(conn=1.2, earnings=130), campaign(25, 45, 65, 88, 280)),
            (great_pyramid, instance(conn=1.3, health=1.3, earnings=140), campaign(20, 40, 60, 85, 300)),
            (citadel, instance(conn=1.5, health=1.5, earnings=160), campaign(20, 40, 60, 85, 350)),
        ],
    },
]


def pack_json(pack, levels):
    """Writes a pack with one line per level field group; each level's map is on its own line."""
    out = ["{"]
    out.append(f'  "packName": {json.dumps(pack["packName"])},')
    out.append(f'  "starsRequiredForPack": {pack["starsRequiredForPack"]},')
    out.append(f'  "starsRequired": {json.dumps(pack["starsRequired"])},')
    out.append('  "levels": [')
    for i, lv in enumerate(levels):
        out.append("    {")
        out.append(f'      "name": {json.dumps(lv.name)},')
        out.append(f'      "instance": {json.dumps(lv.instance)},')
        out.append(f'      "campaign": {json.dumps(lv.campaign)},')
        if lv.barrels:
            out.append(f'      "barrels": {json.dumps([list(b) for b in lv.barrels])},')
        out.append(f'      "map": {json.dumps(lv.map_text())}')
        out.append("    }" + ("," if i + 1 < len(levels) else ""))
    out.append("  ]")
    out.append("}")
    return "\n".join(out) + "\n"


def build():
    built = []
    problems = []
    warnings = []
    for pack in PACKS:
        levels = []
        for make, inst, camp in pack["levels"]:
            lv = make()
            lv.instance = inst
            lv.campaign = camp
            problems += check_level(lv)
            warnings += joint_warnings(lv)
            levels.append(lv)
        if len(pack["starsRequired"]) != len(levels):
            problems.append(f'{pack["packName"]}: starsRequired has {len(pack["starsRequired"])} entries')
        built.append((pack, levels))
    return built, problems, warnings


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed files, write nothing")
    ap.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "..", "content"))
    args = ap.parse_args()

    built, problems, warnings = build()
    for w in warnings:
        print("warning:", w, file=sys.stderr)
    if problems:
        for p in problems:
            print("error:", p, file=sys.stderr)
        return 1

    pack_dir = os.path.join(args.content, "packs")
    os.makedirs(pack_dir, exist_ok=True)
    stale = []
    for n, (pack, levels) in enumerate(built):
        text = pack_json(pack, levels)
        path = os.path.join(pack_dir, f"pack{n}.json")
        old = open(path).read() if os.path.exists(path) else None
        if args.check:
            if old != text:
                stale.append(path)
        elif old != text:
            with open(path, "w") as f:
                f.write(text)
        for i, lv in enumerate(levels):
            print(f"pack {n} level {i}: {lv.name} ({len(lv.cells)} blocks)")
    if stale:
        for s in stale:
            print("out of date:", s, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
