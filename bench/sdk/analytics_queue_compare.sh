#!/usr/bin/env bash
# "queue.json" with 10,000 events: our encoding and atomic write (temporary file, fsync, rename) and
# our read and decoding, beside Python's json.dumps with the same atomic write and json.loads of
# the same document. Prints both medians and the ratios (Python's time over ours; above 1 is faster).
# Usage: bench/sdk/analytics_queue_compare.sh BUILD_FOLDER [EVENTS] [ROUNDS]  (-DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
events=${2:-10000}
rounds=${3:-9}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ours=$("$build/bench/sdk/tandry-analytics-queue-bench" "$dir" "$events" "$rounds")
echo "$ours"
file=$(echo "$ours" | sed -n 's/^file //p')
python3 - "$file" "$rounds" "$ours" <<'PY'
import json, os, statistics, sys, time
path, rounds, ours = sys.argv[1], int(sys.argv[2]), sys.argv[3]
document = json.load(open(path))
writes, reads = [], []
for _ in range(rounds):
    start = time.perf_counter()
    text = json.dumps(document, separators=(",", ":"))
    temporary = path + ".py.tmp"
    with open(temporary, "w") as out:
        out.write(text)
        out.flush()
        os.fsync(out.fileno())
    os.rename(temporary, path + ".py")
    writes.append(1000 * (time.perf_counter() - start))
    start = time.perf_counter()
    with open(path + ".py") as source:
        json.loads(source.read())
    reads.append(1000 * (time.perf_counter() - start))
w, r = statistics.median(writes), statistics.median(reads)
mine = {line.split()[0]: float(line.split()[1]) for line in ours.splitlines() if line.split()[0] in ("write", "read")}
print(f"python json.dumps and atomic write {w:.2f} ms, json.loads {r:.2f} ms")
print(f"ratio write {w / mine['write']:.2f}x, read {r / mine['read']:.2f}x (python / ours)")
PY
