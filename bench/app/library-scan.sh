#!/bin/sh
# The library's scan of 300 packages beside Python's json.load of the same 300 documents, each
# as a whole process, five runs each in turn; prints the medians and their ratio (goal: at most 0.4),
# the start of each process alone (a scan of an empty folder beside Python doing nothing), which
# shows what loading the program costs, then the scan's work alone beside Python's in one process
# (goal: at most 0.15).
# Usage: bench/app/library-scan.sh BUILD_DIR
set -eu
build=${1:?build folder}
tool=$build/bench/app/bench-library-scan
folder=$(mktemp -d)
empty=$(mktemp -d)
trap 'rm -rf "$folder" "$empty"' EXIT
"$tool" make "$folder" 300
python3 - "$tool" "$folder" "$empty" <<'PY'
import statistics, subprocess, sys, time
tool, folder, empty = sys.argv[1], sys.argv[2], sys.argv[3]
load = ("import glob, json\n"
        "for p in glob.glob(%r + '/*.corvane/episode.json'):\n"
        "    json.load(open(p, 'rb'))\n" % folder)
def medians(pair):
    ours, python = [], []
    for _ in range(6):
        for runs, command in zip((ours, python), pair):
            start = time.monotonic()
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            runs.append(time.monotonic() - start)
    # the first of each warms the file cache
    return statistics.median(ours[1:]), statistics.median(python[1:])
a, b = medians(([tool, "scan", folder], ["python3", "-c", load]))
print("scan %.3f s, python json.load %.3f s, ratio %.2f" % (a, b, a / b))
a, b = medians(([tool, "scan", empty], ["python3", "-c", "pass"]))
print("start alone: scan of an empty folder %.3f s, python %.3f s, ratio %.2f" % (a, b, a / b))
PY
"$tool" work "$folder"
