#!/usr/bin/env bash
# A cvtool whose FFmpeg module is not where its run path leads (a part of the installation
# missing) says so and ends with status 1: no abort, no core.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
ffmpeg -nostdin -v error -f lavfi -i "sine=f=220:d=1:r=48000" -c:a pcm_s16le "$work/voice.wav"
# A copy whose run path leads nowhere: its modules are missing.
python3 - "$cvtool" "$work/cvtool" <<'PY'
import re, subprocess, sys
source, copy = sys.argv[1:]
dynamic = subprocess.run(["readelf", "-d", source], capture_output=True, text=True, check=True).stdout
path = re.search(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", dynamic).group(1).encode()
data = open(source, "rb").read()
assert data.count(path + b"\0") == 1, "the run path is not in the file once"
blank = b"/nowhere"[: len(path)].ljust(len(path), b"\0")
open(copy, "wb").write(data.replace(path + b"\0", blank + b"\0"))
PY
chmod 755 "$work/cvtool"
status=0
"$work/cvtool" audio write "$work/voice.wav" "$work/out.m4a" > "$work/out.txt" 2> "$work/err.txt" || status=$?
[ $status -eq 1 ] || { cat "$work/err.txt"; fail "a missing FFmpeg module gave status $status"; }
grep -q "^FFmpeg could not be loaded: libcorvane-ffmpeg.so: cannot open shared object file" "$work/err.txt" \
  || { cat "$work/err.txt"; fail "no words for the missing module"; }
grep -q "Part of the installation is missing" "$work/err.txt" || { cat "$work/err.txt"; fail "no words for what to do"; }
[ ! -e "$work/out.m4a" ] || fail "a file was written without FFmpeg"
echo "ok"
