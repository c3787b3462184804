#!/usr/bin/env bash
# The debug console's store beside reference tools:
#   append:  10,000 network records in batches of 50 through ConsoleStorage, beside a loop of write(2)
#            of the same encoded lines (in the program) and Python's json.dumps and write of them
#   orphans: the orphan-blob pass after an eviction over 32 MiB of session files, beside `jq -c`
#            reading the same files
# Usage: bench/sdk/console_store_compare.sh BUILD_FOLDER  (configured with -DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
bench=$build/bench/sdk/tandry-console-bench
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" append "$dir/append"
python3 - "$dir/append/plain.jsonl" <<'PY'
import json, sys, time
records = [json.loads(line) for line in open(sys.argv[1])]
start = time.perf_counter()
with open(sys.argv[1] + ".py", "a") as out:
    for at in range(0, len(records), 50):
        out.write("".join(json.dumps(r, separators=(",", ":")) + "\n" for r in records[at:at + 50]))
        out.flush()
print(f"python json.dumps and write {1000 * (time.perf_counter() - start):.1f} ms")
PY
"$bench" orphans "$dir/orphans"
sessions=("$dir/orphans/sessions/"*.jsonl)
start=$(date +%s.%N)
jq -c '.network.responseBody.blobKey // empty' "${sessions[@]}" > /dev/null
echo "jq -c over the same session files $(echo "($(date +%s.%N) - $start) * 1000" | bc) ms"
