#!/usr/bin/env bash
# Import of a one-hour MP3 and encoding of a one-hour stereo mix to WAV, M4A and MP3 by
# cvtool, against ffmpeg and lame doing the same conversions, in one script.
# Usage: engine_files_vs_ffmpeg.sh CVTOOL [SECONDS]
set -euo pipefail
cvtool=${1:?path to cvtool}
seconds=${2:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
time_of() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", e - s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Material: stereo pink noise with a slow tone, as a 44.1 kHz MP3 (the import's source)
# and a 48 kHz float take (the mix to encode).
sox -n -r 48000 -c 2 -b 16 "$work/mix.wav" synth "$seconds" pinknoise sine 220 gain -6
lame --silent -b 192 --resample 44.1 "$work/mix.wav" "$work/in.mp3"
mkdir -p "$work/takes" "$work/pkg"
"$cvtool" audio import "$work/mix.wav" "$work/takes" >/dev/null 2>&1
take=$(ls "$work"/takes/media/*.caf)

# The import resamples with libsoxr at precision 28, so the reference does too; the samples are compared.
ours=$(time_of "$cvtool" audio import "$work/in.mp3" "$work/pkg")
ref=$(time_of ffmpeg -nostdin -y -i "$work/in.mp3" -af aresample=48000:resampler=soxr:precision=28 -c:a pcm_f32le "$work/ref.wav")
ffmpeg -nostdin -v error -y -i "$work/ref.wav" -f f32le "$work/ref.f32"
ffmpeg -nostdin -v error -y -i "$(ls "$work"/pkg/media/*.caf)" -f f32le "$work/ours.f32"
same=$(cmp -s "$work/ours.f32" "$work/ref.f32" && echo "identical samples" || echo "samples differ")
echo "import mp3 -> 48 kHz float: cvtool ${ours}s, ffmpeg (soxr, precision 28) ${ref}s, ratio $(ratio "$ours" "$ref"), ${same}"
rm -f "$work"/pkg/media/*.caf "$work/ours.f32" "$work/ref.f32"

ours=$(time_of "$cvtool" audio write "$take" "$work/out.wav")
ref=$(time_of ffmpeg -nostdin -y -i "$take" -c:a pcm_s24le "$work/ref24.wav")
echo "write wav 24-bit: cvtool ${ours}s, ffmpeg ${ref}s, ratio $(ratio "$ours" "$ref")"

ours=$(time_of "$cvtool" audio write "$take" "$work/out.m4a" 192000)
ref=$(time_of ffmpeg -nostdin -y -i "$take" -c:a aac -b:a 192k "$work/ref.m4a")
echo "write m4a aac 192k: cvtool ${ours}s, ffmpeg ${ref}s, ratio $(ratio "$ours" "$ref")"

ours=$(time_of "$cvtool" audio write "$take" "$work/out.mp3" 128000)
ref=$(time_of lame --silent -b 128 -q 2 --resample 44.1 "$work/mix.wav" "$work/ref.mp3")
echo "write mp3 128k: cvtool ${ours}s, lame ${ref}s, ratio $(ratio "$ours" "$ref")"
