#!/usr/bin/env python3
"""Start-up of the studio window: time from starting the program to its first drawn frame, and
the resident memory of the idle window, against a bare Qt Quick window of the same size.

Run under a display (the project's Xvfb wrapper does that):
  Corvane/testing/under-xvfb.sh python3 bench/app/first-frame.py BUILD [RUNS]
Runs alternate studio, bare, studio, bare... so drift of the machine's speed hits both alike.
"""
import os
import statistics
import subprocess
import sys
import time


def run(command, idle_seconds):
    env = dict(os.environ, CORVANE_FIRST_FRAME_REPORT="1")
    started = time.monotonic_ns()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    try:
        for line in child.stdout:
            if line.startswith("corvane-first-frame monotonic_ns="):
                first = int(line.split("=", 1)[1])
                break
        else:
            raise SystemExit(f"{command[0]} ended without drawing a frame")
        time.sleep(idle_seconds)
        with open(f"/proc/{child.pid}/status") as status:
            rss = next(int(l.split()[1]) for l in status if l.startswith("VmRSS:"))
        return (first - started) / 1e6, rss / 1024
    finally:
        child.kill()
        child.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    studio = [os.path.join(build, "Corvane/app/corvane")]
    bare = [os.path.join(build, "bench/app/bench-bare-window")]
    run(studio, 0.2)  # warm the file cache and the shader cache
    run(bare, 0.2)
    a, b = [], []
    for _ in range(runs):
        a.append(run(studio, 2.0))
        b.append(run(bare, 2.0))
    ratio = statistics.median(x[0] / y[0] for x, y in zip(a, b))
    print(f"studio first frame: median {statistics.median(x[0] for x in a):.0f} ms "
          f"(min {min(x[0] for x in a):.0f}, max {max(x[0] for x in a):.0f}); "
          f"idle resident {statistics.median(x[1] for x in a):.1f} MiB")
    print(f"bare window first frame: median {statistics.median(x[0] for x in b):.0f} ms; "
          f"idle resident {statistics.median(x[1] for x in b):.1f} MiB")
    print(f"studio / bare first frame (paired median): {ratio:.2f}")
    print(f"goal first frame within 1000 ms: {'met' if statistics.median(x[0] for x in a) <= 1000 else 'missed'}")


if __name__ == "__main__":
    main()
