#!/usr/bin/env bash
# The studio's own timeline exercise, three runs: the synthetic one-hour, three-voice test episode
# (built once in HOME, about 0.7 GB) dragged, zoomed and scrolled for ten seconds each, beside a
# private PipeWire under Xvfb with Mesa. Prints each run's two report lines and exit status, and the
# core count; `--soak S` runs the soak instead.
#   bench/app/exercise.sh BUILD [HOME] [--soak S]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
if [ -n "${2:-}" ]; then
  home=$2
else
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
fi
mode=(--exercise)
[ "${3:-}" = "--soak" ] && mode=(--soak "$4")
mkdir -p "$home/Music/Corvane" "$home/.config/corvane"
# Used on this computer, with one show, so the window opens the episode at its edit stage.
printf '[account]\nlocalUse=true\n' > "$home/.config/corvane/corvane.conf"
[ -e "$home/Music/Corvane/Shows.json" ] ||
  printf '{"shows": [{"id": "A1", "name": "Bench", "people": "solo", "episodes": []}]}' > "$home/Music/Corvane/Shows.json"
echo "cores: $(nproc); load: $(cut -d' ' -f1 /proc/loadavg)"
for run in 1 2 3; do
  set +e
  "$top/native-engine/tests/pipewire/with-pipewire.sh" "$top/Corvane/testing/under-xvfb.sh" \
    "$build/Corvane/app/corvane" --home "$home" --test-episode "${mode[@]}" 2>/dev/null | grep '^corvane-'
  echo "run $run status ${PIPESTATUS[0]}"
  set -e
done
