#!/usr/bin/env bash
# The debug console's cost on an SDK call: 1 MB JSON answers from the loopback test backend over the
# SDK's transport, recording on beside recording off (goal: on takes at most 1.2 times as long), then
# 1 MB curl downloads through ConsoleCurlCapture beside the same handle bare (goal: at most 5 % more),
# the in-process cost of one completed exchange and the drain's records per second. The downloads'
# figure is a few per cent, well inside the run-to-run spread of a loaded machine, so it takes 20
# pairs; the same downloads are then taken from tandry-loopback-server (the backend's certificate,
# the same answer), whose server costs differ from the Python backend's, as a check that the figure
# is the client's. Whole processes pair coarsely (each holds its start, a handshake and the wait for
# its records), so each server's downloads are also taken in one process over one connection: 20
# rounds of CALLS downloads each way, the captured side timed until its records are made and written,
# then CALLS pairs of single downloads, each begun with the console idle.
# Usage: bench/sdk/console_record_compare.sh BUILD_FOLDER [CALLS] [calls|curl|exchange]  (configured with
# -DCORVANE_BENCH=ON); the third argument runs that part alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
count=${2:-100}
only=${3:-}
client=$build/bench/sdk/tandry-console-record-bench
dir=$(mktemp -d)
fast_pid=
trap 'kill $backend_pid $fast_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
coproc backend { exec python3 "$top/sdk/Tandry/tests/backend/tandry_backend.py" --dir "$dir"; }
backend_pid=$backend_PID
read -r ready port <&"${backend[0]}"
body=$(python3 -c '
import json
items = [{"id": i, "name": "episode %d" % i, "note": "a plain line of words about the show"} for i in range(12500)]
print(json.dumps(json.dumps({"items": items})))')
echo '{"cmd":"answer","answers":[{"path":"/json","method":"GET","status":200,"sticky":true,"headers":[["Content-Type","application/json"]],"body":'"$body"'}]}' >&"${backend[1]}"
read -r _ <&"${backend[0]}"
echo '{"cmd":"answer","answers":[{"path":"/mb","method":"GET","status":200,"sticky":true,"headers":[["Content-Type","application/octet-stream"]],"generate":{"line":"0123456789abcdef","total":1000000,"length":true}}]}' >&"${backend[1]}"
read -r _ <&"${backend[0]}"
base="https://localhost:$port"
if [[ -z $only || $only == calls ]]; then
echo "== $count SDK calls with a 1 MB JSON answer: recording on vs off"
"$top/bench/paired.py" -n 5 --timeout 600 --vs "$client calls $base $dir/ca.pem $count off" -- "$client" calls "$base" "$dir/ca.pem" "$count" on
fi
if [[ -z $only || $only == curl ]]; then
echo "== $count 1 MB curl downloads: through ConsoleCurlCapture vs bare (goal: at most 5 % more)"
"$top/bench/paired.py" -n 20 --timeout 600 --vs "$client curl $base $dir/ca.pem $count off" -- "$client" curl "$base" "$dir/ca.pem" "$count" on
echo "== the same downloads in one process"
"$client" curl-rounds "$base" "$dir/ca.pem" "$count" 20
coproc fast { exec "$build/bench/sdk/tandry-loopback-server" "$dir/server.pem" "$dir/server.key" 2 \
  '/mb=sized:1000000:0123456789abcdef'; }
fast_pid=$fast_PID
read -r _ fast_port <&"${fast[0]}"
fast_base="https://localhost:$fast_port"
echo "== the same downloads from tandry-loopback-server"
"$top/bench/paired.py" -n 20 --timeout 600 --vs "$client curl $fast_base $dir/ca.pem $count off" -- "$client" curl "$fast_base" "$dir/ca.pem" "$count" on
echo "== the same downloads from tandry-loopback-server in one process"
"$client" curl-rounds "$fast_base" "$dir/ca.pem" "$count" 20
fi
if [[ -z $only || $only == exchange ]]; then
echo "== in process"
"$client" exchange 50
fi
