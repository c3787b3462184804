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
# The ggml options every level is built with (but GGML_NATIVE, which the native build turns on);
# each build's folder is named after its options, as the crate does not notice them changing.
common=$(sed -n 's/^set(cvw_flags \(.*\))$/\1/p' "$top/StudioAudio/whisper/CMakeLists.txt")
[ -n "$common" ] || { echo "no ggml options for every level in StudioAudio/whisper/CMakeLists.txt" >&2; exit 1; }
native=$work/native-$(echo "$common" | md5sum | cut -c1-8)
if [ ! -s "$native/libcorvane-whisper-$level.so" ]; then
  # shellcheck disable=SC2086 # the options, one word each
  (cd "$top/StudioAudio/whisper" && env $common GGML_NATIVE=ON cargo build --release --locked --quiet --target-dir "$native/cargo")
  cp "$native/cargo/release/libcorvane_whisper.so" "$native/libcorvane-whisper-$level.so"
fi
# The loader looks in LD_LIBRARY_PATH before the programs' run path.
timed=$build/whisper built="the $level build"
if [ -n "$with" ]; then
  # The level's own ggml options, as the build's table gives them, and the ones asked.
  flags=$(sed -n "s/^set(cvw_flags_$level \(.*\))\$/\1/p" "$top/StudioAudio/whisper/CMakeLists.txt")
  [ -n "$flags" ] || { echo "no ggml options for $level in StudioAudio/whisper/CMakeLists.txt" >&2; exit 1; }
  timed=$work/with/$(echo "$common $with" | tr -c 'A-Za-z0-9_=\n' '-')
  if [ ! -s "$timed/libcorvane-whisper-$level.so" ]; then
    # shellcheck disable=SC2086 # the options, one word each
    (cd "$top/StudioAudio/whisper" && env $common $flags $with cargo build --release --locked --quiet --target-dir "$timed/cargo")
    cp "$timed/cargo/release/libcorvane_whisper.so" "$timed/libcorvane-whisper-$level.so"
  fi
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
