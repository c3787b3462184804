#!/usr/bin/env bash
# The movie writer against ffmpeg on the same 300 drawn 1080 x 1920 frames and 10 s of stereo
# sound, with the same x264 preset, profile, bit rate, key-frame interval, colour tags and AAC bit
# rate, both on two cores. Our time includes drawing the frames; ffmpeg reads them drawn.
# Usage: movie_write_vs_ffmpeg.sh BUILD [PRESET] [RUNS]
set -euo pipefail
build=${1:?build folder}
preset=${2:-veryfast}
runs=${3:-3}
bench=$build/bench/clips/bench-movie-write
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bench" --raw "$work/frames.raw"
sox -n -r 48000 -c 2 -b 16 "$work/sound.wav" synth 10 sine 220 vol 0.3
best() { sort -n | head -1; }
ours=$(for _ in $(seq "$runs"); do taskset -c 0,1 "$bench" "$work/ours.mp4"; done | best)
ref=$(for _ in $(seq "$runs"); do
  s=$(date +%s.%N)
  taskset -c 0,1 ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s 1080x1920 -r 30 -i "$work/frames.raw" \
    -i "$work/sound.wav" -c:v libx264 -preset "$preset" -profile:v high -b:v 8294400 -g 60 -pix_fmt yuv420p \
    -color_primaries bt709 -color_trc bt709 -colorspace bt709 -c:a aac -b:a 192k "$work/ref.mp4"
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", e - s }'
done | best)
awk -v a="$ours" -v b="$ref" -v p="$preset" \
  'BEGIN { printf "movie writer %.2fs, ffmpeg %.2fs (preset %s, best of runs, 2 cores): ratio %.2f\n", a, b, p, a / b }'
