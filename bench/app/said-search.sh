#!/bin/sh
# The home page's search in what was said over 300 one-hour episodes (about 9,000 words each,
# with cuts). Once the index is built, a search for a phrase that is not there and for a rare one
# beside `rg -i -F -c PHRASE` over the same transcript files (goal: at most 1.0 and within a
# 16.7 ms frame); the first build of the index beside Python's json.load of the same transcripts
# (goal: at most 2); the main thread's time per typed character (goal: under 2 ms). Five runs
# each after a warming one; medians.
# Usage: bench/app/said-search.sh BUILD_DIR
set -eu
build=${1:?build folder}
tool=$build/bench/app/bench-said
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$tool" make "$folder" 300
python3 - "$tool" "$folder" <<'PY'
import re, statistics, subprocess, sys, time
tool, folder = sys.argv[1], sys.argv[2]

def timed(command, runs=6):
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times.append(time.monotonic() - start)
    return statistics.median(times[1:])

load = ("import glob, json\n"
        "for p in glob.glob(%r + '/*.corvane/transcripts/*.json'):\n"
        "    json.load(open(p, 'rb'))\n" % folder)
ours, python = timed([tool, "build", folder]), timed(["python3", "-c", load])
print("index build %.3f s, python json.load %.3f s, ratio %.2f" % (ours, python, ours / python))

for phrase in ("zebra crossing", "quartz lantern"):
    out = subprocess.run([tool, "search", folder, phrase, "50"], check=True, capture_output=True, text=True).stdout
    ms = float(re.search(r"median ([0-9.]+) ms", out).group(1))
    rg = ["rg", "-i", "-F", "-c", phrase, "--no-messages", folder]
    rg_times = []
    for _ in range(6):
        start = time.monotonic()
        subprocess.run(rg, stdout=subprocess.DEVNULL)
        rg_times.append(time.monotonic() - start)
    rg_ms = statistics.median(rg_times[1:]) * 1000
    print("search %r: %s; rg %.3f ms; ratio %.3f" % (phrase, out.strip(), rg_ms, ms / rg_ms))

print(subprocess.run([tool, "keystroke", folder], check=True, capture_output=True, text=True).stdout.strip())
PY
