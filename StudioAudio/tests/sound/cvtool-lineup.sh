#!/usr/bin/env bash
# cvtool lineup against speech: three recordings of one text by espeak-ng, led in by 0, 2 and 5 s
# of silence and each given a noise floor of its own, line up at the true offsets.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text="The harbour was quiet that morning, and the boats rocked gently against the stone wall.
Somebody had left a radio playing in the fish market, an old song about rain and trains.
We walked along the pier counting gulls, talking about the summer we spent building the shed,
the neighbour who kept bees, and the winter the river froze so hard that children skated to school.
Later we bought bread and cheese and sat on the steps until the ferry came in with its horn."
espeak-ng -v en-us -s 150 -w "$work/speech.wav" "$text"
i=0
for pad in 0 2 5; do
  ffmpeg -loglevel error -f lavfi -i "anoisesrc=color=pink:amplitude=0.003:seed=$((i + 7)):r=48000" \
    -i "$work/speech.wav" -filter_complex \
    "[1:a]aresample=48000,adelay=${pad}s:all=1,apad=pad_dur=1[s];[0:a][s]amix=inputs=2:duration=shortest:normalize=0" \
    -ac 1 -c:a pcm_f32le -f caf "$work/take$i.caf"
  i=$((i + 1))
done
"$cvtool" lineup "$work/take0.caf" "$work/take1.caf" "$work/take2.caf" > "$work/out.json"
/usr/bin/python3 - "$work/out.json" <<'PY'
import json, sys
out = json.load(open(sys.argv[1]))
placed = out["placed"]
assert len(placed) == 3 and all(p["linedUp"] for p in placed), out
start0 = placed[0]["start"]
for p, pad in zip(placed, (0, 2, 5)):
    # A take led in by more silence starts earlier on the common line.
    assert abs((start0 - p["start"]) - pad * 48000) <= 2, (p, pad, out)
    assert abs(p["speed"] - 1) < 1e-4, out
assert [(p["first"], p["second"]) for p in out["pairs"]] == [(0, 1), (0, 2), (1, 2)], out
PY

# Bad input: a file that is no take is named, and nothing is printed on stdout.
echo "not audio" > "$work/bad.caf"
if "$cvtool" lineup "$work/take0.caf" "$work/bad.caf" > "$work/bad.out" 2> "$work/bad.err"; then
  echo "a file that is no take was lined up"; exit 1
fi
grep -q "bad.caf" "$work/bad.err" && [ ! -s "$work/bad.out" ] || { cat "$work/bad.err"; exit 1; }
echo ok
