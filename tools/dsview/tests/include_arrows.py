#!/usr/bin/env python3
"""dsview's sources live in rooms, and the arrows between them run one way:

    reading  <-  figures  <-  pictures  <-  formats  <-  commands
                                                output   <-  commands

A file may include its own room's headers and those of the rooms below it
(and the shared dsview_error.hpp at the top of src/), never a room above
it. Reading a file knows nothing of what is computed from it; a figure
knows nothing of how it is drawn or written; only the commands know the
command line.

Usage: include_arrows.py DSVIEW_SOURCE_DIR
"""
import pathlib
import re
import sys

ROOMS = ["reading", "figures", "pictures", "formats", "output", "commands"]
# Rooms of one rank, which may not include each other.
BESIDE = {("formats", "output"), ("output", "formats")}
SHARED = {"src/dsview_error.hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(src/[^"]+)"', re.MULTILINE)


def main() -> int:
    src = pathlib.Path(sys.argv[1]) / "src"
    problems = []
    found_rooms = set()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        relative = path.relative_to(src)
        if len(relative.parts) == 1:
            if f"src/{relative}" not in SHARED:
                problems.append(f"src/{relative} sits at the top of src/, outside every room")
            continue
        room = relative.parts[0]
        if room not in ROOMS:
            problems.append(f"src/{relative} is in '{room}', which is not a room ({', '.join(ROOMS)})")
            continue
        found_rooms.add(room)
        for included in INCLUDE.findall(path.read_text()):
            if included in SHARED:
                continue
            if not (src.parent / included).is_file():
                problems.append(f"src/{relative} includes {included}, which does not exist")
                continue
            target = pathlib.PurePosixPath(included).parts[1]
            if target in ROOMS and ROOMS.index(target) > ROOMS.index(room):
                problems.append(f"src/{relative} ({room}) includes {included} ({target}): an arrow upwards")
            if (room, target) in BESIDE:
                problems.append(f"src/{relative} ({room}) includes {included} ({target}): the rooms stand side by side")
    missing = [r for r in ROOMS if r not in found_rooms]
    if missing:
        problems.append(f"no sources found in {', '.join(missing)}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
