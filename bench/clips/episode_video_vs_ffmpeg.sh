#!/usr/bin/env bash
# The whole-episode video of a one-minute episode (1920 x 1080, its M4A copied in, the thumbnail
# made too) against ffmpeg looping the same background still over the same M4A with the same x264
# preset, bit rate and key-frame interval, both on two cores; the side-panel draws per minute for
# each look; and the peak resident memory of a one-minute and a ten-minute run, from which the
# one-hour case is estimated (the levels add 60 floats a second; nothing else may grow).
# Usage: episode_video_vs_ffmpeg.sh BUILD [PRESET] [RUNS]
set -euo pipefail
build=${1:?build folder}
preset=${2:-veryfast}
runs=${3:-3}
bench=$build/bench/clips/bench-episode-video
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
best() { sort -n | head -1; }
"$bench" prepare "$work" 1
ffmpeg -nostdin -v error -y -i "$work/episode.wav" -c:a aac -b:a 128k "$work/episode.m4a"

ours=$(for _ in $(seq "$runs"); do taskset -c 0,1 "$bench" make "$work" 1 waveform | cut -d' ' -f1; done | best)
ref=$(for _ in $(seq "$runs"); do
  s=$(date +%s.%N)
  taskset -c 0,1 ffmpeg -nostdin -v error -y -loop 1 -i "$work/still.png" -i "$work/episode.m4a" -c:a copy \
    -c:v libx264 -preset "$preset" -b:v 8294400 -g 60 -r 30 -pix_fmt yuv420p -shortest "$work/ref.mp4"
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", e - s }'
done | best)
awk -v a="$ours" -v b="$ref" -v p="$preset" \
  'BEGIN { printf "episode video (1 min) %.2fs, ffmpeg -loop 1 %.2fs (preset %s, best of runs, 2 cores): ratio %.2f\n", a, b, p, a / b }'

for look in waveform captions chapters; do
  echo "side-panel draws per minute, $look: $("$bench" draws "$work" 1 "$look")"
done

one=$(taskset -c 0,1 "$bench" make "$work" 1 waveform | cut -d' ' -f3)
"$bench" prepare "$work" 10
ffmpeg -nostdin -v error -y -i "$work/episode.wav" -c:a aac -b:a 128k "$work/episode.m4a"
ten=$(taskset -c 0,1 "$bench" make "$work" 10 waveform | cut -d' ' -f3)
awk -v a="$one" -v b="$ten" 'BEGIN {
  hour = b + (b - a) / 9 * 50
  printf "peak resident memory: 1 min %.0f MiB, 10 min %.0f MiB; one hour estimated %.0f MiB (levels of an hour: 0.8 MiB)\n",
         a / 1024, b / 1024, hour / 1024 }'
