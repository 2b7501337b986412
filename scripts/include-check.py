#!/usr/bin/env python3
"""include-check.py [ROOT]: checks every #include under src/ and apps/ against the folder graph
drawn in docs/structure.md, and fails with one `file:line: <dir> may not include <header>` line
per include against it.

The graph is the table between the `include-graph` markers of docs/structure.md: each game folder
has a layer, and a folder may include headers of the folders of lower layers and of
src/platform/, never of its own layer or above. Besides:
  - src/platform/ includes no game header;
  - only src/platform/ includes SDL, GL, Bullet, OpenAL, ENet or SQLite headers;
  - a folder under src/ that the table does not name is an error, so a new folder gets its place.
The table of waivers below it lists includes that other branches remove; a waived include is
printed as a note, and a waiver that matches nothing any more is an error, so none outlives its
reason. Nothing is built: this runs before the compiler does.
"""
import os
import re
import sys

DOC = "docs/structure.md"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Library headers that only the engine layer may include.
ENGINE_ONLY = re.compile(
    r"^(SDL2?/|SDL[._]|GL/|GLES|epoxy/|bullet/|btBullet|BulletCollision/|BulletDynamics/|LinearMath/"
    r"|AL/|al\.h|alc\.h|enet/|sqlite3)"
)
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")


def cell(text):
    return text.strip().strip("`").strip()


def read_graph(root):
    """Returns ({folder: layer}, [(file, header, reason)]) read from the doc's two tables."""
    path = os.path.join(root, DOC)
    try:
        lines = open(path, encoding="utf-8").read().splitlines()
    except OSError as e:
        sys.exit(f"include-check: cannot read {DOC}: {e.strerror}")
    layers, waivers, section = {}, [], None
    for n, line in enumerate(lines, 1):
        marker = re.match(r"\s*<!--\s*(include-graph|include-waivers)\s+(begin|end)\s*-->", line)
        if marker:
            section = marker.group(1) if marker.group(2) == "begin" else None
            continue
        if not section or not line.strip().startswith("|"):
            continue
        cells = [cell(c) for c in line.strip().strip("|").split("|")]
        if not cells or set(cells[0]) <= set("-: ") or cells[0].lower() in ("layer", "file"):
            continue  # the header row and its rule
        if section == "include-graph":
            if len(cells) < 2 or not cells[0].isdigit():
                sys.exit(f"include-check: {DOC}:{n}: a graph row is | layer | folder | ... |")
            layers[cells[1].rstrip("/")] = int(cells[0])
        else:
            if len(cells) < 2:
                sys.exit(f"include-check: {DOC}:{n}: a waiver row is | file | header | reason |")
            waivers.append((cells[0], cells[1], cells[2] if len(cells) > 2 else ""))
    if "platform" not in layers or len(layers) < 2:
        sys.exit(f"include-check: {DOC} holds no include-graph table with platform in it")
    return layers, waivers


def sources(root, top):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(dirpath, name), root)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers, waivers = read_graph(root)
    errors, notes, used = [], [], set()

    src = os.path.join(root, "src")
    for d in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, d)) and d not in layers:
            errors.append(f"src/{d}/: folder not in the include graph of {DOC}")

    for top in ("src", "apps"):
        for rel in sources(root, top):
            parts = rel.split(os.sep)
            folder = parts[1] if top == "src" and len(parts) > 2 else None  # None: apps, top level
            for n, line in enumerate(open(os.path.join(root, rel), encoding="utf-8", errors="replace"), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, header = m.groups()
                where = f"{rel}:{n}"
                if kind == "<":
                    if folder != "platform" and ENGINE_ONLY.match(header):
                        errors.append(f"{where}: only platform may include <{header}>")
                    continue
                target = header.split("/")[0] if "/" in header else folder
                if folder is None or target is None or target == folder:
                    continue
                if target not in layers:
                    if os.path.isdir(os.path.join(src, target)):
                        errors.append(f"{where}: {target}/ is not in the include graph of {DOC}")
                    continue
                if target == "platform" or layers.get(folder, -1) > layers[target]:
                    continue
                message = f"{where}: {folder} may not include {header}"
                waiver = next((w for w in waivers if w[0] == rel and w[1] == header), None)
                if waiver:
                    used.add((waiver[0], waiver[1]))
                    notes.append(f"{message} (waived: {waiver[2]})" if waiver[2] else f"{message} (waived)")
                else:
                    errors.append(message)

    for f, h, _ in waivers:
        if (f, h) not in used:
            errors.append(f"{DOC}: waiver {f} -> {h} matches no include any more: remove it")

    for line in notes:
        print(line)
    for line in errors:
        print(line, file=sys.stderr)
    if errors:
        print(f"include-check: {len(errors)} include(s) against the graph in {DOC}", file=sys.stderr)
        return 1
    print(f"include-check: every include follows the graph in {DOC}" + (f" ({len(notes)} waived)" if notes else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
