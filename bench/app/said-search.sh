#!/bin/sh
# The home page's search in what was said over 300 one-hour episodes (about 9,000 words each,
# with cuts). Once the index is built, a search for a phrase that is not there and for a rare one
# beside `rg -i -F -c PHRASE` over the same transcript files (goal: at most 1.0 and within a
# 16.7 ms frame), in turn over seven rounds; the first build of the index beside Python's json.load
# of the same transcripts (goal: at most 2); the main thread's time per typed character (goal:
# under 2 ms). Medians.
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

# Ours and ripgrep in turn, seven rounds after a warming one, so that drift of the machine's speed
# hits both alike; the ratio is taken round by round.
for phrase in ("zebra crossing", "quartz lantern"):
    rg = ["rg", "-i", "-F", "-c", phrase, "--no-messages", folder]
    ours_ms, rg_ms, out = [], [], ""
    for round in range(8):
        out = subprocess.run([tool, "search", folder, phrase, "50"], check=True, capture_output=True, text=True).stdout
        start = time.monotonic()
        subprocess.run(rg, stdout=subprocess.DEVNULL)
        took = (time.monotonic() - start) * 1000
        if round:
            ours_ms.append(float(re.search(r"median ([0-9.]+) ms", out).group(1)))
            rg_ms.append(took)
    ratios = sorted(o / r for o, r in zip(ours_ms, rg_ms))
    print("search %r: %s; ours median %.3f ms, rg median %.3f ms; ratio median %.3f (min %.3f, max %.3f)" % (
        phrase, out.strip().split(",")[0], statistics.median(ours_ms), statistics.median(rg_ms),
        statistics.median(ratios), ratios[0], ratios[-1]))

print(subprocess.run([tool, "keystroke", folder], check=True, capture_output=True, text=True).stdout.strip())
PY
