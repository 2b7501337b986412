"""The levels of the catalogue as the sweep needs them: packs in the game's order, each level's
name and the centres of its blocks, read from the builder's map text in content/packs."""

import json
import os
import re


class CatalogueError(Exception):
    """A pack file the sweep cannot read; the message names the file and the place."""


class Level:
    def __init__(self, pack, index, name, blocks):
        self.pack = pack
        self.index = index
        self.name = name
        self.blocks = blocks  # [(x, y, z)], block centres in world metres

    @property
    def key(self):
        return (self.pack, self.index)

    def label(self):
        return "%d/%d %s" % (self.pack, self.index, self.name)


_PACK_FILE = re.compile(r"^pack(\d+)\.json$")


def _pack_files(packs_dir):
    # The game's rule: pack<N>.json, N a whole number, taken in the order of N.
    try:
        names = os.listdir(packs_dir)
    except OSError as e:
        raise CatalogueError("%s: cannot list the pack files: %s" % (packs_dir, e.strerror))
    found = []
    for name in names:
        m = _PACK_FILE.match(name)
        if m:
            found.append((int(m.group(1)), os.path.join(packs_dir, name)))
    found.sort()
    return [path for _, path in found]


def parse_map_text(text, where):
    """Block centres of a map text: "x/y/z/material/shape" records joined by '|'."""
    blocks = []
    for n, record in enumerate(text.split("|")):
        if not record:
            continue
        fields = record.split("/")
        if len(fields) != 5:
            raise CatalogueError("%s, block %d: \"%s\" is not x/y/z/material/shape" % (where, n, record))
        try:
            x, y, z = (int(f) for f in fields[:3])
        except ValueError:
            raise CatalogueError("%s, block %d: \"%s\" has a position that is not whole numbers"
                                 % (where, n, record))
        blocks.append((x, y, z))
    return blocks


def load_levels(content_dir):
    """All levels, pack by pack. Packs without a level are left out, as the game leaves them out,
    so the pack numbers here are the ones scenarios use."""
    packs_dir = os.path.join(content_dir, "packs")
    levels = []
    pack_number = 0
    for path in _pack_files(packs_dir):
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except OSError as e:
            raise CatalogueError("%s: cannot read: %s" % (path, e.strerror))
        except ValueError as e:
            raise CatalogueError("%s: not valid JSON: %s" % (path, e))
        entries = doc.get("levels") if isinstance(doc, dict) else None
        if not isinstance(entries, list):
            raise CatalogueError("%s: needs a \"levels\" array" % path)
        pack_levels = []
        for i, entry in enumerate(entries):
            where = "%s, level %d" % (path, i)
            if not isinstance(entry, dict) or not isinstance(entry.get("map"), str):
                raise CatalogueError("%s: needs a \"map\" text" % where)
            blocks = parse_map_text(entry["map"], where)
            if not blocks:
                raise CatalogueError("%s: the map has no block" % where)
            pack_levels.append(Level(pack_number, i, str(entry.get("name", "")), blocks))
        if pack_levels:
            levels.extend(pack_levels)
            pack_number += 1
    if not levels:
        raise CatalogueError("%s: no level found" % packs_dir)
    return levels
