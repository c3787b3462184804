#!/usr/bin/env bash
# 10,000 captures of the analytics client with their upload to the scripted test backend (loopback
# TLS), beside a Python loop that writes "queue.json" atomically (temporary file and rename) after
# each event, holding as many events as ours held then (so both write the same files; Python sends
# nothing). Prints our capture times on the caller's thread (goal: p99 under 1 ms), both whole runs
# and their ratio (Python's time over ours; 1 or more meets the goal).
# Usage: bench/sdk/analytics_capture_compare.sh BUILD_FOLDER [EVENTS]  (-DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
events=${2:-10000}
dir=$(mktemp -d)
trap 'kill $backend_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
coproc backend { exec python3 "$top/sdk/Tandry/tests/backend/tandry_backend.py" --dir "$dir"; }
backend_pid=$backend_PID
read -r ready port <&"${backend[0]}"
command() { echo "$1" >&"${backend[1]}"; read -r _ <&"${backend[0]}"; }
command '{"cmd":"answer","answers":[{"path":"/analytics/batch","status":202,"sticky":true,"headers":[["Content-Type","application/json"]],"body":"{\"accepted\":100,\"rejected\":[]}"},{"status":202,"body":"","sticky":true}]}'
mkdir -p "$dir/ours"
ours=$("$build/bench/sdk/tandry-analytics-capture-bench" "https://localhost:$port" "$dir/ca.pem" "$dir/ours" "$dir/sizes" "$events")
echo "$ours"
python3 - "$dir/sizes" "$dir/python" "$ours" <<'PY'
import json, os, sys, time, uuid
sizes = [int(line) for line in open(sys.argv[1])]
folder = sys.argv[2]
os.makedirs(folder, exist_ok=True)
path = os.path.join(folder, "queue.json")
ours = {" ".join(line.split()[:-2]): float(line.split()[-2]) for line in sys.argv[3].splitlines() if line.endswith(" ms")}
def event(i):
    return {"app_version": "0.1.0", "distinct_id": "anon_" + str(uuid.uuid4()), "event": "editor.cut",
            "properties": {"i": i, "stage": "edit"}, "session_id": "ses_" + str(uuid.uuid4()),
            "timestamp": 1700000000000 + i}
held = []
start = time.perf_counter()
for i, size in enumerate(sizes):
    held.append(event(i))
    del held[:max(0, len(held) - size)]
    text = json.dumps({"events": held, "screens": [], "samples": [], "log": [], "identify": False}, separators=(",", ":"))
    temporary = path + ".tmp"
    with open(temporary, "w") as out:
        out.write(text)
    os.rename(temporary, path)
python = 1000 * (time.perf_counter() - start)
print(f"python loop {python:.1f} ms for {len(sizes)} events")
print(f"ratio whole run {python / ours['whole']:.2f}x (python / ours)")
PY
