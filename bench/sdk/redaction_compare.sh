#!/usr/bin/env bash
# The debug console's redaction throughput on 1 MB bodies (JSON, UTF-8 text, other bytes) beside a
# Python port of the same rules (json and re), with nlohmann's parse and dump alone as JSON's floor.
# Usage: bench/sdk/redaction_compare.sh BUILD_FOLDER [ROUNDS]  (configured with -DCORVANE_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
rounds=${2:-20}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$top/bench/sdk/redaction_corpus.py" "$dir"
"$build/bench/sdk/tandry-redaction-bench" "$dir" "$rounds"
python3 "$top/bench/sdk/redaction_reference.py" "$dir" "$rounds"
