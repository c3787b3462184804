#!/usr/bin/env python3
"""Checks that the folders of a tree include one another in one direction only.

The rule is a README's layer table: the first table whose last column is headed "may include".
Each row names a folder in its first column (`Text/`, `producer/tools/`) and, in its last, the
folders its headers and sources may include (other words in that column, outside libraries, are
not rules). The check fails on:
- a file that includes a header of a folder its row does not name (an upward include);
- a file outside every folder of the table, or a folder of the table found in no tree (a folder
  missing from the table, or one the table still names after it went);
- a "may include" naming a folder the table does not list, or, with --order, one on the wrong side
  of its row (`down`: the table runs from the top layer down, so a row names only rows below it;
  `up`: from the bottom layer up, so a row names only rows above it);
- rows that would let folders include one another in a circle.

  check_layers.py README --tree DIR [--tree DIR]... [--skip NAME]... [--order down|up]

Each tree's files (.hpp, .cpp) belong to the longest folder of the table their path inside the
tree starts with. An include names the headers of the trees whose path ends with what it says
("OpenEpisode.hpp", "Corvane/Backend/Texts.hpp") or whose path it ends with ("Tandry/Text/UTF8.hpp"
names Text/UTF8.hpp); one beside the including file, or of its own folder, is taken first. A
directory whose name, or path inside its tree, is a skipped one is not read (tests, which may use
anything they test).
"""

import argparse
import os
import re
import sys

FOLDER = re.compile(r"`([A-Za-z][A-Za-z0-9_/]*)/`")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def layer_table(readme):
    """The folders of the first table headed "may include" (in the table's order), and what each
    may include."""
    allowed = {}
    with open(readme, encoding="utf-8") as text:
        lines = text.read().splitlines()
    for at, line in enumerate(lines):
        if not line.startswith("|") or cells(line)[-1] != "may include":
            continue
        for row in lines[at + 2 :]:
            if not row.startswith("|"):
                break
            columns = cells(row)
            named = FOLDER.fullmatch(columns[0])
            if named:
                allowed[named.group(1)] = set(FOLDER.findall(columns[-1]))
        break
    return allowed


def circle(allowed):
    """A circle of folders that may include one another, or None."""
    state = {}
    path = []

    def visit(folder):
        state[folder] = "open"
        path.append(folder)
        for lower in sorted(allowed.get(folder, ())):
            if state.get(lower) == "open":
                return path[path.index(lower) :] + [lower]
            if lower not in state:
                found = visit(lower)
                if found:
                    return found
        path.pop()
        state[folder] = "done"
        return None

    for folder in sorted(allowed):
        if folder not in state:
            found = visit(folder)
            if found:
                return found
    return None


def owner(relative, allowed):
    """The longest folder of the table the path lies in, or None."""
    parts = relative.split("/")
    for length in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:length])
        if folder in allowed:
            return folder
    return None


def sources(trees, skipped):
    """Every header and source of the trees: (path, path inside its tree)."""
    found = []
    for tree in trees:
        for base, directories, names in os.walk(tree):
            inside = os.path.relpath(base, tree)
            directories[:] = sorted(
                d for d in directories if d not in skipped and os.path.normpath(os.path.join(inside, d)) not in skipped
            )
            for name in sorted(names):
                if name.endswith((".hpp", ".cpp")):
                    path = os.path.join(base, name)
                    found.append((path, os.path.relpath(path, tree).replace(os.sep, "/")))
    return found


def named_by(include, relative):
    return (
        relative == include
        or relative.endswith("/" + include)
        or include.endswith("/" + relative)
    )


def main():
    arguments = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    arguments.add_argument("readme")
    arguments.add_argument("--tree", action="append", required=True)
    arguments.add_argument("--skip", action="append", default=[])
    arguments.add_argument("--order", choices=("down", "up"))
    given = arguments.parse_args()

    allowed = layer_table(given.readme)
    if not allowed:
        print(f"{given.readme}: no layer table (a table headed \"may include\") found", file=sys.stderr)
        return 1
    problems = []
    for folder, lower in sorted(allowed.items()):
        for name in sorted(lower - set(allowed)):
            problems.append(f"README.md: {folder}/ may include {name}/, which the folder map does not list")
    if given.order:
        row = {folder: at for at, folder in enumerate(allowed)}
        side = "above" if given.order == "down" else "below"
        for folder, lower in allowed.items():
            for name in sorted(lower & set(allowed)):
                if (row[name] < row[folder]) == (given.order == "down"):
                    problems.append(f"README.md: {folder}/ may include {name}/, which stands {side} it in the table")
    found = circle(allowed)
    if found:
        problems.append("README.md: the folders include one another in a circle: " + " -> ".join(found))

    for tree in given.tree:
        if not os.path.isdir(tree):
            problems.append(f"{tree}: no such folder to check")
    files = sources(given.tree, set(given.skip))
    for folder in sorted(allowed):
        if not any(os.path.isdir(os.path.join(tree, folder)) for tree in given.tree):
            problems.append(f"README.md: {folder}/ is in the folder map but in no tree")
    headers = [(relative, owner(relative, allowed)) for _, relative in files if relative.endswith(".hpp")]
    by_name = {}
    for relative, folder in headers:
        by_name.setdefault(relative.rsplit("/", 1)[-1], []).append((relative, folder))

    for path, relative in files:
        own = owner(relative, allowed)
        if own is None:
            problems.append(f"{path}: not inside a folder of the folder map")
            continue
        here = relative.rsplit("/", 1)[0]
        with open(path, encoding="utf-8") as source:
            text = source.read()
        for include in INCLUDE.findall(text):
            candidates = [
                (header, folder)
                for header, folder in by_name.get(include.rsplit("/", 1)[-1], [])
                if folder is not None and named_by(include, header)
            ]
            if not candidates:
                continue
            if any(header.rsplit("/", 1)[0] == here or folder == own for header, folder in candidates):
                continue
            folders = sorted({folder for _, folder in candidates})
            refused = [folder for folder in folders if folder not in allowed[own]]
            if len(refused) == len(folders):
                for included in refused:
                    problems.append(f"{path}: {own}/ includes {included}/, which the folder map does not let it")
            elif refused:
                problems.append(
                    f"{path}: {own}/ includes \"{include}\", which both "
                    + " and ".join(f"{folder}/" for folder in folders)
                    + f" hold, and the folder map does not let it include {', '.join(f'{f}/' for f in refused)}"
                )
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
