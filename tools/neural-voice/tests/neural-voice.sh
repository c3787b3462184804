#!/usr/bin/env bash
# The neural voice tool as its users drive it: installed into the build folder (skipped, exit 77,
# where PyPI or the hub cannot be reached), one short sentence spoken and read back by ffprobe and
# sox (48 kHz, mono, 16-bit, voiced) and again alike from its seed, bad input refused with a sentence and no file left behind,
# and a small truth scored against heard words with known errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

rc=0
"$here/install" "$build" || rc=$?
[ "$rc" -eq 0 ] || exit "$rc"
nv="$build/neural-voice/neural-voice"

"$nv" speak --voice ljspeech --text "Hello, and welcome to the show." --out "$work/hello.wav"
probe=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$work/hello.wav")
[ "$probe" = "pcm_s16le,48000,1" ] || fail "ffprobe reads $probe, not pcm_s16le,48000,1"
length=$(soxi -D "$work/hello.wav")
awk -v l="$length" 'BEGIN { exit !(l > 1.0 && l < 6.0) }' || fail "the sentence lasts $length s"
rms=$(sox "$work/hello.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
awk -v r="$rms" 'BEGIN { exit !(r > 0.02) }' || fail "the sentence is near silent (RMS $rms)"
# A seed repeats a reading, the same for every seed, and another seed reads it otherwise.
"$nv" speak --voice ljspeech --text "Hello, and welcome to the show." --out "$work/again.wav"
"$nv" speak --voice ljspeech --text "Hello, and welcome to the show." --seed 2 --out "$work/other.wav"
cmp -s "$work/hello.wav" "$work/again.wav" || fail "the same seed read the sentence otherwise"
if cmp -s "$work/hello.wav" "$work/other.wav"; then fail "another seed read the sentence alike"; fi

# Bad input: command | words expected on standard error; nothing is written.
printf 'A: Hello there.\nC: Who is this?\n' > "$work/bad-speaker.txt"
printf '# nothing\n\n' > "$work/empty.txt"
printf '{"text": "hello", "start": 0}\n' > "$work/bad-heard.jsonl"
while IFS='|' read -r command expected; do
  if eval "$command" > "$work/out.txt" 2> "$work/err.txt"; then fail "succeeded: $command"; fi
  grep -qF -- "$expected" "$work/err.txt" || { cat "$work/err.txt"; fail "\"$expected\" missing: $command"; }
  if grep -q "Traceback" "$work/err.txt"; then cat "$work/err.txt"; fail "a traceback: $command"; fi
done <<EOF2
"$nv" speak --voice nobody --text Hi --out "$work/x.wav"|invalid choice: 'nobody'
"$nv" speak --voice john --text Hi --out "$work/no/x.wav"|cannot write $work/no/x.wav: $work/no is not a folder
"$nv" episode --script "$here/texts/timings.txt" --out "$work/x.wav" --truth "$work/no/x.json"|cannot write $work/no/x.json
"$nv" episode --script "$work/bad-speaker.txt" --out "$work/x.wav" --truth "$work/x.json"|bad-speaker.txt:2: expected "A: sentence"
"$nv" episode --script "$work/empty.txt" --out "$work/x.wav" --truth "$work/x.json"|empty.txt has no sentence
"$nv" episode --script "$work/missing.txt" --out "$work/x.wav" --truth "$work/x.json"|cannot read $work/missing.txt
"$nv" episode --script "$here/texts/timings.txt" --room 3 --out "$work/x.wav" --truth "$work/x.json"|--room is a level below full scale
"$nv" episode --script "$here/texts/timings.txt" --sentences 0 --out "$work/x.wav" --truth "$work/x.json"|--sentences must be 1 or more
"$nv" score --truth "$work/missing.json" --heard "$work/bad-heard.jsonl"|cannot read the truth $work/missing.json
EOF2
[ -z "$(ls "$work" | grep -E '^x\.')" ] || fail "bad input left files: $(ls "$work")"

# Scoring: two sentences, 12 words, with known silences. Heard: "Um" dropped, "twenty" written
# as digits (no error), "weak" for "week" (one error), the second sentence 0.12 s late.
cat > "$work/truth.json" <<'EOF2'
{"rate": 48000, "duration": 6.0, "sentences": [
 {"speaker": "A", "text": "Um, it was a long week.", "words": ["um", "it", "was", "a", "long", "week"], "start": 0.5, "end": 2.5},
 {"speaker": "B", "text": "Twenty hives, uh, all fine!", "words": ["twenty", "hives", "uh", "all", "fine"], "start": 3.5, "end": 5.5}]}
EOF2
frames() { awk -v s="$1" 'BEGIN { printf "%d", s * 48000 }'; }
{
  for w in "It:0.9:1.1" "was:1.1:1.3" "a:1.3:1.4" "long:1.4:1.8" "weak.:1.9:2.45" "20:3.62:4.2" "hives,:4.2:4.6" "uh,:4.6:4.8" "all:4.8:5.0" "fine!:5.0:5.52"; do
    IFS=: read -r text start end <<<"$w"
    printf '{"text": "%s", "start": %s, "end": %s}\n' "$text" "$(frames "$start")" "$(frames "$end")"
  done
} > "$work/heard.jsonl"
"$nv" score --truth "$work/truth.json" --heard "$work/heard.jsonl" --last 3 > "$work/score.json"
python3 - "$work/score.json" <<'EOF2'
import json, sys
s = json.load(open(sys.argv[1]))
want = {"words": 11, "wer": round(2 / 11, 4), "wer_last_3s": 0.0, "deletions": 1, "substitutions": 1}
for key, value in want.items():
    assert s[key] == value, f"{key} is {s[key]}, not {value}: {s}"
# The first sentence's first word (um) was not heard; the second is within 0.15 s at both ends.
assert s["timing"]["share"] == 0.5 and s["timing"]["misses"][0]["sentence"] == 0, s["timing"]
assert s["fillers"] == {"share": 0.5, "spoken": 2, "heard": 1}, s["fillers"]
assert s["sentences_heard"] == {"share": 1.0, "sentences": 2, "missed": []}, s["sentences_heard"]
EOF2
# A spoken "uh" heard as "Ahh," is kept as a filler (the studio marks it as one); as "oh," it is not.
for pair in "Ahh,:1" "oh,:0"; do
  sed "s/\"uh,\"/\"${pair%:*}\"/" "$work/heard.jsonl" > "$work/other.jsonl"
  heard=$("$nv" score --truth "$work/truth.json" --heard "$work/other.jsonl" | python3 -c 'import json, sys; print(json.load(sys.stdin)["fillers"]["heard"])')
  [ "$heard" = "${pair#*:}" ] || fail "\"uh\" heard as ${pair%:*} counts $heard fillers kept, not ${pair#*:}"
done
# A sentence passed over whole is named.
echo "Um it was a long week" > "$work/first.txt"
if "$nv" score --truth "$work/truth.json" --heard "$work/first.txt" --min-sentences 1 > /dev/null 2> "$work/err.txt"; then fail "a sentence passed over passed"; fi
grep -qF "not heard: Twenty hives, uh, all fine!" "$work/err.txt" || { cat "$work/err.txt"; fail "the sentence passed over is not named"; }
# A threshold missed names its figure and exits 1; plain text has no times to check.
if "$nv" score --truth "$work/truth.json" --heard "$work/heard.jsonl" --max-wer 0.1 > /dev/null 2> "$work/err.txt"; then fail "a missed threshold passed"; fi
grep -qF "word error rate over the whole is 0.1818, above 0.1" "$work/err.txt" || { cat "$work/err.txt"; fail "the missed figure is not named"; }
echo "Um it was a long week twenty hives uh all fine" > "$work/heard.txt"
"$nv" score --truth "$work/truth.json" --heard "$work/heard.txt" --max-wer 0 --min-fillers 1 > /dev/null
if "$nv" score --truth "$work/truth.json" --heard "$work/heard.txt" --min-timing 0.9 > /dev/null 2> "$work/err.txt"; then fail "timing passed without times"; fi
grep -qF "has no word times" "$work/err.txt" || { cat "$work/err.txt"; fail "timing without times is not explained"; }
"$nv" score --truth "$work/truth.json" --heard "$work/bad-heard.jsonl" > /dev/null 2> "$work/err.txt" && fail "a word without its end was read"
grep -qF "bad-heard.jsonl:1: not a heard word" "$work/err.txt" || { cat "$work/err.txt"; fail "a bad heard line is not named"; }
# A phrase heard over and over in place of the second sentence is a loop and is named; a word
# said three times, as the truth says it, is none.
cat > "$work/repeats.json" <<'EOF2'
{"rate": 48000, "duration": 9.0, "sentences": [
 {"speaker": "A", "text": "No, no, no, it was a long week.", "words": ["no", "no", "no", "it", "was", "a", "long", "week"], "start": 0.5, "end": 2.5},
 {"speaker": "B", "text": "The hives came through the winter.", "words": ["the", "hives", "came", "through", "the", "winter"], "start": 3.5, "end": 8.5}]}
EOF2
looped="No, no, no, it was a long week."
for _ in 1 2 3 4; do looped="$looped I don't know how much I can do."; done
echo "$looped" > "$work/looped.txt"
if "$nv" score --truth "$work/repeats.json" --heard "$work/looped.txt" --max-loops 0 > "$work/score.json" 2> "$work/err.txt"; then fail "a loop passed"; fi
grep -qF "phrases heard over and over: 1, above 0: \"i don't know how much i can do\" 4 times" "$work/err.txt" || { cat "$work/err.txt"; fail "the loop is not named"; }
echo "No, no, no, it was a long week. The hives came through the winter." > "$work/said.txt"
"$nv" score --truth "$work/repeats.json" --heard "$work/said.txt" --max-loops 0 > /dev/null || fail "words said three times were taken for a loop"
# A voice file from the hub that is not the listed one is refused, and nothing of it is kept: a
# local server stands in for the hub and serves a file of the right size but other bytes.
mkdir -p "$work/hub/rhasspy/piper-voices/resolve/main/en/en_US/john/medium"
truncate -s 63531379 "$work/hub/rhasspy/piper-voices/resolve/main/en/en_US/john/medium/en_US-john-medium.onnx"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/hub" > "$work/server.txt" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
# Unbuffered, so that its "port N" line is there while it serves.
for _ in $(seq 300); do grep -q "port [0-9]" "$work/server.txt" && break; sleep 0.1; done
port=$(grep -o "port [0-9]*" "$work/server.txt" | head -1 | cut -d' ' -f2)
[ -n "$port" ] || fail "the stand-in hub did not start: $(cat "$work/server.txt")"
if HF_ENDPOINT="http://127.0.0.1:$port" NEURAL_VOICE_VOICES="$work/voices" "$nv" fetch 2> "$work/err.txt"; then fail "a wrong voice file was taken"; fi
grep -qF "en_US-john-medium.onnx from the hub is not the listed file" "$work/err.txt" || { cat "$work/err.txt"; fail "the wrong voice file is not named"; }
[ -z "$(ls -A "$work/voices")" ] || fail "the wrong voice file was left: $(ls "$work/voices")"
echo "neural voice: spoken, refused and scored as expected"
