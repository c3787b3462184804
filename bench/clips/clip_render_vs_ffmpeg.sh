#!/usr/bin/env bash
# A 30-second vertical clip with word captions over the cover: the clip render against ffmpeg
# making the same file (size, codec, preset, bit rate, key-frame interval, colour tags, AAC bit
# rate) from the same drawn frames, piped, and the clip's WAV; the drawing time per frame on one
# core; the decoding of a recorded 1080 x 1920 video as a clip reads it against ffmpeg's. Two cores.
# Usage: clip_render_vs_ffmpeg.sh BUILD [SECONDS]
set -euo pipefail
build=${1:?build folder}
seconds=${2:-30}
bench=$build/bench/clips/bench-clip-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
sox -n -r 48000 -c 1 -b 16 "$work/voice.wav" synth "$seconds" pinknoise tremolo 3 80 gain -12
time_of() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", e - s }'; }

ours=$(taskset -c 0,1 "$bench" render "$work/voice.wav" "$work/ours")
clip="$work/ours/Bench (9x16).mp4"
ffmpeg -v error -y -i "$clip" -vn -c:a pcm_f32le "$work/clip.wav"
s=$(date +%s.%N)
taskset -c 0,1 "$bench" frames "$work/voice.wav" | taskset -c 0,1 ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra \
  -s 1080x1920 -r 30 -i - -i "$work/clip.wav" -c:v libx264 -preset veryfast -profile:v high -b:v 8294400 -g 60 \
  -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 -c:a aac -b:a 192k "$work/ref.mp4"
e=$(date +%s.%N)
ref=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", e - s }')
awk -v a="$ours" -v b="$ref" 'BEGIN { printf "render %.2fs, drawn frames piped into ffmpeg %.2fs: ratio %.2f\n", a, b, a / b }'
echo "drawing on one core: $(taskset -c 0 "$bench" draw "$work/voice.wav")"

ffmpeg -v error -y -f lavfi -i "testsrc2=s=1080x1920:r=30:d=$seconds" -c:v libx264 -preset veryfast -pix_fmt yuv420p "$work/cam.mp4"
mine=$(taskset -c 0,1 "$bench" decode "$work/cam.mp4" "$seconds")
theirs=$(time_of taskset -c 0,1 ffmpeg -nostdin -v error -i "$work/cam.mp4" -f null -)
awk -v a="$mine" -v b="$theirs" 'BEGIN { printf "decoding a recorded video: %.2fs, ffmpeg -f null %.2fs: ratio %.2f\n", a, b, a / b }'
