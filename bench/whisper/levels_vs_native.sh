#!/usr/bin/env bash
# The Whisper engine as the studio builds it (for an x86-64 level, never for the building machine)
# against the same crate built for this machine's own instructions (ggml's GGML_NATIVE): the same
# cvtool hears the same recording with the same model, once with each build, in paired runs on
# pinned cores; the words must be the same. --with 'GGML_OPTION=ON ...' times instead the level's
# build with those ggml options as well (GGML_AVX512_VNNI=ON, say), built beside the build folder's.
# usage: bench/whisper/levels_vs_native.sh BUILD [--cores 0,1] [--runs N] [--with 'GGML_...=ON ...']
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd); shift
cores=0,1 runs=5 with=""
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --with) with=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
cvtool=$build/tools/cvtool/cvtool
export XDG_DATA_HOME=$build/whisper-models
work=$build/bench-whisper
mkdir -p "$work"
"$top/tools/neural-voice/install" "$build" >/dev/null
[ -s "$work/timings.wav" ] || "$build/neural-voice/neural-voice" episode --script "$top/tools/neural-voice/texts/timings.txt" \
  --out "$work/timings.wav" --truth "$work/timings.json" >/dev/null
model=$("$cvtool" models path default 2>/dev/null || "$cvtool" models download default)
# The level the loader takes here is the one the build made (the building processor's widest).
level=$(ls "$build/whisper" | sed -n 's/^libcorvane-whisper-\(.*\)\.so$/\1/p' | sort -V | tail -n 1)
# The ggml options of a line `set(NAME ...)` of the engine's CMakeLists.txt.
options() {
  local found
  found=$(sed -n "s/^set($1 \(.*\))\$/\1/p" "$top/StudioAudio/whisper/CMakeLists.txt")
  [ -n "$found" ] || { echo "no ggml options $1 in StudioAudio/whisper/CMakeLists.txt" >&2; exit 1; }
  echo "$found"
}
# engine FOLDER OPTION...: the crate built with those options (and our changes to whisper.cpp)
# into FOLDER, once; each build's folder is named after its options and those changes, as the crate
# does not notice them changing.
engine() {
  local folder=$1; shift
  [ -s "$folder/libcorvane-whisper-$level.so" ] && return
  (cd "$top/StudioAudio/whisper" && env "$@" cargo build --release --locked --quiet --target-dir "$folder/cargo")
  cp "$folder/cargo/release/libcorvane_whisper.so" "$folder/libcorvane-whisper-$level.so"
}
# The ggml options every level is built with (but GGML_NATIVE, which the native build turns on).
common=$(options cvw_flags)
changes=$(cat "$top"/StudioAudio/whisper/patches/* | md5sum | cut -c1-8)
native=$work/native-$(echo "$common" | md5sum | cut -c1-8)-$changes
# shellcheck disable=SC2086 # the options, one word each
engine "$native" $common GGML_NATIVE=ON
# The loader looks in LD_LIBRARY_PATH before the programs' run path.
timed=$build/whisper built="the $level build"
if [ -n "$with" ]; then
  # The level's own ggml options, as the build's table gives them, and the ones asked.
  flags=$(options "cvw_flags_$level")
  timed=$work/with/$(echo "$common $with" | tr -c 'A-Za-z0-9_=\n' '-')-$changes
  # shellcheck disable=SC2086 # the options, one word each
  engine "$timed" $common $flags $with
  built="the $level build with $with"
fi
hear="$cvtool dictate $work/timings.wav --words --model $model"
LD_LIBRARY_PATH=$native $hear > "$work/native.heard"
LD_LIBRARY_PATH=$timed $hear > "$work/level.heard"
cmp -s "$work/native.heard" "$work/level.heard" && echo "the same words and times from both builds" ||
  echo "the builds heard differently: diff $work/native.heard $work/level.heard"
echo "A: $built; B: the native build ($(soxi -D "$work/timings.wav") s of speech, $(basename "$model"))"
"$top/bench/paired.py" -n "$runs" --timeout 1800 --vs "taskset -c $cores env LD_LIBRARY_PATH=$native $hear" \
  -- taskset -c "$cores" env LD_LIBRARY_PATH="$timed" $hear
