#!/usr/bin/env python3
"""Checks that the library's folders include one another in one direction only.

The rule is the folder map of the library's README: each row of its first table (the folders
under include/Tandry/ and src/) names, in its last column, the folders its headers and sources
may include. A file of one folder that includes a header of a folder its row does not name fails
the check, and so does a file left outside the folders, or a map whose folders could include one
another in a circle.

  check_layers.py LIBRARY [GENERATED_INCLUDE]

LIBRARY holds README.md, include/Tandry/ and src/; GENERATED_INCLUDE, when given, is the build's
folder of generated headers (include/Tandry/<Folder>/...), checked by the same rule.
"""

import os
import re
import sys

ROW = re.compile(r"^\|\s*`([A-Za-z]+)/`[^|]*\|[^|]*\|([^|]*)\|\s*$")
FOLDER = re.compile(r"`([A-Za-z]+)/`")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](?:Tandry/)?([A-Za-z]+)/[^">]+[">]', re.M)


def folder_map(readme):
    """The concern folders (the first table of the README's folder map) and what each may include."""
    allowed = {}
    in_map = in_table = False
    with open(readme, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                in_map = line.strip() == "## Folder map"
                continue
            if not in_map:
                continue
            if line.startswith("|"):
                in_table = True
                match = ROW.match(line)
                if match:
                    allowed[match.group(1)] = set(FOLDER.findall(match.group(2)))
            elif in_table:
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
                return path[path.index(lower):] + [lower]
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


def check(root, allowed, problems):
    for base, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith((".hpp", ".cpp")):
                continue
            path = os.path.join(base, name)
            relative = os.path.relpath(path, root)
            parts = relative.split(os.sep)
            if len(parts) < 2 or parts[0] not in allowed:
                problems.append(f"{path}: not inside a folder of the folder map")
                continue
            own = parts[0]
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                if included in allowed and included != own and included not in allowed[own]:
                    problems.append(f"{path}: {own}/ includes {included}/, which the folder map does not let it")


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    library = sys.argv[1]
    allowed = folder_map(os.path.join(library, "README.md"))
    if not allowed:
        print(f"{library}/README.md: no folder map with concern folders found", file=sys.stderr)
        return 1
    problems = []
    for folder, lower in sorted(allowed.items()):
        for name in sorted(lower - set(allowed)):
            problems.append(f"README.md: {folder}/ may include {name}/, which the folder map does not list")
    found = circle(allowed)
    if found:
        problems.append("README.md: the folders include one another in a circle: " + " -> ".join(found))
    roots = [os.path.join(library, "include", "Tandry"), os.path.join(library, "src")]
    if len(sys.argv) == 3:
        roots.append(os.path.join(sys.argv[2], "Tandry"))
    for root in roots:
        check(root, allowed, problems)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
