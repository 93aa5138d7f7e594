#!/usr/bin/env python3
"""The include graph between the subsystem folders of src/: one line per edge
("booths -> state  12"), then the cycles, if any. A folder is src/<name>, with its ui/
folder and the application's and the simulators' sub-folders counted apart (app/office ...)."""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    if len(parts) < 2:
        return None
    # The application's and the simulators' folders are a library each, as are ui/ and raw/.
    if len(parts) >= 3 and (parts[0] in ("app", "simulators") or parts[1] in ("ui", "raw")):
        return parts[0] + "/" + parts[1]
    return parts[0]


def main():
    edges = defaultdict(int)
    for dirpath, _, files in os.walk(ROOT):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            source = folder_of(os.path.relpath(full, ROOT).replace(os.sep, "/"))
            with open(full, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = folder_of(m.group(1))
                    if target and source and target != source and \
                            os.path.exists(os.path.join(ROOT, m.group(1))):
                        edges[(source, target)] += 1
    for (a, b), n in sorted(edges.items()):
        print(f"{a} -> {b}  {n}")
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    cycles = []
    for a, b in edges:
        # a -> b and b reaches a: a cycle through this edge
        seen, stack = set(), [b]
        while stack:
            n = stack.pop()
            if n == a:
                cycles.append((a, b))
                break
            if n in seen:
                continue
            seen.add(n)
            stack.extend(graph[n])
    for a, b in sorted(cycles):
        print(f"cycle through {a} -> {b}")
    if not cycles:
        print("no cycle: every include points down")
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
