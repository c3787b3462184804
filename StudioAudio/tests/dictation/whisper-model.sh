#!/usr/bin/env bash
# Fetches the smallest Whisper model from the Hugging Face hub once into the build folder, as a
# person would (cvtool models download), for the tests that run the real engine. Exits 77 (skip)
# where the hub cannot be reached.
set -uo pipefail
cvtool=$1 build=$2
export XDG_DATA_HOME=$build/whisper-models
id=whisper-tiny.en
if "$cvtool" models path "$id" >/dev/null 2>&1; then exit 0; fi
mkdir -p "$XDG_DATA_HOME"
out=$("$cvtool" models download "$id" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  echo "$out" | tail -5
  if echo "$out" | grep -q "couldn't reach"; then echo "skipped: the hub cannot be reached"; exit 77; fi
  exit 1
fi
"$cvtool" models path "$id"
