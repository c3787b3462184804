#!/usr/bin/env bash
# Without the engine's own library (here: the engine held to the x86-64 baseline, whose build this
# folder lacks), dictation says that part of the installation is missing, not that the model, which
# is sound, cannot be loaded. Skipped (77) where the baseline's build is here or the model is not.
set -uo pipefail
cvtool=$1 build=$2
[ -e "$build/whisper/libcorvane-whisper-x86-64.so" ] && { echo "skipped: the baseline's engine is built here"; exit 77; }
model=$(XDG_DATA_HOME=$build/whisper-models "$cvtool" models path whisper-tiny.en) || {
  echo "skipped: the smallest model is not fetched (the hub could not be reached)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 16000 -c 1 -b 16 "$work/tone.wav" synth 1 sine 220 vol 0.3
CORVANE_WHISPER_LEVEL=x86-64 "$cvtool" dictate "$work/tone.wav" --model "$model" >"$work/out" 2>"$work/err"
status=$?
if [ $status -eq 0 ]; then echo "dictation without its engine succeeded"; cat "$work/out"; exit 1; fi
if ! grep -q "Part of the installation is missing (the Whisper engine): install it again." "$work/err"; then
  echo "the missing engine was not said:"; cat "$work/err"; exit 1
fi
if grep -q "is not a Whisper model" "$work/err"; then echo "the sound model was blamed:"; cat "$work/err"; exit 1; fi
echo "ok: $(grep -c . "$work/err") lines said, the engine named"
