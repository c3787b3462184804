#!/usr/bin/env bash
# A two-microphone take heard while it records in the studio's window (take_hearing.py): Xvfb,
# a private PipeWire, two neural voices; the default Whisper model installed first.
# usage: bench/takes/take_hearing.sh BUILD [--cores 0,1] [--minutes 2 --minutes 10]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
"$top/tools/neural-voice/install" "$build" >/dev/null
export XDG_DATA_HOME=$build/whisper-models
model=$("$build/tools/cvtool/cvtool" models path default 2>/dev/null || "$build/tools/cvtool/cvtool" models download default)
work=$build/bench-takes
mkdir -p "$work/home"
# The session bus, the keyring and the sound server keep what they write in the bench's own home.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
  XDG_STATE_HOME=$work/home/.local/state
exec "$top/Corvane/testing/under-xvfb.sh" "$top/native-engine/tests/pipewire/with-pipewire.sh" \
  /usr/bin/python3 "$top/bench/takes/take_hearing.py" "$build/Corvane/app/corvane" \
  "$build/Corvane/episodescreen/corvane-make-episode" "$build/neural-voice/neural-voice" "$work" \
  --models "$(dirname "$model")" "$@"
