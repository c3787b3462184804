#!/usr/bin/env python3
"""Each of the application's headers compiled alone: a generated source that includes only the
header, compiled with -fsyntax-only and the flags of the sources beside it (from the build's
compile_commands.json), fails where the header uses something it does not include. In a unit of
the build another source may bring the definition first, which hides the fault.

The outside headers most headers include (the standard library, Qt Core, Gui, Qml and Quick) are
precompiled once per run into the build folder, so a header's own check parses only the project's
headers; a missing include of those outside headers is therefore not seen here.

A header that passed is not compiled again while it, every file its last check read and its
command stay the same (their content hashes are kept in the build folder): after a change only the
headers that read the changed file are checked again. The first check in a build folder takes the
headers that changed since the branch left the main line (git merge-base with $CORVANE_HEADERS_SINCE,
"main" by default; every header where there is none), and those that include one of them: the main
line's headers passed when they were merged. --all checks every header.

  check_headers.py --build DIR [--source DIR] [--jobs N] [--all] [HEADER...]

  --build DIR   the build folder (its compile_commands.json; the state is kept in DIR/header-check)
  --source DIR  the checkout (default: the folder above this script's)
  --jobs N      compilers run at once (default: the cores this process may use)
  --all         checks every header, whatever passed before or changed
  --state DIR   where the state is kept (default DIR/header-check of the build folder)
  --plain       without precompiled headers (for a few headers, quicker than making them)
  HEADER...     only these headers (paths in the checkout)
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

# What is checked: the application's folders, but for the small trees the layer check and this
# check must refuse.
CHECKED = ("Corvane/",)
LEFT_OUT = re.compile(r"^Corvane/testing/(layers|headers)/")
HEADER = re.compile(r"\.(hpp|h)$")

# The outside headers precompiled once: those the application's headers include most (each where
# the check's include folders have it).
CORE = ["<algorithm>", "<array>", "<chrono>", "<cstdint>", "<expected>", "<filesystem>", "<functional>",
        "<map>", "<memory>", "<optional>", "<set>", "<string>", "<string_view>", "<utility>", "<variant>",
        "<vector>", "<QtCore/QObject>", "<QtCore/QString>", "<QtCore/QList>", "<QtCore/QHash>",
        "<QtCore/QVariant>", "<QtCore/QPointer>", "<QtCore/QUrl>", "<QtCore/QDateTime>", "<QtCore/QTimer>",
        "<QtCore/QDir>", "<QtCore/QFile>", "<nlohmann/json.hpp>", "<qcoro/qcorotask.h>"]
QUICK = CORE + ["<QtGui/QColor>", "<QtGui/QImage>", "<QtQml/QQmlEngine>", "<QtQml/qqmlregistration.h>",
                "<QtQuick/QQuickItem>", "<QtQuick/QQuickWindow>"]
# What a header includes that puts it in the larger set.
USES_QUICK = re.compile(r"#\s*include\s*[<\"](QtQuick|QtQml|QtGui|QQuick|QQml|QColor|QImage|QFont|QPainter)")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def arguments(entry):
    if "arguments" not in entry:
        command = entry["command"]
        # shlex only where the command quotes (it is slow, and there are thousands of commands).
        entry["arguments"] = shlex.split(command) if any(c in command for c in "\"'\\") else command.split()
    return entry["arguments"]


def sources_of(entry):
    """The checkout's sources an entry compiles: a unity batch names them in its includes."""
    path = entry["file"]
    if "/Unity/unity_" in path:
        try:
            with open(path) as batch:
                return re.findall(r'#include "([^"]+)"', batch.read())
        except OSError:
            return []
    return [path]


def common(first, second):
    a, b = first.split("/"), second.split("/")
    n = 0
    while n < min(len(a), len(b)) and a[n] == b[n]:
        n += 1
    return n


# Qt's own definitions (QT_CORE_LIB, QT_NO_DEBUG, QT_PLUGIN...), which its headers read: every
# check takes all those the build uses, so that two precompiled sets serve every header.
QT_DEFINITION = re.compile(r"-DQT_([A-Z0-9]+_LIB|PLUGIN|STATICPLUGIN|NO_DEBUG|DEPRECATED_WARNINGS)$")


# The flags every check and precompiled header share. Warnings are the build's to give; -Wpedantic
# stays as the build has it, since it changes what the compiler defines.
SAME = ["-fPIC", "-D_REENTRANT", "-O0", "-Wpedantic", "-w"]


def check_flags(args, qt):
    """The entry's flags for a check: its compiler, definitions, include folders and language,
    without its source, output and dependency file, and in the one form every precompiled header
    was made with (Qt's definitions `qt` and SAME), so that it is used."""
    flags, i = [], 1
    while i < len(args):
        a = args[i]
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if a in ("-include", "-Xclang"):
            # CMake's precompiled header of the target: the check brings its own.
            i += 2
            continue
        if a in ("-MD", "-MMD", "-fPIE", "-fPIC", "-pthread", "-Winvalid-pch", "-D_REENTRANT") or \
                re.match(r"-O[0-9sgz]?$", a) or a.startswith("-fsanitize") or a.startswith("-W") or \
                QT_DEFINITION.match(a):
            i += 1
            continue
        flags.append(a)
        i += 1
    return [args[0]] + flags + qt + SAME


def digest(data):
    return hashlib.sha256(data).hexdigest()


class Files:
    """Content hashes of files, each read once a run."""

    def __init__(self):
        self.known = {}

    def hash(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as file:
                    self.known[path] = digest(file.read())
            except OSError:
                self.known[path] = None
        return self.known[path]


def read_depfile(path):
    with open(path) as file:
        text = file.read().replace("\\\n", " ")
    return [p for p in text.split(":", 1)[1].split() if p != "\\"]


def uses_quick(header, source, seen=None):
    """Whether the header or a project header it includes (as far as a plain scan finds them)
    includes Qt's Gui, Qml or Quick."""
    seen = set() if seen is None else seen
    if header in seen:
        return False
    seen.add(header)
    try:
        with open(header, errors="replace") as file:
            text = file.read()
    except OSError:
        return False
    if USES_QUICK.search(text):
        return True
    for name in INCLUDE.findall(text):
        for base in (os.path.dirname(header), source, os.path.join(source, "Corvane")):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                if uses_quick(candidate, source, seen):
                    return True
                break
    return False


def include_folders(flags, source):
    """The include folders of a command that lie in the checkout."""
    folders, it = [], iter(flags[1:])
    for f in it:
        folder = next(it, "") if f in ("-I", "-isystem", "-iquote") else f[2:] if f.startswith("-I") else None
        if folder and folder.startswith(source):
            folders.append(folder)
    return folders


def reads(header, flags, source, seen=None):
    """The header and the checkout's files it includes, as far as a plain scan of its includes
    finds them in its folder and the flags' include folders."""
    seen = set() if seen is None else seen
    if header in seen:
        return seen
    seen.add(header)
    try:
        with open(header, errors="replace") as file:
            named = INCLUDE.findall(file.read())
    except OSError:
        return seen
    folders = [os.path.dirname(header)] + include_folders(flags, source)
    for name in named:
        for folder in folders:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                reads(candidate, flags, source, seen)
                break
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--state")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("headers", nargs="*")
    options = parser.parse_args()
    source, build = os.path.abspath(options.source), os.path.abspath(options.build)
    state = os.path.abspath(options.state) if options.state else os.path.join(build, "header-check")
    os.makedirs(state, exist_ok=True)
    started = time.monotonic()

    try:
        with open(os.path.join(build, "compile_commands.json")) as file:
            entries = json.load(file)
    except OSError as error:
        print(f"check_headers: no compile commands in {build} ({error.strerror})", file=sys.stderr)
        return 2
    # Each source of the checkout and the flags it is compiled with.
    commands = {}
    qt = sorted({a for entry in entries for a in arguments(entry) if QT_DEFINITION.match(a)})
    for entry in entries:
        for path in sources_of(entry):
            path = os.path.normpath(path)
            if path.startswith(source + "/") and path.endswith((".cpp", ".cc", ".cxx")):
                commands.setdefault(os.path.relpath(path, source), arguments(entry))

    if options.headers:
        headers = [os.path.relpath(os.path.abspath(h), source) for h in options.headers]
    else:
        listed = subprocess.run(["git", "-C", source, "ls-files", *CHECKED], capture_output=True, text=True)
        if listed.returncode == 0:
            names = listed.stdout.split()
        else:
            names = [os.path.relpath(os.path.join(folder, name), source) for top in CHECKED
                     for folder, _, files in os.walk(os.path.join(source, top)) for name in files]
        headers = sorted(n for n in names if HEADER.search(n) and not LEFT_OUT.search(n)
                         and os.path.isfile(os.path.join(source, n)))

    # The sources that include each of the checkout's files, as their text and include folders say.
    includers = {}
    for path, args in commands.items():
        full = os.path.join(source, path)
        try:
            with open(full, errors="replace") as file:
                named = INCLUDE.findall(file.read())
        except OSError:
            continue
        folders = [os.path.dirname(full)] + include_folders(args, source)
        for name in named:
            for folder in folders:
                candidate = os.path.normpath(os.path.join(folder, name))
                if os.path.isfile(candidate):
                    includers.setdefault(os.path.relpath(candidate, source), []).append(path)
                    break

    # A header's flags are those of a source that includes it: its own source if it has one, else
    # the one that shares most of its path, a library's before a test program's. A header no
    # source includes takes the flags of the source nearest to it.
    def flags_for(header):
        stem = os.path.splitext(header)[0]
        best, rank = None, None
        included = includers.get(header)
        candidates = included or list(commands)
        for path in candidates:
            r = (os.path.splitext(path)[0] == stem, common(header, path), "/tests/" not in path, path)
            if rank is None or r > rank:
                best, rank = commands[path], r
        return check_flags(best, qt) if best and (included or rank[1] > 1) else None

    files = Files()
    passed_path = os.path.join(state, "passed.json")
    try:
        with open(passed_path) as file:
            passed = {} if options.all else json.load(file)
    except (OSError, ValueError):
        passed = {}

    every, unowned = {}, []
    for header in headers:
        flags = flags_for(header)
        if flags is None:
            unowned.append(header)
        else:
            every[header] = flags

    known = dict(every)
    # In a build folder whose check has not run yet, the headers that changed since the branch left
    # the main line (its last commit checked there), or in the main line's last ten commits, and
    # those that include one of them.
    base, since = None, os.path.join(state, "since")
    if not options.all and not options.headers:
        if os.path.exists(since):
            base = open(since).read().strip() or None
        elif not passed:
            main_line = os.environ.get("CORVANE_HEADERS_SINCE", "main")
            found = subprocess.run(["git", "-C", source, "merge-base", "HEAD", main_line], capture_output=True, text=True)
            base = found.stdout.strip() if found.returncode == 0 else None
            # On the main line itself (a clone of main, as CI makes) the merge base is HEAD: the
            # headers its last ten commits changed are checked instead.
            head = subprocess.run(["git", "-C", source, "rev-parse", "HEAD"], capture_output=True, text=True)
            if base and head.returncode == 0 and base == head.stdout.strip():
                back = subprocess.run(["git", "-C", source, "rev-parse", "HEAD~10"], capture_output=True, text=True)
                base = back.stdout.strip() if back.returncode == 0 else None
            with open(since, "w") as file:
                file.write(base or "")
    if base:
        changed = subprocess.run(["git", "-C", source, "diff", "--name-only", base], capture_output=True, text=True)
        new = subprocess.run(["git", "-C", source, "ls-files", "--others", "--exclude-standard"],
                             capture_output=True, text=True)
        if changed.returncode == 0 and new.returncode == 0:
            touched = {os.path.join(source, n) for n in changed.stdout.split() + new.stdout.split()}
            every = {h: f for h, f in every.items() if reads(os.path.join(source, h), f, source) & touched}
        else:
            base = None

    work = []
    for header, flags in every.items():
        key = digest(json.dumps(flags).encode())
        before = passed.get(header)
        if before and before["flags"] == key and all(files.hash(p) == h for p, h in before["read"].items()):
            continue
        work.append((header, flags, key))

    # The precompiled headers, one for each kind the work needs (with Qt Quick or not, and each
    # compiler and language), made with the include folders of every user.
    sets = {}
    for header, flags in known.items():
        quick = uses_quick(os.path.join(source, header), source)
        language = tuple(f for f in flags if f.startswith("-std"))
        sets.setdefault((quick, flags[0], language), []).append(header)
    waiting = {header for header, _, _ in work}
    pch_for, made = {}, []
    for (quick, compiler, language), users in sets.items():
        if options.plain or not waiting.intersection(users):
            continue
        definitions = [*language, *qt, "-DQT_NO_KEYWORDS"]
        folder = os.path.join(state, "pch-" + digest(json.dumps([quick, compiler, language]).encode())[:12])
        os.makedirs(folder, exist_ok=True)
        prefix = os.path.join(folder, "outside.hpp")
        wanted = "".join(f"#if __has_include({h})\n#include {h}\n#endif\n" for h in (QUICK if quick else CORE))
        # The include folders of every user, in the order they come.
        includes = []
        for header in users:
            it = iter(known[header][1:])
            for f in it:
                if f in ("-isystem", "-I", "-iquote"):
                    pair = [f, next(it)]
                    if pair not in includes:
                        includes.append(pair)
                elif f.startswith("-I") and [f] not in includes:
                    includes.append([f])
        command = [compiler, *definitions, *[x for pair in includes for x in pair], *SAME,
                   "-x", "c++-header", prefix, "-o", prefix + ".gch"]
        key = digest((wanted + json.dumps(command)).encode())
        stamp = os.path.join(folder, "made")
        if not (os.path.exists(stamp) and open(stamp).read() == key and os.path.exists(prefix + ".gch")):
            with open(prefix, "w") as file:
                file.write(wanted)
            made.append((command, stamp, key, prefix))
        for header in users:
            pch_for[header] = prefix

    def make(job):
        command, stamp, key, prefix = job
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode == 0:
            with open(stamp, "w") as file:
                file.write(key)
        else:
            # Without it each check reads the outside headers itself: slower, the same answer.
            for name in (prefix + ".gch", stamp):
                if os.path.exists(name):
                    os.remove(name)
            print(f"check_headers: the precompiled header {prefix} failed:\n{result.stderr[:2000]}", file=sys.stderr)

    def check(item):
        header, flags, key = item
        unit = os.path.join(state, "units", header + ".cpp")
        os.makedirs(os.path.dirname(unit), exist_ok=True)
        with open(unit, "w") as file:
            file.write(f'#include "{os.path.join(source, header)}"\n')
        depfile = unit[:-4] + ".d"
        pch = pch_for.get(header)
        extra = ["-Winvalid-pch", "-include", pch] if pch and os.path.exists(pch + ".gch") else []
        command = flags + extra + ["-fsyntax-only", "-MD", "-MF", depfile, "-MT", "unit", unit]
        result = subprocess.run(command, capture_output=True, text=True, cwd=build)
        return header, key, result, depfile

    jobs = max(1, options.jobs)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        list(pool.map(make, made))
        results = list(pool.map(check, work))

    failed, unused = [], 0
    for header, key, result, depfile in results:
        if result.returncode != 0:
            failed.append((header, result.stderr))
            passed.pop(header, None)
            continue
        if "not used because" in result.stderr or "created and used with different" in result.stderr:
            unused += 1
        read = [p for p in read_depfile(depfile) if not p.endswith("/units/" + header + ".cpp")]
        # The precompiled outside headers stand for the files they read.
        passed[header] = {"flags": key, "read": {p: files.hash(os.path.join(build, p)) for p in read}}
    with open(passed_path + ".new", "w") as file:
        json.dump(passed, file)
    os.replace(passed_path + ".new", passed_path)

    for header, said in failed:
        lines = said.strip().split("\n")
        print(f"\n{header} does not compile alone:\n" + "\n".join(lines[:40]) +
              (f"\n... {len(lines) - 40} lines more" if len(lines) > 40 else ""))
    print(f"check_headers: {len(headers)} headers"
          + (f", {len(every)} reading a file changed since {base[:10]}" if base else "")
          + f", {len(work)} checked ({len(made)} precompiled sets made), "
          f"{len(failed)} failed, in {time.monotonic() - started:.1f} s with {jobs} jobs"
          + (f"; {unused} did not take their precompiled header" if unused else "")
          + (f"; no compile command near {', '.join(unowned)}" if unowned else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
