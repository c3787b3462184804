#!/usr/bin/env bash
# cvtool dictate, language, hear and guard against real files: speech by festival's voice (one
# the recogniser hears) through the installed recogniser, a take that grows while it is heard,
# and a splice that ffprobe reads.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
# The recogniser installed with the system: no Whisper model of the user's is looked for.
export XDG_DATA_HOME=$work/data
trap 'rm -rf "$work"' EXIT

speak() { echo "$2" | text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o "$1"; }
speak "$work/hw.wav" "hello world"
"$cvtool" dictate "$work/hw.wav" | grep -qw hello || { echo "no hello in the text"; exit 1; }
"$cvtool" dictate "$work/hw.wav" --words > "$work/words.txt"
/usr/bin/python3 - "$work/words.txt" <<'PY'
import json, sys
words = [json.loads(line) for line in open(sys.argv[1])]
assert any(w["text"] == "hello" for w in words), words
starts = [w["start"] for w in words]
assert starts == sorted(starts) and len(set(starts)) == len(starts), words
assert all(0 <= w["start"] < w["end"] <= 48000 * 3 for w in words), words
PY
# A recording that opens with a second of digital silence, and one that opens with quiet noise,
# are heard as the voice alone is, a second later.
speak "$work/sentence.wav" "Welcome back to the show. Today we talk about making radio at home."
rate=$(soxi -r "$work/sentence.wav")
sox -n -r "$rate" -c 1 -b 16 "$work/zero.wav" trim 0 1
sox -n -r "$rate" -c 1 -b 16 "$work/noise.wav" synth 1 whitenoise vol 0.002
sox "$work/zero.wav" "$work/sentence.wav" "$work/late.wav"
sox "$work/noise.wav" "$work/sentence.wav" "$work/noisy.wav"
for name in sentence late noisy; do "$cvtool" dictate "$work/$name.wav" --words > "$work/$name.txt"; done
/usr/bin/python3 - "$work/sentence.txt" "$work/late.txt" "$work/noisy.txt" <<'PY'
import json, sys
alone, late, noisy = ([json.loads(line) for line in open(name)] for name in sys.argv[1:])
assert len(alone) >= 4, alone
# With the second before it the opening word is heard too, which the voice alone cuts short.
for other in (late, noisy):
    assert len(alone) <= len(other) <= len(alone) + 1, (alone, other)
    tail = other[len(other) - len(alone):]
    assert [w["text"] for w in tail] == [w["text"] for w in alone], (alone, other)
    assert all(abs(o["start"] - a["start"] - 48000) <= 480 for a, o in zip(alone, tail)), (alone, other)
PY
# Nothing dictated: no words on standard output, status 1, and why on standard error.
status=0
out=$("$cvtool" dictate "$work/hw.wav" --language fr --model built-in 2>"$work/fr.err") || status=$?
[ -z "$out" ] && [ $status -eq 1 ] && grep -q "cannot be dictated" "$work/fr.err" ||
  { echo "French was dictated: $out (status $status, $(cat "$work/fr.err"))"; exit 1; }
[ "$("$cvtool" dictate --prepare en_GB)" = en-US ] || { echo "English does not prepare as en-US"; exit 1; }
[ "$("$cvtool" language "Bugün hava çok güzel")" = tr ] || { echo "the Turkish text was not Turkish"; exit 1; }

# A take that grows while a scripted recogniser hears it.
cat > "$work/script.json" <<'JSON'
{"rate": 48000, "results": [
  {"after": 1000, "final": false, "text": "one two", "start": 0, "duration": 0.5},
  {"after": 2000, "final": true, "text": "one two", "start": 0, "duration": 1}]}
JSON
/usr/bin/python3 - "$work/take.caf" <<'PY' &
import struct, sys, time
header = b"caff\x00\x01\x00\x00" + b"desc" + struct.pack(">Q", 32) + struct.pack(">d", 48000.0) + b"lpcm" \
    + struct.pack(">IIIII", 3, 4, 1, 1, 32) + b"data" + struct.pack(">q", -1) + struct.pack(">I", 0)
with open(sys.argv[1] + ".part", "wb") as f:
    f.write(header)
import os
os.rename(sys.argv[1] + ".part", sys.argv[1])
with open(sys.argv[1], "ab", buffering=0) as f:
    for _ in range(40):
        f.write(b"\x00" * 1000)
        time.sleep(0.02)
PY
"$cvtool" hear "$work/take.caf" --script "$work/script.json" --lists 2 --seconds 20 > "$work/heard.txt"
wait
/usr/bin/python3 - "$work/heard.txt" <<'PY'
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1])]
assert lines[:2] == [[{"text": "one", "at": 24000}], [{"text": "two", "at": 24000}]], lines
fed = lines[-1]["fed"]
assert fed and all(n > 0 for n in fed) and sum(fed) <= 40000 // 4 and sum(fed) >= 2000, fed
PY

# Two voices: the rebuilt one lost a word; the splice puts the original back there.
cat > "$work/original.json" <<'JSON'
{"format":1,"language":"en","words":[{"end":40000,"kind":"word","speaker":0,"start":20000,"text":"Keep"},
{"end":80000,"kind":"word","speaker":0,"start":60000,"text":"this,"}]}
JSON
cat > "$work/rebuilt.json" <<'JSON'
{"format":1,"language":"en","words":[{"end":40000,"kind":"word","speaker":0,"start":20000,"text":"keep"},
{"end":80000,"kind":"word","speaker":0,"start":60000,"text":"that"}]}
JSON
"$cvtool" guard diff "$work/original.json" "$work/rebuilt.json" s_0123456789ab > "$work/spots.json"
/usr/bin/python3 -c "import json,sys; s=json.load(open(sys.argv[1])); \
assert s == [{'source':'s_0123456789ab','start':57600,'end':82400,'original':'this,','rebuilt':'that'}], s" "$work/spots.json"
sox -n -r 48000 -c 1 -b 16 "$work/a.wav" synth 2 sine 300 vol 0.5
sox -n -r 48000 -c 2 -b 16 "$work/b.wav" synth 3 sine 500 vol 0.5
"$cvtool" guard splice "$work/a.wav" "$work/b.wav" "$work/spots.json" "$work/out/voice.wav" --crossfade 720
probe=$(ffprobe -v error -show_entries stream=channels,sample_rate,duration_ts,bits_per_sample -of csv=p=0 "$work/out/voice.wav")
[ "$probe" = "48000,1,24,144000" ] || { echo "ffprobe read $probe"; exit 1; }
if "$cvtool" guard splice "$work/missing.wav" "$work/b.wav" "$work/spots.json" "$work/out/voice.wav" 2> "$work/err.txt"; then
  echo "a missing original was spliced"; exit 1
fi
grep -q "cannot read or write the file" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
[ "$(ls -A "$work/out")" = voice.wav ] || { echo "the failed splice left files"; ls -A "$work/out"; exit 1; }
echo ok
