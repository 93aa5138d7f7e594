#!/usr/bin/env python3
"""The layering guard: every library has a rank (the table in docs/ARCHITECTURE.md, read from
there), and a file may include, and a library may link, only libraries of a lower rank. Files
of one row may use each other. Every folder of src/ and tools/ with sources must have a row.
Programs (add_executable) and plug-ins (add_library MODULE) sit above every library.

  scripts/layering.py [--root DIR] [--table FILE]

Prints each violation and exits 1; prints a summary and exits 0 when there is none."""
import argparse
import os
import re
import sys

PROGRAM_RANK = 1000
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ROW = re.compile(r'^\|\s*(\d+)\s*\|\s*`([^`]+)`\s*\|\s*([^|]*)\|')


def read_table(path):
    """Rows of the rank table: (rank, folder, [libraries])."""
    rows = []
    in_table = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "<!-- rank table -->" in line:
                in_table = True
                continue
            if in_table:
                m = ROW.match(line)
                if m:
                    libraries = re.findall(r"`([^`]+)`", m.group(3))
                    rows.append((int(m.group(1)), m.group(2).rstrip("/"), libraries))
                elif rows and not line.startswith("|"):
                    break
    if not rows:
        sys.exit(f"{path}: no rank table (a '<!-- rank table -->' line, then its rows)")
    return rows


def cmake_targets(root):
    """Per CMakeLists folder: the libraries and programs it defines, their sources, and the
    links of each target."""
    kinds, sources, links = {}, {}, []
    call = re.compile(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)",
                      re.S)
    for top in ("src", "tools"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
            rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
            for m in call.finditer(text):
                words = m.group(2).split()
                if not words:
                    continue
                name, rest = words[0], words[1:]
                if m.group(1) == "target_link_libraries":
                    for lib in rest:
                        if lib not in ("PUBLIC", "PRIVATE", "INTERFACE"):
                            links.append((rel, name, lib))
                    continue
                program = m.group(1) == "add_executable" or "MODULE" in rest
                kinds[name] = (rel, program)
                for word in rest:
                    if word.endswith(".cpp"):
                        sources[os.path.normpath(os.path.join(rel, word))] = program
    return kinds, sources, links


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(here, ".."))
    parser.add_argument("--table", default=None)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    rows = read_table(args.table or os.path.join(root, "docs", "ARCHITECTURE.md"))
    by_library = {lib: (rank, folder) for rank, folder, libs in rows for lib in libs}
    folders = sorted(((folder, rank) for rank, folder, _ in rows), key=lambda r: -len(r[0]))
    kinds, program_sources, links = cmake_targets(root)
    problems = []

    def row_of(path):
        for folder, rank in folders:
            if path == folder or path.startswith(folder + "/"):
                return folder, rank
        return None

    def place(path):
        """(row folder, rank) of a source file; programs' own files rank above all."""
        row = row_of(path)
        if row and program_sources.get(os.path.normpath(path)):
            return row[0] + " (program)", PROGRAM_RANK
        return row

    files = []
    for top in ("src", "tools"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root)
                                 .replace(os.sep, "/"))
    known = set(files)

    def resolve(source, target):
        for candidate in (f"src/{target}", os.path.normpath(
                os.path.join(os.path.dirname(source), target)).replace(os.sep, "/"),
                f"tools/{target}"):
            if candidate in known:
                return candidate
        if "/" not in target:  # a library's own include folder ("KabSim.h")
            found = [f for f in known if f.endswith("/" + target)]
            if len(found) == 1:
                return found[0]
        return None

    unranked = set()
    edges = 0
    for source in sorted(files):
        here_place = place(source)
        if here_place is None:
            unranked.add(os.path.dirname(source))
            continue
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(source, m.group(1))
                if target is None:
                    continue  # a generated or system header
                there = row_of(target)
                if there is None:
                    unranked.add(os.path.dirname(target))
                    continue
                if there[0] == here_place[0].replace(" (program)", "") and \
                        here_place[1] != PROGRAM_RANK:
                    continue
                if there[0] == here_place[0]:
                    continue
                edges += 1
                if there[1] >= here_place[1]:
                    problems.append(f"{source}:{number}: includes {target} of {there[0]} "
                                    f"(rank {there[1]}), not below {here_place[0]} "
                                    f"(rank {here_place[1]})")
    for folder in sorted(unranked):
        problems.append(f"{folder}: not in the rank table")

    def target_rank(name):
        if name in by_library:
            return by_library[name]
        if name in kinds and kinds[name][1]:
            return PROGRAM_RANK, kinds[name][0] + " (program)"
        if name in kinds:  # a library the table does not name takes its folder's row
            row = row_of(kinds[name][0])
            if row:
                return row[1], row[0]
        return None

    for folder, name, lib in links:
        if not lib.startswith("miradel"):
            continue  # outside libraries (Qt, SQLiteCpp ...) sit below everything
        mine, theirs = target_rank(name), target_rank(lib)
        if mine is None:
            problems.append(f"{folder}/CMakeLists.txt: {name} is not in the rank table")
            continue
        if theirs is None:
            problems.append(f"{folder}/CMakeLists.txt: {lib} is not in the rank table")
            continue
        same_row = mine[1] == theirs[1] and mine[0] != PROGRAM_RANK
        if not same_row and theirs[0] >= mine[0]:
            problems.append(f"{folder}/CMakeLists.txt: {name} (rank {mine[0]}) links {lib} "
                            f"(rank {theirs[0]})")
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"every include ({edges} between libraries) and every link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
