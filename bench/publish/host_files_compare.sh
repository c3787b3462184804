#!/usr/bin/env bash
# Tagging a one-hour 320 kb/s MP3 against cp of it, and describing a one-hour M4A against
# ffmpeg's own copy with a title: each the best of five runs, printed with the ratio.
#   bench/publish/host_files_compare.sh build/bench/publish/HostFilesBench
set -euo pipefail
bench=${1:?usage: host_files_compare.sh HostFilesBench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=3600" -ac 2 -c:a libmp3lame -b:a 320k "$work/a.mp3"
ffmpeg -v error -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=3600" -ac 2 -c:a aac -b:a 192k "$work/a.m4a"
# The best of five runs of a command, in milliseconds.
best() {
  local fastest=
  for _ in 1 2 3 4 5; do
    local start end took
    start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
    took=$(( (end - start) / 1000 ))
    if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
  done
  awk -v us="$fastest" 'BEGIN { printf "%.2f", us / 1000 }'
}
cp_ms=$(best cp "$work/a.mp3" "$work/b.mp3")
tag_ms=$("$bench" tag "$work/a.mp3" "$work/t.mp3" | awk '{ print $2 }')
ff_ms=$(best ffmpeg -v error -y -i "$work/a.m4a" -c copy -metadata title=T "$work/b.m4a")
describe_ms=$("$bench" describe "$work/a.m4a" "$work/d.m4a" | awk '{ print $2 }')
awk -v a="$tag_ms" -v b="$cp_ms" 'BEGIN { printf "tag      %8.2f ms   cp     %8.2f ms   ratio %.2f\n", a, b, a / b }'
awk -v a="$describe_ms" -v b="$ff_ms" 'BEGIN { printf "describe %8.2f ms   ffmpeg %8.2f ms   ratio %.2f\n", a, b, a / b }'
