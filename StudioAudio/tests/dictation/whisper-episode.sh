#!/usr/bin/env bash
# The real Whisper engine with the smallest model on speech spoken by the neural voices: a
# two-voice episode (word error over the whole, spoken fillers kept, no phrase written over and
# over, also where the take begins mid-sentence), numbers written in figures, and sentences with
# known silences between them (their first and last words' times). The voices read from the tool's
# fixed seed, so the speech is the same each run: on it the smallest model has a word error of
# 0.049 and keeps 3 of the 6 fillers, and places every sentence's edges (other readings
# measured: 0.90 to 1.00 of the edges, 0.17 to 0.73 of the fillers).
. "$(dirname "$0")/whisper-speech.sh"
# The first 16 sentences of the episode, with 6 spoken fillers (the whole of it is heard by
# bench/whisper/compare.sh), and the timings' 21 sentences.
"$nv" episode --script "$texts/episode.txt" --sentences 16 --out "$work/episode.wav" --truth "$work/episode.json" >/dev/null
"$nv" episode --script "$texts/timings.txt" --out "$work/timings.wav" --truth "$work/timings.json" >/dev/null

"$cvtool" dictate "$work/episode.wav" --words --model "$model" > "$work/episode.heard"
"$nv" score --truth "$work/episode.json" --heard "$work/episode.heard" --max-wer 0.12 --min-fillers 0.3 --max-loops 0
# A take begun mid-sentence (1.3 s into the first one): no phrase is written over and over for the
# sentence cut off, and the rest is heard.
sox "$work/episode.wav" "$work/midway.wav" trim 1.3
"$cvtool" dictate "$work/midway.wav" --words --model "$model" > "$work/midway.heard"
"$nv" score --truth "$work/episode.json" --heard "$work/midway.heard" --max-wer 0.2 --max-loops 0 > /dev/null
# Numbers as Whisper writes them, in figures with their signs, each one word with its own time.
"$nv" speak --voice john --text "We opened in 1999, and half of them, 50 percent, went to the library." --out "$work/figures.wav" >/dev/null
"$cvtool" dictate "$work/figures.wav" --words --model "$model" > "$work/figures.heard"
for figure in 1999 50%; do
  grep -qE "\"text\":\"$figure[,.]?\"" "$work/figures.heard" || { echo "$figure is not written as a word of its own: $(cat "$work/figures.heard")"; exit 1; }
done
# Nobody speaks quotation marks.
if grep -qE '\\"|“|”' "$work/episode.heard"; then echo "quotation marks were written: $(grep -E '\\"|“|”' "$work/episode.heard" | head -3)"; exit 1; fi
"$cvtool" dictate "$work/timings.wav" --words --model "$model" > "$work/timings.heard"
"$nv" score --truth "$work/timings.json" --heard "$work/timings.heard" --min-timing 0.85

# The words carry the sentences' punctuation and capitals.
text=$(grep -o '"text":"[^"]*"' "$work/timings.heard" | cut -d'"' -f4 | tr '\n' ' ')
grep -q '[.?!]' <<<"$text" || { echo "no sentence ends with punctuation: $text"; exit 1; }
grep -q '[A-Z]' <<<"$text" || { echo "no capital letter: $text"; exit 1; }

# An installed model whose file changed since is passed over for the built-in recogniser, which
# standard error says, naming the model.
damaged=$work/damaged
XDG_DATA_HOME=$damaged "$cvtool" models import "$model" >/dev/null
installed=$(XDG_DATA_HOME=$damaged "$cvtool" models path whisper-tiny.en)
printf 'x' >> "$installed"
touch -d '2 minutes ago' "$installed"
XDG_DATA_HOME=$damaged "$cvtool" dictate "$work/timings.wav" >/dev/null 2>"$work/damaged.err" || true
grep -q "built-in recogniser" "$work/damaged.err" && grep -q "whisper-tiny.en was passed over" "$work/damaged.err" ||
  { echo "the damaged model was passed over silently: $(cat "$work/damaged.err")"; exit 1; }
