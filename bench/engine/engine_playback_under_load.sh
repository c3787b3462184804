#!/usr/bin/env bash
# The fake engine's playback benchmark while stress-ng loads every core for 60 s.
set -euo pipefail
bench=${1:?path to engine_playback}
stress-ng --cpu 0 --timeout 65s >/dev/null 2>&1 &
load=$!
sleep 2
CORVANE_PLAYBACK_SECONDS=60 "$bench"
wait "$load" || true
