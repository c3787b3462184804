#!/usr/bin/env bash
# A scene video of a 30-second voice with word captions over the cover, made through the scene
# model as "Make the video" makes it, against ffmpeg making the same file (size, codec, preset, bit
# rate, key-frame interval, colour tags, AAC bit rate) from the same drawn frames, piped, and the
# video's WAV; then the preview's follower reading the caption and the bars at each 33 ms step.
# Two cores. Usage: scene_render_vs_ffmpeg.sh BUILD [SECONDS] [RUNS]
set -euo pipefail
build=${1:?build folder}
seconds=${2:-30}
runs=${3:-3}
bench=$build/bench/clips/bench-scene
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
sox -n -r 48000 -c 1 -b 16 "$work/voice.wav" synth "$seconds" pinknoise tremolo 3 80 gain -12

for run in $(seq "$runs"); do
  rm -rf "$work/ours" && mkdir -p "$work/ours"
  ours=$(taskset -c 0,1 "$bench" render "$work/voice.wav" "$work/ours")
  video="$work/ours/Scene video (9x16).mp4"
  ffmpeg -v error -y -i "$video" -vn -c:a pcm_f32le "$work/scene.wav"
  s=$(date +%s.%N)
  taskset -c 0,1 "$bench" frames "$work/voice.wav" | taskset -c 0,1 ffmpeg -nostdin -v error -y -f rawvideo \
    -pix_fmt bgra -s 1080x1920 -r 30 -i - -i "$work/scene.wav" -c:v libx264 -preset veryfast -profile:v high \
    -b:v 8294400 -g 60 -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 -c:a aac -b:a 192k \
    "$work/ref.mp4"
  e=$(date +%s.%N)
  ref=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", e - s }')
  awk -v a="$ours" -v b="$ref" -v r="$run" \
    'BEGIN { printf "run %d: scene video made %.2fs, drawn frames piped into ffmpeg %.2fs: ratio %.2f\n", r, a, b, a / b }'
done
ffprobe -v error -select_streams v:0 -show_entries stream=width,height,codec_name,profile,duration -of csv=p=0 "$video"
ffprobe -v error -select_streams v:0 -show_entries stream=width,height,codec_name,profile,duration -of csv=p=0 "$work/ref.mp4"
"$bench" follow "$work/voice.wav"
