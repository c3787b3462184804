#!/usr/bin/env bash
# A take heard while it records: two neural voices talking for MINUTES (10), each on its own
# track, spoken by the fake input in real time into `cvtool record --transcribe` on two pinned
# cores; how long after the stop the transcripts were ready (the goal: 10 s for ten minutes),
# the capture's dropped cycles with the hearing on and with it off (the same take recorded
# again without --transcribe), and each track's word error, fillers kept and sentence edges.
#
# usage: bench/whisper/record_hearing.sh BUILD [--cores 12,13] [--minutes 10] [--model whisper-base.en]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
cores=12,13 minutes=10 model=whisper-base.en
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --model) model=$2; shift 2 ;;
    *) echo "usage: $0 BUILD [--cores 12,13] [--minutes 10] [--model whisper-base.en]" >&2; exit 2 ;;
  esac
done
cvtool=$build/tools/cvtool/cvtool
"$top/tools/neural-voice/install" "$build" >/dev/null
nv=$build/neural-voice/neural-voice
export XDG_DATA_HOME=$build/whisper-models
"$cvtool" models path "$model" >/dev/null 2>&1 || "$cvtool" models download "$model" >/dev/null
modelfile=$("$cvtool" models path "$model")
work=${BENCH_WORK:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${BENCH_WORK:-}" ] || trap 'rm -rf "$work"' EXIT

if [ ! -f "$work/tracks.wav" ]; then
  "$nv" long --minutes "$minutes" --out "$work/long.wav" --truth "$work/long.json" >/dev/null 2>&1
  "$nv" tracks --episode "$work/long.wav" --truth "$work/long.json" --out "$work/tracks.wav"
fi
seconds=$(python3 -c "import json; print(json.load(open('$work/long.json'))['duration'] + 1)")

take() {  # NAME [--transcribe ...]: one take of the whole file; its output in $work/NAME.out
  local name=$1
  shift
  rm -rf "$work/$name"
  mkdir "$work/$name"
  "$cvtool" episode new Bench "$work/$name" >/dev/null
  local package
  package=$(ls -d "$work/$name"/*.corvane)
  local track
  track=$(python3 -c "import json; print(json.load(open('$package/episode.json'))['tracks'][0]['id'])")
  /usr/bin/time -f "%e s wall, %U s user, %S s system, %M KB peak" -o "$work/$name.time" \
    taskset -c "$cores" "$cvtool" record "$package" --track "$track" --track "$track" --seconds "$seconds" \
    "$@" --fake --play "$work/tracks.wav" | grep -v '^frames ' >"$work/$name.out"
  echo "$package" >"$work/$name.package"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $seconds s take, model $model, cores $cores"
take heard --transcribe --model "$modelfile"
echo "load after the heard take: $(cut -d' ' -f1-3 /proc/loadavg)"
take plain
echo "load after the plain take: $(cut -d' ' -f1-3 /proc/loadavg)"

package=$(cat "$work/heard.package")
notes=$(grep '^note ' "$work/heard.out" | sed 's|.*recording-||; s|\.json$||')
speaker=A
for source in $notes; do
  python3 - "$package/transcripts/$source.json" "$work/$source.jsonl" <<'PY'
import json, sys
words = json.load(open(sys.argv[1]))["words"]
with open(sys.argv[2], "w") as out:
    for w in words:
        out.write(json.dumps({"text": w["text"], "start": w["start"], "end": w["end"]}) + "\n")
PY
  "$nv" score --truth "$work/long.json" --heard "$work/$source.jsonl" --speaker $speaker |
    python3 -c "import json,sys; s = json.load(sys.stdin); print('track $speaker: word error', s['wer'], '· fillers kept',
                s['fillers']['share'], '· sentence edges within 0.15 s', s['timing']['share'])"
  speaker=B
done
echo "hearing on:  $(grep '^transcript ready' "$work/heard.out"); $(grep '^dropped' "$work/heard.out") cycles; $(cat "$work/heard.time")"
echo "hearing off: $(grep '^dropped' "$work/plain.out") cycles; $(cat "$work/plain.time")"
