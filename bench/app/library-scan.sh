#!/bin/sh
# The library's scan of 300 packages beside Python's json.load of the same 300 documents, each
# as a whole process, five runs each in turn; prints the medians and their ratio (goal: at most 0.4),
# then the scan's work alone beside Python's in one process (goal: at most 0.15).
# Usage: bench/app/library-scan.sh BUILD_DIR
set -eu
build=${1:?build folder}
tool=$build/bench/app/bench-library-scan
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$tool" make "$folder" 300
python3 - "$tool" "$folder" <<'PY'
import statistics, subprocess, sys, time
tool, folder = sys.argv[1], sys.argv[2]
load = ("import glob, json\n"
        "for p in glob.glob(%r + '/*.corvane/episode.json'):\n"
        "    json.load(open(p, 'rb'))\n" % folder)
ours, python = [], []
for _ in range(6):
    for runs, command in ((ours, [tool, "scan", folder]), (python, ["python3", "-c", load])):
        start = time.monotonic()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        runs.append(time.monotonic() - start)
ours, python = ours[1:], python[1:]  # the first of each warms the file cache
a, b = statistics.median(ours), statistics.median(python)
print("scan %.3f s, python json.load %.3f s, ratio %.2f" % (a, b, a / b))
PY
"$tool" work "$folder"
