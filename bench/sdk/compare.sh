#!/usr/bin/env bash
# Paired timings of the SDK's HTTP client against curl on the scripted test backend (loopback TLS):
#   calls:  2000 keep-alive calls, 8 at a time, beside curl --parallel --parallel-max 8
#   stream: an event stream of 100 MB read and discarded, beside curl -N
#   hashes: proof-of-work hashes per second beside `openssl speed -evp sha256 -bytes 16`
# Usage: bench/sdk/compare.sh BUILD_FOLDER [calls|stream|hashes]  (configured with -DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
only=${2:-all}
client=$build/bench/sdk/tandry-http-bench
dir=$(mktemp -d)
trap 'kill $backend_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
coproc backend { exec python3 "$top/Tandry/tests/backend/tandry_backend.py" --dir "$dir"; }
backend_pid=$backend_PID
read -r ready port <&"${backend[0]}"
command() { echo "$1" >&"${backend[1]}"; read -r _ <&"${backend[0]}"; }
command '{"cmd":"answer","answers":[{"path":"/bench","status":200,"body":"{\"ok\":true}","sticky":true,"headers":[["Content-Type","application/json"]]}]}'
command '{"cmd":"answer","answers":[{"path":"/stream","status":200,"sticky":true,"generate":{"line":"data: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n","total":100000000}}]}'
base="https://localhost:$port"
urls=$dir/urls
for i in $(seq 2000); do echo "url = \"$base/bench\""; echo "output = /dev/null"; done > "$urls"

if [[ $only == all || $only == calls ]]; then
echo "== calls: ours vs curl --parallel (2000 calls, 8 at a time)"
farm-bench -n 5 --timeout 600 --vs "curl -s --cacert $dir/ca.pem --parallel --parallel-max 8 -K $urls" -- \
  "$client" calls "$base" "$dir/ca.pem" 2000 8
fi
if [[ $only == all || $only == stream ]]; then
echo "== stream of 100 MB: ours vs curl -N"
farm-bench -n 5 --timeout 600 --vs "curl -s -N --cacert $dir/ca.pem -o /dev/null $base/stream" -- \
  "$client" stream "$base" "$dir/ca.pem"
fi
if [[ $only == all || $only == hashes ]]; then
echo "== proof-of-work hashing"
"$build/bench/sdk/ProofOfWorkBench" --benchmark_counters_tabular=true
openssl speed -evp sha256 -bytes 16 -seconds 3 2>/dev/null | tail -2
fi
