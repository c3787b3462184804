#!/usr/bin/env bash
# Paired timings of the SDK's HTTP client against curl over loopback TLS. Calls and the stream of short
# lines go to a small server of several threads (tandry-loopback-server) that both clients share, so
# that neither waits on the server; the rest go to the scripted test backend:
#   calls:  2000 keep-alive calls, 8 at a time, beside curl --parallel --parallel-max 8; both open 8
#           connections with full handshakes (TLS 1.3, the same cipher): the SDK keeps no TLS sessions,
#           so curl resumes none either (--no-sessionid), where it would otherwise resume 7 of its 8
#   stream: an event stream of 100 MB read and discarded, beside curl -N (41 pairs: a run's processor
#           time on this shared machine strays by a tenth either way); then the same work alone:
#           each side's figures less those of the same program reading a stream of one line (its
#           start, handshake and exit), taken run by run. The lines are read on the SDK's executor,
#           as the app's hosted chat reads its events, then again on a thread of the bench's own
#   lines:  whether line length costs more than its bytes: 100 MB of 1 MiB lines (the longest kept)
#           beside curl -N, and a single 50 MB line, which ends the stream at 1 MiB ("network_error",
#           so its exit status is 1) while the engine alone reads it whole beside curl -N
#   download: one call whose raw answer of 100 MB is held whole (its peak memory is the figure), with a
#           Content-Length and without one (chunked), beside curl -o /dev/null
#   hashes: proof-of-work hashes per second beside `openssl speed -evp sha256 -bytes 16`
# Usage: bench/sdk/compare.sh BUILD_FOLDER [calls|stream|lines|download|hashes]  (configured with -DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
only=${2:-all}
client=$build/bench/sdk/tandry-http-bench
dir=$(mktemp -d)
fast_pid=
trap 'kill $backend_pid $fast_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
coproc backend { exec python3 "$top/sdk/Tandry/tests/backend/tandry_backend.py" --dir "$dir"; }
backend_pid=$backend_PID
read -r ready port <&"${backend[0]}"
command() { echo "$1" >&"${backend[1]}"; read -r _ <&"${backend[0]}"; }
command '{"cmd":"answer","answers":[{"path":"/bench","status":200,"body":"{\"ok\":true}","sticky":true,"headers":[["Content-Type","application/json"]]}]}'
command '{"cmd":"answer","answers":[{"path":"/stream","status":200,"sticky":true,"generate":{"line":"data: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n","total":100000000}}]}'
# Lines of 1 MiB with their line feed; a 50 MB body without any line feed.
long=$(head -c 1048575 /dev/zero | tr '\0' x)
command '{"cmd":"answer","answers":[{"path":"/long","status":200,"sticky":true,"generate":{"line":"'"$long"'\n","total":100000000}}]}'
command '{"cmd":"answer","answers":[{"path":"/line","status":200,"sticky":true,"generate":{"line":"'"${long:0:65536}"'","total":50000000}}]}'
command '{"cmd":"answer","answers":[{"path":"/download","status":200,"sticky":true,"headers":[["Content-Type","application/octet-stream"]],"generate":{"line":"0123456789abcdef","total":100000000,"length":true}}]}'
command '{"cmd":"answer","answers":[{"path":"/download-chunked","status":200,"sticky":true,"headers":[["Content-Type","application/octet-stream"]],"generate":{"line":"0123456789abcdef","total":100000000}}]}'
base="https://localhost:$port"
# The same answers from the fast server, with the backend's certificate.
coproc fast { exec "$build/bench/sdk/tandry-loopback-server" "$dir/server.pem" "$dir/server.key" 4 \
  '/bench=body:{"ok":true}' \
  '/stream=chunked:100000000:data: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n' \
  '/one-line=chunked:71:data: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n'; }
fast_pid=$fast_PID
read -r _ fast_port <&"${fast[0]}"
fast_base="https://localhost:$fast_port"
urls=$dir/urls
for i in $(seq 2000); do echo "url = \"$fast_base/bench\""; echo "output = /dev/null"; done > "$urls"

if [[ $only == all || $only == calls ]]; then
echo "== calls: ours vs curl --parallel (2000 calls, 8 at a time)"
"$top/bench/paired.py" -n 5 --timeout 600 --vs "curl -s --no-sessionid --cacert $dir/ca.pem --parallel --parallel-max 8 -K $urls" -- \
  "$client" calls "$fast_base" "$dir/ca.pem" 2000 8
fi
if [[ $only == all || $only == stream ]]; then
for shape in stream stream-apart; do
if [[ $shape == stream ]]; then
  echo "== stream of 100 MB: ours vs curl -N (read on the SDK's executor, as the app reads its events)"
else
  echo "== the same, read on a thread of the bench's own (each batch crosses to the reader's core)"
fi
"$top/bench/paired.py" -n 41 --timeout 600 --vs "curl -s -N --cacert $dir/ca.pem -o /dev/null $fast_base/stream" \
  --base "$client $shape $fast_base $dir/ca.pem /one-line" \
  --vs-base "curl -s -N --cacert $dir/ca.pem -o /dev/null $fast_base/one-line" -- \
  "$client" $shape "$fast_base" "$dir/ca.pem"
done
fi
if [[ $only == all || $only == lines ]]; then
echo "== 100 MB in lines of 1 MiB: ours vs curl -N"
"$top/bench/paired.py" -n 5 --timeout 600 --vs "curl -s -N --cacert $dir/ca.pem -o /dev/null $base/long" -- \
  "$client" stream "$base" "$dir/ca.pem" /long
echo "== a single line of 50 MB: the stream ends at 1 MiB"
"$top/bench/paired.py" -n 5 --timeout 600 -- "$client" stream "$base" "$dir/ca.pem" /line
echo "== a single line of 50 MB: the engine reads it whole, vs curl -N"
"$top/bench/paired.py" -n 5 --timeout 600 --vs "curl -s -N --cacert $dir/ca.pem -o /dev/null $base/line" -- \
  "$client" bytes "$base" "$dir/ca.pem" /line
fi
if [[ $only == all || $only == download ]]; then
echo "== a download of 100 MB held whole (peak memory): ours vs curl -o /dev/null"
"$top/bench/paired.py" -n 5 --timeout 600 --vs "curl -s --cacert $dir/ca.pem -o /dev/null $base/download" -- \
  "$client" download "$base" "$dir/ca.pem" /download
echo "== the same without a Content-Length (chunked)"
"$top/bench/paired.py" -n 5 --timeout 600 --vs "curl -s --cacert $dir/ca.pem -o /dev/null $base/download-chunked" -- \
  "$client" download "$base" "$dir/ca.pem" /download-chunked
fi
if [[ $only == all || $only == hashes ]]; then
echo "== proof-of-work hashing"
"$build/bench/sdk/ProofOfWorkBench" --benchmark_counters_tabular=true
openssl speed -evp sha256 -bytes 16 -seconds 3 2>/dev/null | tail -2
fi
