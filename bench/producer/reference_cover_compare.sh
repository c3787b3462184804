#!/usr/bin/env bash
# reference_cover's picture work against ImageMagick on one 6000 x 4000 photograph (made here from
# fractal noise, saved as a JPEG at quality 92): times and peak memory of both, paired, by
# bench/paired.py. Usage: bench/producer/reference_cover_compare.sh BUILD [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?build folder}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 6000x4000 plasma:fractal -blur 0x2 -quality 92 "$work/photo.jpg"
"$build/bench/producer/ReferenceCoverBench" "$work/photo.jpg" "$work/ours.jpg"
"$top/bench/paired.py" -n "$runs" --vs "convert $work/photo.jpg -auto-orient -thumbnail 768x768 -quality 80 $work/theirs.jpg" -- \
  "$build/bench/producer/ReferenceCoverBench" "$work/photo.jpg" "$work/ours.jpg"
