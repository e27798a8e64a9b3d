#!/usr/bin/env python3
"""Holds the includes between the folders of src/ to the table of allowed edges.

Usage: check_layers.py <table> <source directory>

Fails, naming each file and include, when a file includes a folder its own folder may not
include, when a folder is missing from the table, and when the table has a cycle.
"""
import re
import sys
from pathlib import Path

FOLDER_INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')


def read_table(path):
    """The table as {folder: [folders on its line]}, in the table's order."""
    table = {}
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, sep, edges = line.partition(":")
        if not sep or not folder.strip():
            raise SystemExit(f"{path}:{number}: expected 'folder: folders it may include'")
        table[folder.strip()] = edges.split()
    return table


def table_faults(table):
    """Edges to folders the table does not list, and every cycle, as texts."""
    faults = [f"table: {folder} may include {edge}, which the table does not list"
              for folder, edges in table.items() for edge in edges if edge not in table]
    state = {}  # folder -> "open" while its edges are walked, "done" after

    def walk(folder, trail):
        state[folder] = "open"
        for edge in table.get(folder, []):
            if state.get(edge) == "open":
                cycle = trail[trail.index(edge):] + [edge]
                faults.append("table: cycle " + " -> ".join(cycle))
            elif edge in table and edge not in state:
                walk(edge, trail + [edge])
        state[folder] = "done"

    for folder in table:
        if folder not in state:
            walk(folder, [folder])
    return faults


def reachable(table, folder):
    """The folders `folder` may include: those on its line and, through them, theirs."""
    seen, pending = set(), list(table.get(folder, []))
    while pending:
        edge = pending.pop()
        if edge not in seen:
            seen.add(edge)
            pending.extend(table.get(edge, []))
    return seen


def include_faults(table, source_dir):
    """Each include of a folder outside what the including file's folder may include."""
    faults = []
    source_dir = Path(source_dir)
    allowed = {folder: reachable(table, folder) | {folder} for folder in table}
    for path in sorted(p for p in source_dir.rglob("*") if p.is_file()):
        relative = path.relative_to(source_dir)
        if len(relative.parts) < 2 or path.suffix not in {".h", ".cpp"}:
            continue
        folder = relative.parts[0]
        if folder not in table:
            faults.append(f"src/{relative}: folder {folder} is not in the table")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = FOLDER_INCLUDE.match(line)
            if match and match.group(1) not in allowed[folder]:
                faults.append(f"src/{relative}:{number}: {line.strip()} "
                              f"({folder} may not include {match.group(1)})")
    return faults


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    table = read_table(argv[1])
    faults = table_faults(table) + include_faults(table, argv[2])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or edge(s) outside the table {argv[1]}")
        return 1
    print(f"every folder include under {argv[2]} is in the table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
