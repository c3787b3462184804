#!/usr/bin/env python3
"""Start-up of the studio window: time from starting the program to its first drawn frame (the wall
clock, and the processor time of the main thread and of the whole process until then, which a
loaded machine distorts far less), and the resident memory of the idle window, against a bare Qt
Quick window of the same size. The machine's load average is printed beside the figures.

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
            if line.startswith("corvane-first-frame "):
                fields = dict(word.split("=", 1) for word in line.split()[1:])
                first = int(fields["monotonic_ns"])
                main_cpu = int(fields.get("main_cpu_ns", 0)) / 1e6
                process_cpu = int(fields.get("process_cpu_ns", 0)) / 1e6
                break
        else:
            raise SystemExit(f"{command[0]} ended without drawing a frame")
        time.sleep(idle_seconds)
        with open(f"/proc/{child.pid}/status") as status:
            rss = next(int(l.split()[1]) for l in status if l.startswith("VmRSS:"))
        return (first - started) / 1e6, rss / 1024, main_cpu, process_cpu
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
    def median(runs, field):
        return statistics.median(x[field] for x in runs)

    ratio = statistics.median(x[0] / y[0] for x, y in zip(a, b))
    cpu_ratio = statistics.median(x[2] / y[2] for x, y in zip(a, b) if y[2] > 0)
    print(f"load average while measuring: {os.getloadavg()[0]:.1f} over {os.cpu_count()} cores")
    print(f"studio first frame: median {median(a, 0):.0f} ms (min {min(x[0] for x in a):.0f}, "
          f"max {max(x[0] for x in a):.0f}); main thread cpu {median(a, 2):.0f} ms, process cpu "
          f"{median(a, 3):.0f} ms; idle resident {median(a, 1):.1f} MiB")
    print(f"bare window first frame: median {median(b, 0):.0f} ms; main thread cpu {median(b, 2):.0f} ms, "
          f"process cpu {median(b, 3):.0f} ms; idle resident {median(b, 1):.1f} MiB")
    print(f"studio / bare first frame (paired median): wall {ratio:.2f}, main thread cpu {cpu_ratio:.2f}")
    print(f"goal first frame within 1000 ms: {'met' if median(a, 0) <= 1000 else 'missed'} on the wall clock, "
          f"{'met' if median(a, 2) <= 1000 else 'missed'} in main thread cpu")

if __name__ == "__main__":
    main()
