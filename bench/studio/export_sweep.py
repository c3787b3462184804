#!/usr/bin/env python3
"""Exports many random two-track episodes and counts the files that met the loudness target.

usage: bench/studio/export_sweep.py BUILD [COUNT] [FIRST-SEED]

Each fixture is made by sox from its seed: a speech-like track (band-passed pink noise that comes
and goes in syllables and phrases, or espeak-ng's voice) and a music-like one (plucked notes and
chords, now and then a rest), each at a random level, 15 to 45 seconds long. `cvtool export new`
writes the WAV, M4A and MP3 at -16 LUFS; a file meets the target when cvtool delivers it (within
0.2 LU, at or under -1.15 dBTP). Prints a line per fixture, then the count per format, the passes
the files took and the seeds whose export failed.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

WORDS = "garden balcony tomato wind pigeon seed water summer the and we grow beans light morning soil".split()


def speech(r, path, seconds):
    if r.random() < 0.5:
        raw = path + ".voice.wav"
        text = " ".join(r.choice(WORDS) for _ in range(int(seconds * 2.5)))
        subprocess.run(["espeak-ng", "-w", raw, "-s", str(r.randint(130, 190)), "-p", str(r.randint(20, 80)), text],
                       check=True)
        subprocess.run(["sox", raw, "-r", "48000", "-c", "1", path, "vol", "%.3f" % r.uniform(0.03, 1.0)], check=True)
        return
    subprocess.run(["sox", "-R", "-n", "-r", "48000", "-c", "1", path, "synth", "%.2f" % seconds, "pinknoise",
                    "sinc", "%d-%d" % (r.randint(100, 300), r.randint(2500, 8000)),
                    "tremolo", "%.2f" % r.uniform(3, 6), "100", "tremolo", "%.2f" % r.uniform(0.3, 0.8), "90",
                    "vol", "%.3f" % r.uniform(0.03, 1.0)], check=True, stderr=subprocess.DEVNULL)


def music(r, path, seconds):
    parts = []
    for _ in range(r.randint(3, 8)):
        notes = []
        for _ in range(r.randint(1, 3)):
            notes += ["pluck", r.choice("CDEFGAB") + str(r.randint(2, 6))]
        parts += ["synth", "%.2f" % r.uniform(0.15, 0.8)] + notes + [":"]
        if r.random() < 0.3:
            parts += ["synth", "%.2f" % r.uniform(0.05, 0.4), "sine", "0", "vol", "0", ":"]
    length = sum(float(parts[i + 1]) for i, p in enumerate(parts) if p == "synth")
    subprocess.run(["sox", "-R", "-n", "-r", "48000", "-c", "1", path] + parts[:-1] +
                   ["repeat", str(max(int(seconds / length), 1)), "vol", "%.3f" % r.uniform(0.1, 0.99)],
                   check=True, stderr=subprocess.DEVNULL)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cvtool = os.path.join(sys.argv[1], "tools", "cvtool", "cvtool")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    met = {"wav": 0, "m4a": 0, "mp3": 0}
    passes = {}
    failed = []
    for seed in range(first, first + count):
        r = random.Random(seed)
        work = tempfile.mkdtemp(prefix="export-sweep-")
        try:
            seconds = r.uniform(15, 45)
            voice, notes = os.path.join(work, "voice.wav"), os.path.join(work, "music.wav")
            speech(r, voice, seconds)
            music(r, notes, seconds)
            run = subprocess.run([cvtool, "export", "new", "Sweep %d" % seed, os.path.join(work, "lib"), voice, notes],
                                 capture_output=True, text=True)
            said = run.stdout + run.stderr
            lines = []
            for format in met:
                found = re.search(r"\.%s\s+(\S+) LUFS\s+(\S+) dBTP\s+(\d) pass" % format, said)
                if run.returncode == 0 and found:
                    met[format] += 1
                    passes[found.group(3)] = passes.get(found.group(3), 0) + 1
                    lines.append("%s %s LUFS %s dBTP %s" % (format, found.group(1), found.group(2), found.group(3)))
            if run.returncode != 0:
                failed.append(seed)
                lines.append("failed: " + (said.strip().splitlines() or ["status %d" % run.returncode])[-1])
            print("seed %d: %s" % (seed, " | ".join(lines)), flush=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print("met the target: " + ", ".join("%s %d of %d" % (f, n, count) for f, n in met.items()))
    print("passes: " + ", ".join("%s: %d files" % (p, n) for p, n in sorted(passes.items())))
    print("failed seeds: " + (" ".join(map(str, failed)) or "none"))


if __name__ == "__main__":
    main()
