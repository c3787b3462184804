#!/usr/bin/env bash
# ffmpeg's afftdn on one hour of mono 48 kHz voice-like noise, on one core: the reference
# for engine_isolate's multiple of real time.
set -euo pipefail
seconds=${1:-3600}
start=$(date +%s.%N)
ffmpeg -nostdin -v error -threads 1 -filter_threads 1 \
  -f lavfi -i "anoisesrc=color=pink:amplitude=0.05:sample_rate=48000:duration=${seconds}" \
  -af afftdn=nr=25:nf=-40:tn=1 -f null -
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v d="$seconds" 'BEGIN { t = e - s; printf "afftdn: %.1f s for %d s of audio = %.1fx real time\n", t, d, d / t }'
# The same noise source alone, to subtract its own cost.
start=$(date +%s.%N)
ffmpeg -nostdin -v error -threads 1 -f lavfi -i "anoisesrc=color=pink:amplitude=0.05:sample_rate=48000:duration=${seconds}" -f null -
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "noise source alone: %.1f s\n", e - s }'
