#!/usr/bin/env python3
"""Takes killed with SIGKILL while recording come back: cvtool record is killed at random
moments from its first cycle on, then cvtool recover finds every take with all but at most
the last second of its audio, its CAF size field repaired, and (from the fake capture) every
sample equal to the fake signal.

usage: cvtool-record-kill.py CVTOOL [--runs N] [--device NODE:CHANNEL]
"""
import array
import json
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import threading

RATE = 48000


def fake_signal(source, frames):
    """The engine's test signal of one source, as 32-bit floats."""
    return array.array("f", (((f + 4801 * source) * 7919) % 20011 * (1.0 / 32768.0) - 0.3 for f in range(frames)))


def new_package(cvtool, folder):
    subprocess.run([cvtool, "episode", "new", "Kill", folder], check=True, stdout=subprocess.DEVNULL)
    package = os.path.join(folder, next(n for n in os.listdir(folder) if n.endswith(".corvane")))
    with open(os.path.join(package, "episode.json")) as f:
        track = json.load(f)["tracks"][0]["id"]
    return package, track


def record_and_kill(cvtool, package, track, inputs, rng):
    """Starts a take, kills it at a random moment; returns the note ids in input order and the
    last frame counts (produced, written) it printed."""
    args = [cvtool, "record", package, "--at", "48000", "--seconds", "60"]
    for _ in inputs:
        args += ["--track", track]
    args += inputs if inputs != ["fake"] * len(inputs) else ["--fake"]
    child = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    notes, last = [], [0, 0]
    first_cycle = threading.Event()

    def read():
        for line in child.stdout:
            word, *rest = line.split()
            if word == "note":
                name = os.path.basename(rest[0])
                notes.append(name[len("recording-"):-len(".json")])
            elif word == "frames":
                last[:] = [int(rest[0]), int(rest[1])]
                if max(last) > 0:
                    first_cycle.set()

    reader = threading.Thread(target=read)
    reader.start()
    if not first_cycle.wait(20):
        child.kill()
        raise SystemExit("the take never produced a cycle")
    threading.Event().wait(rng.uniform(0, 0.8))
    seen = list(last)
    child.send_signal(signal.SIGKILL)
    child.wait()
    reader.join()
    return notes, seen


def check_take(path, frames, source, fake):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != 68 + 4 * frames:
        return f"{path}: {len(data)} bytes for {frames} frames"
    (size,) = struct.unpack(">q", data[56:64])
    if size != 4 + 4 * frames:
        return f"{path}: size field {size}, not {4 + 4 * frames}"
    samples = array.array("f", data[68:])
    if sys.byteorder != "little":
        samples.byteswap()
    if fake:
        expected = fake_signal(source, frames)
        if samples != expected:
            first = next(i for i in range(frames) if samples[i] != expected[i])
            return f"{path}: sample {first} is not the fake signal"
    return None


def check_printed_edit(cvtool):
    """A take stopped normally prints its insert edit; its notes stay until --keep saves it."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        package, track = new_package(cvtool, folder)
        for keep in (False, True):
            args = [cvtool, "record", package, "--track", track, "--track", track, "--at", "96000",
                    "--seconds", "0.3", "--fake"] + (["--keep"] if keep else [])
            out = subprocess.run(args, check=True, capture_output=True, text=True).stdout.splitlines()
            notes = [os.path.basename(w.split()[1])[len("recording-"):-len(".json")] for w in out if w.startswith("note ")]
            edit = json.loads("\n".join(line for line in out if not line.startswith(("note ", "frames ", "dropped "))))["insert"]
            sources, takes = edit["sources"], edit["takes"]
            frames = [s["frames"] for s in sources]
            if [s["id"] for s in sources] != notes or len(takes) != 2:
                problems.append(f"the edit does not hold the noted sources: {edit}")
            elif max(frames) - min(frames) > 512 or min(frames) < 1:
                problems.append(f"frame counts {frames}")
            for s, t in zip(sources, takes):
                if s["file"] != f"takes/{s['id']}.caf" or t["source"] != s["id"] or t["track"] != track \
                        or t["start"] != 96000 or t["from"] != 0 or t["to"] != s["frames"]:
                    problems.append(f"take {t} of source {s}")
            left = sorted(n for n in os.listdir(package) if n.startswith("recording-"))
            wanted = [] if keep else sorted(f"recording-{n}.json" for n in notes)
            if keep:
                left = [n for n in left if n[len("recording-"):-len(".json")] in notes]
            if left != wanted:
                problems.append(f"notes after the take (keep {keep}): {left}")
    return problems


def main():
    cvtool = sys.argv[1]
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 50
    device = sys.argv[sys.argv.index("--device") + 1] if "--device" in sys.argv else None
    inputs = [device] if device else ["fake", "fake"]
    rng = random.Random(int.from_bytes(os.urandom(4), "little"))
    failures = [] if device else check_printed_edit(cvtool)
    lock = threading.Lock()

    def one(run):
        with tempfile.TemporaryDirectory() as folder:
            package, track = new_package(cvtool, folder)
            notes, (produced, written) = record_and_kill(cvtool, package, track, inputs, rng)
            out = subprocess.run([cvtool, "recover", package], check=True, capture_output=True, text=True).stdout
            found = {w[1]: int(w[2]) for w in (line.split() for line in out.splitlines()) if w[0] == "found"}
            problems = [line for line in out.splitlines() if not line.startswith("found")]
            lower = (produced if not device else written) - RATE
            for index, source in enumerate(notes):
                frames = found.get(source)
                take = os.path.join(package, "takes", source + ".caf")
                if frames is None:
                    # Only a take of no frame goes without a report, with its files.
                    if lower > 0 or os.path.exists(take):
                        problems.append(f"{source} was not found ({produced} produced)")
                    continue
                if frames < lower:
                    problems.append(f"{source}: {frames} frames kept of at least {lower + RATE}")
                problem = check_take(take, frames, index, not device)
                if problem:
                    problems.append(problem)
            leftover = [n for n in os.listdir(package) if n.startswith("recording-")]
            if leftover:
                problems.append(f"notes left behind: {leftover}")
            with open(os.path.join(package, "episode.json")) as f:
                placed = {s["id"] for s in json.load(f)["sources"]}
            if not set(found) <= placed:
                problems.append("found takes missing from the saved episode")
            if problems:
                with lock:
                    failures.append(f"run {run}: " + "; ".join(problems))

    # A few runs at a time keeps the whole test short.
    batch = 10
    for start in range(0, runs, batch):
        threads = [threading.Thread(target=one, args=(r,)) for r in range(start, min(runs, start + batch))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    if failures:
        print("\n".join(failures))
        return 1
    print(f"ok: {runs} killed takes recovered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
