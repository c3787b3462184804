#!/usr/bin/env python3
"""Start-up of the studio window: time from starting the program to its first drawn frame (the wall
clock, and the processor time of the main thread and of the whole process until then, which a
loaded machine distorts far less), and the resident memory of the idle window, against a bare Qt
Quick window of the same size. The machine's load average is printed beside the figures.

Run under a display (the project's Xvfb wrapper does that):
  Corvane/testing/under-xvfb.sh python3 bench/app/first-frame.py BUILD [RUNS] [--library N] [--marks] [--vs OTHER]
Runs alternate studio, bare, studio, bare... so drift of the machine's speed hits both alike; with
--vs, the studio of the build folder OTHER (the build before a change, say) runs in each round too,
after this build's, and its figures are printed beside these with the paired ratio.
The first frame counts when the main thread hears it was swapped; the time the render thread swapped
it, when it is on the screen, is printed beside it.
Without --library the studio starts on the user's own home; with it, on a new home used on this
computer whose library holds N one-hour episodes with transcripts (`bench-said make`), so that it
opens at home, and every run (the bare window's too) keeps what it writes (stores, shader caches)
in that home. --marks prints, step by step, the median time from the program's start to each of
the studio's start-up marks (CORVANE_STARTUP_MARKS), what each step took and how long the thread
that marks it slept in it (waiting for another thread, a lock, the display), and beside them the
bare window's, which marks the steps both take.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, idle_seconds, marks=None, home=None):
    env = dict(os.environ, CORVANE_FIRST_FRAME_REPORT="1")
    # The window tests' wrapper has Mesa's software driver draw in the render thread alone, for
    # tests run side by side; a person's studio draws with the driver's own threads, one for each
    # core it may use, and so does every run here (the bare window's too).
    env.pop("LP_NUM_THREADS", None)
    if home:
        # Everything a run keeps (the libraries' stores, Qt's and Mesa's shader caches, warmed by the
        # first run) stays in the new home, not in the user's own.
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_STATE_HOME=os.path.join(home, ".local", "state"))
    if marks is not None:
        env["CORVANE_STARTUP_MARKS"] = "1"
    errors = tempfile.TemporaryFile("w+") if marks is not None else subprocess.DEVNULL
    started = time.monotonic_ns()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors, env=env, text=True)
    try:
        for line in child.stdout:
            if line.startswith("corvane-first-frame "):
                fields = dict(word.split("=", 1) for word in line.split()[1:])
                first = int(fields["monotonic_ns"])
                main_cpu = int(fields.get("main_cpu_ns", 0)) / 1e6
                process_cpu = int(fields.get("process_cpu_ns", 0)) / 1e6
                swapped = int(fields.get("swapped_ns", 0)) or first
                break
        else:
            raise SystemExit(f"{command[0]} ended without drawing a frame")
        time.sleep(idle_seconds)
        with open(f"/proc/{child.pid}/status") as status:
            rss = next(int(l.split()[1]) for l in status if l.startswith("VmRSS:"))
        return (first - started) / 1e6, rss / 1024, main_cpu, process_cpu, (swapped - started) / 1e6
    finally:
        child.kill()
        child.wait()
        if marks is not None:
            errors.seek(0)
            # The last mark of each thread: the time it slept between two of its marks is the wall
            # time between them less what it ran and what it waited, ready, for a processor.
            last = {}
            for line in errors:
                if line.startswith("corvane-startup-mark "):
                    words = line.split()
                    fields = dict(word.split("=", 1) for word in words[2:])
                    at, cpu = int(fields["monotonic_ns"]), int(fields["thread_cpu_ns"])
                    waiting, thread = int(fields.get("waiting_ns", 0)), fields.get("thread")
                    asleep = None
                    if thread in last:
                        at0, cpu0, waiting0 = last[thread]
                        asleep = max(0, (at - at0) - (cpu - cpu0) - (waiting - waiting0)) / 1e6
                    if thread is not None:
                        last[thread] = (at, cpu, waiting)
                    marks.setdefault(words[1], []).append(((at - started) / 1e6, cpu / 1e6, asleep))
            errors.close()


def library_home(build, episodes):
    """A new home used on this computer, its library holding one show and `episodes` episodes."""
    home = tempfile.mkdtemp()
    library = os.path.join(home, "Music", "Corvane")
    os.makedirs(library)
    subprocess.run([os.path.join(build, "bench/app/bench-said"), "make", library, str(episodes)], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(library, "Shows.json"), "w") as file:
        json.dump({"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": []}]}, file)
    os.makedirs(os.path.join(home, ".config", "corvane"))
    with open(os.path.join(home, ".config", "corvane", "corvane.conf"), "w") as conf:
        conf.write("[account]\nlocalUse=true\n")
    return home


def main():
    arguments = sys.argv[1:]
    with_marks = "--marks" in arguments
    if with_marks:
        arguments.remove("--marks")
    other = None
    if "--vs" in arguments:
        at = arguments.index("--vs")
        other = arguments[at + 1]
        del arguments[at:at + 2]
    episodes = None
    if "--library" in arguments:
        at = arguments.index("--library")
        episodes = int(arguments[at + 1])
        del arguments[at:at + 2]
    build = arguments[0] if arguments else "build"
    runs = int(arguments[1]) if len(arguments) > 1 else 7
    studio = [os.path.join(build, "Corvane/app/corvane")]
    home = library_home(build, episodes) if episodes is not None else None
    if home:
        studio += ["--home", home]
    bare = [os.path.join(build, "bench/app/bench-bare-window")]
    # The other build's studio, started the same way.
    versus = [os.path.join(other, "Corvane/app/corvane")] + studio[1:] if other else None
    marks = {} if with_marks else None
    bare_marks = {} if with_marks else None
    try:
        run(studio, 0.2, home=home)  # warm the file cache and the shader cache
        if versus:
            run(versus, 0.2, home=home)
        run(bare, 0.2, home=home)
        a, b, c = [], [], []
        for _ in range(runs):
            a.append(run(studio, 2.0, marks, home=home))
            if versus:
                c.append(run(versus, 2.0, home=home))
            b.append(run(bare, 2.0, bare_marks, home=home))
    finally:
        if home:
            shutil.rmtree(home, True)

    def median(runs, field):
        return statistics.median(x[field] for x in runs)

    ratio = statistics.median(x[0] / y[0] for x, y in zip(a, b))
    cpu_ratio = statistics.median(x[2] / y[2] for x, y in zip(a, b) if y[2] > 0)
    print(f"load average while measuring: {os.getloadavg()[0]:.1f} over {os.cpu_count()} cores")
    print(f"studio first frame{'' if home is None else f' (home over {episodes} episodes)'}: median "
          f"{median(a, 0):.0f} ms (min {min(x[0] for x in a):.0f}, max {max(x[0] for x in a):.0f}); main thread "
          f"cpu {median(a, 2):.0f} ms, process cpu {median(a, 3):.0f} ms; idle resident {median(a, 1):.1f} MiB "
          f"(min {min(x[1] for x in a):.1f}, max {max(x[1] for x in a):.1f})")
    print(f"bare window first frame: median {median(b, 0):.0f} ms (min {min(x[0] for x in b):.0f}, max "
          f"{max(x[0] for x in b):.0f}); main thread cpu {median(b, 2):.0f} ms, process cpu {median(b, 3):.0f} ms; "
          f"idle resident {median(b, 1):.1f} MiB (min {min(x[1] for x in b):.1f}, max {max(x[1] for x in b):.1f})")
    print(f"swapped by the render thread: studio median {median(a, 4):.0f} ms (min {min(x[4] for x in a):.0f}, "
          f"max {max(x[4] for x in a):.0f}), bare window median {median(b, 4):.0f} ms (min {min(x[4] for x in b):.0f}, "
          f"max {max(x[4] for x in b):.0f}), paired ratio {statistics.median(x[4] / y[4] for x, y in zip(a, b)):.2f}")
    print(f"studio / bare first frame (paired median): wall {ratio:.2f}, main thread cpu {cpu_ratio:.2f}")
    if c:
        print(f"studio of {other}: first frame median {median(c, 0):.0f} ms (min {min(x[0] for x in c):.0f}, max "
              f"{max(x[0] for x in c):.0f}); main thread cpu {median(c, 2):.0f} ms, process cpu {median(c, 3):.0f} ms; "
              f"idle resident {median(c, 1):.1f} MiB (min {min(x[1] for x in c):.1f}, max {max(x[1] for x in c):.1f}); "
              f"its / bare first frame (paired median) {statistics.median(x[0] / y[0] for x, y in zip(c, b)):.2f}")
        print(f"studio / studio of {other} (paired median): first frame "
              f"{statistics.median(x[0] / y[0] for x, y in zip(a, c)):.2f}, main thread cpu "
              f"{statistics.median(x[2] / y[2] for x, y in zip(a, c) if y[2] > 0):.2f}, idle resident "
              f"{statistics.median(x[1] / y[1] for x, y in zip(a, c)):.2f}")
    print(f"goal first frame within 500 ms: {'met' if median(a, 0) <= 500 else 'missed'} on the wall clock, "
          f"{'met' if median(a, 2) <= 500 else 'missed'} in main thread cpu")
    if marks:
        print("start-up marks, median ms from the program's start (and since the mark before), the marking "
              "thread's processor time (the render thread's own for scenegraph and rendered, the driver's set-up "
              "thread's for driverAnswered and driverContext), and how long that thread slept since its own mark "
              "before:")
        before = 0.0
        for name, times in sorted(marks.items(), key=lambda item: statistics.median(t[0] for t in item[1])):
            at = statistics.median(t[0] for t in times)
            cpu = statistics.median(t[1] for t in times)
            slept = [t[2] for t in times if t[2] is not None]
            line = f"  {name:14} {at:8.1f} {at - before:+8.1f}   cpu {cpu:8.1f}"
            line += f"   asleep {statistics.median(slept):6.1f}" if slept else " " * 16
            if name in bare_marks:
                line += f"   bare window {statistics.median(t[0] for t in bare_marks[name]):8.1f}"
            print(line)
            before = at


if __name__ == "__main__":
    main()
