#!/usr/bin/env bash
# Long speech and short turns heard by the real Whisper engine with the smallest model, every
# sentence checked: heard once, and most of its words within 0.4 s of where it was said, and no
# phrase written over and over. Twenty
# minutes of two neural voices (three texts in new orders, at three speeds, gaps of 0.35 to 1.6 s)
# is heard in pieces, so it shows a sentence a seam between them keeps twice or places in another
# sentence's voice; the quick-fire round, one- and two-word turns 0.6 and 0.35 s apart, must come
# out as its turns. The voices read from the tool's fixed seed, so the speech is the same each run.
. "$(dirname "$0")/whisper-speech.sh"

"$nv" long --minutes 20 --script "$texts/interview.txt" --script "$texts/episode.txt" --script "$texts/turns.txt" \
  --out "$work/long.wav" --truth "$work/long.json" >/dev/null
"$cvtool" dictate "$work/long.wav" --words --model "$model" > "$work/long.heard"
"$nv" score --truth "$work/long.json" --heard "$work/long.heard" --max-wer 0.08 --max-misplaced 0 --max-loops 0 > "$work/long.score"

for gap in 0.6 0.35; do
  "$nv" episode --script "$texts/quickfire.txt" --gap $gap --out "$work/turns.wav" --truth "$work/turns.json" >/dev/null
  "$cvtool" dictate "$work/turns.wav" --words --model "$model" > "$work/turns.heard"
  "$nv" score --truth "$work/turns.json" --heard "$work/turns.heard" --max-wer 0.15 --max-misplaced 0 --max-loops 0 > "$work/turns.score"
  # No turn runs into the next as one word ("T-sunrise"): the text has no hyphen.
  if grep -o '"text":"[^"]*"' "$work/turns.heard" | grep -q -- '-'; then
    echo "turns $gap s apart were run together: $(grep -o '"text":"[^"]*-[^"]*"' "$work/turns.heard" | head -3)"; exit 1
  fi
done
