#!/usr/bin/env bash
# The consent service's 1,000 choices in bursts of 50 with its sync running against the scripted
# test backend on loopback TLS, which answers every choose request with the choices it was sent.
# Usage: bench/sdk/consent_sync_compare.sh BUILD_FOLDER [BURSTS]  (configured with -DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
bursts=${2:-20}
dir=$(mktemp -d)
trap 'kill $backend_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
coproc backend { exec python3 "$top/sdk/Tandry/tests/backend/tandry_backend.py" --dir "$dir"; }
backend_pid=$backend_PID
read -r ready port <&"${backend[0]}"
command() { echo "$1" >&"${backend[1]}"; read -r _ <&"${backend[0]}"; }
command '{"cmd":"answer","answers":[{"method":"PUT","path":"/auth/consents","status":200,"sticky":true,"headers":[["Content-Type","application/json"]],"echo_choices":{"source":"app","region":{"jurisdiction":"gdpr","country":"DE"}}},{"method":"GET","path":"/auth/consents","status":200,"sticky":true,"headers":[["Content-Type","application/json"]],"body":"{\"choices\":[],\"region\":{\"jurisdiction\":\"gdpr\"}}"}]}'
"$build/bench/sdk/tandry-consent-sync-bench" "https://localhost:$port" "$dir/ca.pem" "$bursts"
