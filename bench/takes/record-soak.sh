#!/usr/bin/env bash
# A day of takes in the studio's window (Corvane/record/tests/record_soak_test.py): TAKES rounds
# (80) of a TAKE_SECONDS (4) take from two virtual microphones on a private PipeWire, heard by the
# smallest Whisper model while it records, then Stop, Edit, Mix, Edit and Record, with the studio
# pinned to --cores (8-11). Reports the studio's resident memory once each round's work is done (the
# least over the two idle seconds after it) and how much it grew a take after the first five, beside
# the goal of at most 1 MB (10^6 bytes), and the most it held while a take recorded, beside the goal
# of at most 500 MB.
# usage: bench/takes/record-soak.sh BUILD [--takes 80] [--cores 8-11]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
takes=80 cores=8-11
while [ $# -gt 0 ]; do
  case $1 in
    --takes) takes=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
"$top/StudioAudio/tests/dictation/whisper-model.sh" "$build/tools/cvtool/cvtool" "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$build/mesa-shader-cache}
export CORVANE_ARTIFACTS=$work/artifacts CORVANE_WHISPER_MODELS=$build/whisper-models/corvane/models/whisper
export TAKES=$takes TAKE_SECONDS=${TAKE_SECONDS:-4} LC_ALL=C.UTF-8 TZ=UTC
taskset -c "$cores" "$top/Corvane/testing/under-xvfb.sh" "$top/native-engine/tests/pipewire/with-pipewire.sh" \
  /usr/bin/python3 "$top/Corvane/record/tests/record_soak_test.py" "$build/Corvane/app/corvane" \
  "$build/Corvane/clips/corvane-make-clips-episode" 2>&1 | tee "$work/soak.log" | grep '^soak: ' || true
python3 - "$work/artifacts/record-soak-memory.json" "$work/soak.log" <<'PY'
import json, sys
try:
    figures = json.load(open(sys.argv[1]))
except OSError:
    # What the test said last, where it says why it ended.
    with open(sys.argv[2], errors="replace") as log:
        sys.stderr.writelines(log.readlines()[-40:])
    sys.exit("the soak ended before it wrote its figures (above)")
growth, during = figures["growthMiBPerTake"], max(figures["duringTakeMiB"])
print(f"{figures['takes']} takes of {figures['takeSeconds']:g} s{', heard by Whisper' if figures['heard'] else ''}: "
      f"resident {figures['settledMiB'][0]} MiB after the first, {figures['settledMiB'][-1]} MiB after the last")
# The goals are in megabytes (10^6 bytes); the soak reads mebibytes.
mb = 1024 * 1024 / 1e6
if growth is not None:
    print(f"growth after the first five takes: {growth:+.2f} MiB ({growth * mb:+.2f} MB) a take (goal at most 1 MB: "
          f"{'met' if growth * mb <= 1 else 'missed'})")
print(f"most resident while a take recorded: {during} MiB ({during * mb:.0f} MB) (goal at most 500 MB: "
      f"{'met' if during * mb <= 500 else 'missed'})")
PY
