#!/usr/bin/env python3
"""Times whole commands over several runs, and pairs one against another.

    bench/paired.py [-n RUNS] [--warmup N] [--timeout SECONDS] [--vs 'OTHER COMMAND' ...]
                    [--base 'START OF COMMAND' --vs-base 'START OF OTHER'] -- COMMAND [ARG ...]

Each run's user, system and wall time and its peak memory come from the kernel's accounting of the
finished process (wait4; the peak from GNU time where it is installed). With --vs the two commands run in turn, A B A B ..., after the warm-up,
and each figure's ratio A/B is taken pair by pair, so a comparison holds while the machine's speed
drifts. --vs may be given more than once: A B C ... then run in turn, each round in that order,
and A is paired with each of the others. The other command is one string split as a shell splits
words; none is given a shell. "cpu/wall" is how many processors a command kept busy on average.
What the commands print is thrown away. Prints the minimum, median and maximum of each figure.
With --base and --vs-base, each pair's round also runs the same two programs doing next to nothing
(their start, set-up and exit alone), and their times are taken from the pair's, run by run, before
the ratio: the cost of the work itself, which a program's start would otherwise blur.
"""

import argparse
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time


# A child forked from this interpreter would count the interpreter's pages in its peak; GNU time,
# a small program, starts the command and reports its peak alone.
TIME = "/usr/bin/time"


def run_once(command, deadline):
    peak = tempfile.NamedTemporaryFile("r")
    spawned = [TIME, "-f", "%M", "-o", peak.name, *command] if os.access(TIME, os.X_OK) else command
    started = time.perf_counter()
    process = subprocess.Popen(spawned, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            process.kill()
            os.wait4(process.pid, 0)
            raise TimeoutError
        time.sleep(0.001)
    wall = time.perf_counter() - started
    reported = peak.read().split()
    peak_kib = int(reported[-1]) if reported and reported[-1].isdigit() else usage.ru_maxrss
    return {
        "user": usage.ru_utime,
        "sys": usage.ru_stime,
        "cpu": usage.ru_utime + usage.ru_stime,
        "wall": wall,
        "cpu/wall": (usage.ru_utime + usage.ru_stime) / wall,
        "peak MiB": peak_kib / 1024,
        "status": os.waitstatus_to_exitcode(status),
    }


FIGURES = ["user", "sys", "cpu", "wall", "cpu/wall", "peak MiB"]
# The figures that add up over a run, so that a start's share can be taken away.
TIMES = ["user", "sys", "cpu", "wall"]


def spread(values):
    return f"{min(values):10.4f} {statistics.median(values):10.4f} {max(values):10.4f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=5, help="counted runs of each command")
    parser.add_argument("--warmup", type=int, default=1, help="runs not counted, first")
    parser.add_argument("--timeout", type=float, default=100, help="one bound on the whole call, in seconds")
    parser.add_argument("--vs", action="append", default=[], help="a command to pair against (again for more)")
    parser.add_argument("--base", help="the command's start alone, taken from its times (with --vs-base)")
    parser.add_argument("--vs-base", help="the second command's start alone, taken from its times")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command or options.n < 1:
        parser.error("a command after -- and at least one run are needed")
    if (options.base is None) != (options.vs_base is None) or (options.base and len(options.vs) != 1):
        parser.error("--base and --vs-base go together, with one --vs")
    commands = [command] + [shlex.split(other) for other in options.vs]
    if options.base:
        commands += [shlex.split(options.base), shlex.split(options.vs_base)]
    deadline = time.monotonic() + options.timeout
    runs = [[] for _ in commands]
    try:
        for _ in range(options.warmup):
            for each in commands:
                run_once(each, deadline)
        for _ in range(options.n):
            for each, kept in zip(commands, runs):
                kept.append(run_once(each, deadline))
    except TimeoutError:
        print(f"stopped at the bound of {options.timeout:g} s; the finished runs follow")
    counted = min(len(kept) for kept in runs)
    print(f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.2f}; {counted} counted runs"
          f" after {options.warmup} warm-up")
    if counted == 0:
        return 3
    others = [chr(ord("B") + i) for i in range(len(options.vs))]
    names = ["A"] + others + (["A start", "B start"] if options.base else [])
    for name, each, kept in zip(names, commands, runs):
        print(f"{name}: {shlex.join(each)}")
        statuses = sorted({run['status'] for run in kept})
        if statuses != [0]:
            print(f"   exit statuses: {statuses}")
        print(f"   {'figure':10} {'min':>10} {'median':>10} {'max':>10}")
        for figure in FIGURES:
            print(f"   {figure:10} {spread([run[figure] for run in kept])}")
    for name, other in zip(others, runs[1:]):
        print(f"A/{name}, pair by pair")
        for figure in FIGURES:
            ratios = [a[figure] / b[figure] for a, b in zip(runs[0], other) if b[figure] > 0]
            if ratios:
                print(f"   {figure:10} {spread(ratios)}")
    if options.base:
        print("the work alone: (A - A start) / (B - B start), round by round")
        for figure in TIMES:
            ratios = [(a[figure] - a0[figure]) / (b[figure] - b0[figure])
                      for a, b, a0, b0 in zip(*runs) if b[figure] - b0[figure] > 0]
            if ratios:
                print(f"   {figure:10} {spread(ratios)}")
    return 0 if counted == options.n else 3


if __name__ == "__main__":
    sys.exit(main())
