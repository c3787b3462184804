#!/usr/bin/env bash
# Whisper in the studio measured on the neural voices' speech, against the built-in recogniser and
# against whisper.cpp's own binding from PyPI (pywhispercpp, the same engine and model file) and
# CTranslate2 through faster-whisper (PyPI):
#   word error over a three-minute two-voice episode and its last 30 s, spoken fillers kept and
#   sentence edges within 0.15 s, the words of two-word clips on a room's noise floor within 0.15 s,
#   the short replies of one person's track heard, for the default model, the smallest and the
#   built-in recogniser;
#   German and Spanish read by espeak-ng (twelve readings each, each heard as read and after three
#   lengths of silence, or after the lengths --leads gives), heard by the multilingual base model in
#   the studio, by the binding and by CTranslate2, and each language's mean with the paired
#   difference's standard error;
#   start-up: a clip of one sentence on one core and a conversation of twenty short turns on the
#   cores given, each against CTranslate2 in turn, with the conversation's word error;
#   the whole job's speed on two cores in one alternating run against whisper.cpp's binding on the
#   same audio and model, and against CTranslate2 through faster-whisper (int8) on the same model
#   converted from the hub's folder (bench/paired.py), with each one's processor use, peak memory
#   and word error;
#   with --long, a one-hour two-person episode heard end to end (--long-minutes M for another
#   length): its wall time and peak memory, the engine's windows beside the pieces, word error over
#   the whole and its last minute, and each sentence's place across the many pieces: its edges
#   within 0.15 s, sentences heard, fillers kept.
#   with --start-up, only the start-up pair;
#   with --table, only the speed table against CTranslate2: a clip of one sentence on one core, the
#   conversation of short turns and the three-minute episode on one core and on the cores given,
#   and with --long the hour on the cores given, each the studio against faster-whisper in turn,
#   at the processor's widest level and with both held to AVX2 (CORVANE_WHISPER_LEVEL=x86-64-v3,
#   CT2_FORCE_CPU_ISA=AVX2; the build needs the x86-64-v3 engine beside the widest one:
#   -DCORVANE_WHISPER_LEVELS="x86-64-v3;x86-64-v4-vnni", say).
# Every run first prints the processor's model and flags.
# usage: bench/whisper/compare.sh BUILD [--cores 0,1] [--runs N] [--leads 0,0.25,0.5,1] [--long] [--long-minutes M]
#                                        [--start-up] [--table]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd); shift
cores=0,1 runs=3 long=0 minutes=60 leads=0,0.25,0.5,1 startup=0 table=0
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --leads) leads=$2; shift 2 ;;
    --long) long=1; shift ;;
    --start-up) startup=1; shift ;;
    --table) table=1; shift ;;
    --long-minutes) long=1; minutes=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
lscpu | grep -E '^(Model name|Flags):'
cvtool=$build/tools/cvtool/cvtool
export XDG_DATA_HOME=$build/whisper-models
work=$build/bench-whisper
mkdir -p "$work"
"$top/tools/neural-voice/install" "$build" >/dev/null
nv=$build/neural-voice/neural-voice
texts=$top/tools/neural-voice/texts
[ -s "$work/episode.wav" ] || "$nv" episode --script "$texts/episode.txt" --out "$work/episode.wav" --truth "$work/episode.json" >/dev/null
[ -s "$work/timings.wav" ] || "$nv" episode --script "$texts/timings.txt" --out "$work/timings.wav" --truth "$work/timings.json" >/dev/null
# A speaker check read as two-word clips on a room's noise floor, the words split by an edit of
# digital silence; and one person's own track of a conversation of short replies.
[ -s "$work/channels.wav" ] || "$nv" episode --script "$texts/channels.txt" --room -66 --out "$work/channels.wav" --truth "$work/channels.json" >/dev/null
[ -s "$work/turns.wav" ] || "$nv" episode --script "$texts/turns.txt" --only A --out "$work/turns.wav" --truth "$work/turns.json" >/dev/null
default=$("$cvtool" models path default 2>/dev/null || "$cvtool" models download default)
smallest=$("$cvtool" models path whisper-tiny.en 2>/dev/null || "$cvtool" models download whisper-tiny.en)

figures() {  # NAME MODEL: the scores of one recogniser
  local name=$1 model=$2
  taskset -c "$cores" "$cvtool" dictate "$work/episode.wav" --words --model "$model" > "$work/$name.episode"
  taskset -c "$cores" "$cvtool" dictate "$work/timings.wav" --words --model "$model" > "$work/$name.timings"
  taskset -c "$cores" "$cvtool" dictate "$work/channels.wav" --words --model "$model" > "$work/$name.channels"
  taskset -c "$cores" "$cvtool" dictate "$work/turns.wav" --words --model "$model" > "$work/$name.turns"
  local part
  for part in episode timings channels turns; do
    "$nv" score --truth "$work/$part.json" --heard "$work/$name.$part" > "$work/$name.$part.score"
  done
  python3 - "$name" "$work/$name".{episode,timings,channels,turns}.score <<'PY'
import json, sys
name = sys.argv[1]
episode, timings, channels, turns = (json.load(open(path)) for path in sys.argv[2:])
share = lambda part: "n/a" if part is None or part.get("share") is None else "%.2f" % part["share"]
print("| %s | %.3f | %.3f | %s | %s | %s | %s | %s |" % (name, episode["wer"], episode["wer_last_30s"], share(episode["fillers"]),
      share(timings["timing"]), share(episode["timing"]), share(channels["timing"]), share(turns["sentences_heard"])))
PY
}
if [ $table = 1 ]; then startup=1; fi
if [ $startup = 0 ]; then
echo "| recogniser | word error | last 30 s | fillers kept | sentence edges (timings) | sentence edges (episode) | word edges (channels) | replies heard (turns) |"
echo "|---|---|---|---|---|---|---|---|"
figures "$(basename "$default" .bin)" "$default"
figures "$(basename "$smallest" .bin)" "$smallest"
figures built-in built-in
fi

# The references from PyPI, from a hashed lock (a venv made anew when the lock changes):
# whisper.cpp's binding, hearing the same 16 kHz audio with the same model, sampling, threads,
# prompt (given to every window, as the studio gives it to every piece) and alignment heads, in one
# call (no cutting at pauses). Flash attention is off, as in the studio: whisper.cpp turns it on by
# default and then drops the alignment heads' word times without failing, which would time a
# lighter job than the studio's. And CTranslate2 through faster-whisper, int8, word times on, on
# the hub's openai/ folder of the same model converted by CTranslate2's own converter.
venv=$work/venv
lock=$top/bench/whisper/requirements.lock
if ! cmp -s "$lock" "$venv/requirements.lock"; then
  rm -rf "$venv"
  python3 -m venv "$venv"
  "$venv/bin/pip" install -q --require-hashes --no-deps --only-binary=:all: -r "$lock"
  cp "$lock" "$venv/requirements.lock"
fi
# Without dither (sox adds it, from a new random seed each run, when it converts to 16 bits), so
# that each run gives the references the same samples.
sox -D "$work/episode.wav" -r 16000 -b 16 "$work/episode16.wav"
threads=$(echo "$cores" | tr ',' '\n' | wc -l)
name=$(basename "$default" .bin)
# whisper.h's presets of alignment heads, by model name.
case $name in
  whisper-tiny.en) heads=TINY_EN ;; whisper-tiny) heads=TINY ;; whisper-base.en) heads=BASE_EN ;;
  whisper-base) heads=BASE ;; whisper-small.en) heads=SMALL_EN ;; whisper-small) heads=SMALL ;; *) heads=NONE ;;
esac
cat > "$work/reference.py" <<PY
import sys
import _pywhispercpp as engine
from pywhispercpp.model import Model
heads = engine.WHISPER_AHEADS_$heads
m = Model("$default", n_threads=$threads, print_progress=False, redirect_whispercpp_logs_to=None,
          context_params={"dtw_token_timestamps": heads != engine.WHISPER_AHEADS_NONE, "dtw_aheads_preset": heads,
                          "flash_attn": False})
segments = m.transcribe("$work/episode16.wav", language="en", token_timestamps=True, no_context=True,
                        initial_prompt="Um, uh, so, um, I mean, uh, yeah.", carry_initial_prompt=True)
open(sys.argv[1], "w").write(" ".join(segment.text for segment in segments) + "\n")
PY

# CTranslate2's folder of a model (whisper-base.en ...), converted once from the hub's openai/ one.
ctranslate2_model() {
  local folder=$work/ct2-$1
  if [ ! -s "$folder/model.bin" ]; then
    local hub
    hub=$("$venv/bin/python" -c 'import sys; from huggingface_hub import snapshot_download
print(snapshot_download("openai/" + sys.argv[1], allow_patterns=["*.json", "*.txt", "*.safetensors"]))' "$1")
    "$venv/bin/python" "$top/bench/whisper/ct2_convert.py" "$hub" "$folder" >/dev/null 2>&1
  fi
  echo "$folder"
}

if [ $startup = 0 ]; then
# Other languages: texts of our own (texts/LANGUAGE*.txt) read by two of espeak-ng's voices of
# each language at three speeds, heard by the multilingual base model told the language, in the
# studio, by the binding (the same model file, whisper.cpp's own settings) and by CTranslate2 (the
# hub's model converted, int8, greedy, without the text before); word error of each, lower case,
# punctuation left out, and its mean over the readings. One reading is too few: either engine gains
# or loses a few words of a hundred wherever its windows happen to begin. So each reading is heard
# four times, as read and after 0.25, 0.5 and 1 s of silence, which move where the windows fall
# (--leads, in seconds: more of them tell closer means apart).
multilingual=$("$cvtool" models path whisper-base 2>/dev/null || "$cvtool" models download whisper-base)
ct2_multilingual=$(ctranslate2_model whisper-base)
cat > "$work/ctranslate2-language.py" <<'PY'
import sys
from faster_whisper import WhisperModel
folder, wav, language, threads = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
m = WhisperModel(folder, device="cpu", compute_type="int8", cpu_threads=threads, num_workers=1)
segments, _ = m.transcribe(wav, language=language, beam_size=1, best_of=1, condition_on_previous_text=False,
                           vad_filter=False)
print(" ".join(segment.text.strip() for segment in segments))
PY
cat > "$work/binding-language.py" <<'PY'
import sys
from pywhispercpp.model import Model
model, wav, language, threads = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
m = Model(model, n_threads=threads, print_progress=False, redirect_whispercpp_logs_to=None,
          context_params={"flash_attn": False})
print(" ".join(segment.text.strip() for segment in m.transcribe(wav, language=language, no_context=True)))
PY
cat > "$work/language-wer.py" <<'PY'
import re, sys
import jiwer
def words(path):
    text = open(path, encoding="utf-8").read().lower()
    return " ".join(re.findall(r"[^\W_]+(?:'[^\W_]+)?", text))
truth = words(sys.argv[1])
print(len(truth.split()), *("%.3f" % jiwer.wer(truth, words(heard)) for heard in sys.argv[2:]))
PY
echo
echo "| language | text | voice | words a minute | silence before | words | the studio | the binding | CTranslate2 |"
echo "|---|---|---|---|---|---|---|---|---|"
: > "$work/languages"
for language in de es; do
  case $language in de) voices="de de+m3" ;; es) voices="es es-419" ;; esac
  for text in "$top"/bench/whisper/texts/$language*.txt; do
    for voice in $voices; do
      for speed in 150 175 200; do
        read_as=$work/$(basename "$text" .txt).$voice.$speed
        espeak-ng -v "$voice" -s "$speed" -f "$text" -w "$read_as.wav"
        for lead in ${leads//,/ }; do
          reading=$read_as.$lead
          sox -G -D "$read_as.wav" "$reading.wav" pad "$lead" 0
          sox -G -D "$reading.wav" -r 16000 -b 16 -c 1 "$reading.16k.wav"
          taskset -c "$cores" "$cvtool" dictate "$reading.wav" --language "$language" --model "$multilingual" > "$reading.studio"
          taskset -c "$cores" "$venv/bin/python" "$work/binding-language.py" "$multilingual" "$reading.16k.wav" "$language" \
            "$threads" > "$reading.binding"
          taskset -c "$cores" "$venv/bin/python" "$work/ctranslate2-language.py" "$ct2_multilingual" "$reading.16k.wav" \
            "$language" "$threads" > "$reading.ctranslate2"
          read -r count studio binding ctranslate2 < <("$build/neural-voice/venv/bin/python" "$work/language-wer.py" "$text" \
            "$reading.studio" "$reading.binding" "$reading.ctranslate2")
          echo "| $language | $(basename "$text") | $voice | $speed | $lead s | $count | $studio | $binding | $ctranslate2 |"
          echo "$language $studio $binding $ctranslate2" >> "$work/languages"
        done
      done
    done
  done
done
# The studio's mean less each reference's, with the standard error of that difference over the
# hearings (paired: the same hearing by both), which says how far apart the means may be by chance.
awk 'function se(sum, squares, count) { return sqrt((squares - sum * sum / count) / (count - 1) / count) }
     { studio[$1] += $2; binding[$1] += $3; ct2[$1] += $4; n[$1]++; if ($2 <= $3) level[$1]++; if ($2 <= $4) ct2level[$1]++
       db[$1] += $2 - $3; db2[$1] += ($2 - $3) ^ 2; dc[$1] += $2 - $4; dc2[$1] += ($2 - $4) ^ 2 }
     END { for (l in n) printf "%s, mean of %d hearings: the studio %.3f, the binding %.3f, CTranslate2 %.3f; the studio less the binding %+.4f (standard error %.4f), less CTranslate2 %+.4f (%.4f); as good or better in %d against the binding, %d against CTranslate2\n",
                                l, n[l], studio[l] / n[l], binding[l] / n[l], ct2[l] / n[l], db[l] / n[l], se(db[l], db2[l], n[l]),
                                dc[l] / n[l], se(dc[l], dc2[l], n[l]), level[l], ct2level[l] }' "$work/languages" | sort

ct2=$(ctranslate2_model "$name")
seconds=$(soxi -D "$work/episode.wav")
echo
echo "Speed: the whole job of each, $runs rounds on cores $cores in turn (A B C, A B C ...), $seconds s of audio, $name:"
echo "A the studio (cvtool dictate --words, decoding included), B whisper.cpp's binding, C CTranslate2 through faster-whisper"
studio="$cvtool dictate $work/episode.wav --words --model $default"
"$top/bench/paired.py" -n "$runs" --warmup 0 --timeout 3600 \
  --vs "taskset -c $cores $venv/bin/python $work/reference.py $work/binding.heard" \
  --vs "taskset -c $cores $venv/bin/python $top/bench/whisper/faster_whisper_hear.py $ct2 $work/episode16.wav $threads $work/ctranslate2.heard" \
  -- taskset -c "$cores" sh -c "exec $studio > $work/studio.heard"
echo
echo "| what each heard in its last timed run | word error | fillers kept | sentence edges |"
echo "|---|---|---|---|"
for each in studio binding ctranslate2; do
  "$nv" score --truth "$work/episode.json" --heard "$work/$each.heard" > "$work/$each.heard.score"
  python3 - "$each" "$work/$each.heard.score" <<'PY'
import json, sys
d = json.load(open(sys.argv[2]))
share = lambda part: "n/a" if part is None or part.get("share") is None else "%.2f" % part["share"]
print("| %s | %.3f | %s | %s |" % (sys.argv[1], d["wer"], share(d["fillers"]), share(d["timing"])))
PY
done
fi

ct2=$(ctranslate2_model "$name")
if [ $table = 1 ]; then
  first=${cores%%,*}
  [ -s "$work/clip.wav" ] || "$nv" speak --voice john --text "We started the garden on the roof of the old station three summers ago." \
    --out "$work/clip.wav" >/dev/null
  [ -s "$work/conversation.wav" ] || "$nv" episode --script "$top/bench/whisper/texts/conversation.txt" --gap 0.9 \
    --out "$work/conversation.wav" --truth "$work/conversation.json" >/dev/null
  speeches="clip:$first conversation:$first conversation:$cores episode:$first episode:$cores"
  if [ $long = 1 ]; then
    [ -s "$work/long-$minutes.wav" ] || "$nv" long --minutes "$minutes" --out "$work/long-$minutes.wav" --truth "$work/long-$minutes.json" >/dev/null
    speeches="$speeches long-$minutes:$cores"
  fi
  widest=$(ls "$build/whisper" | sed -n 's/^libcorvane-whisper-\(.*\)\.so$/\1/p' | sort -V | tail -n 1)
  for held in "$widest:" "x86-64-v3:AVX2"; do
    level=${held%%:*} isa=${held#*:}
    if [ ! -e "$build/whisper/libcorvane-whisper-$level.so" ]; then
      echo; echo "The engine of $level is not built here (CORVANE_WHISPER_LEVELS): its rows are left out."; continue
    fi
    for speech in $speeches; do
      file=${speech%%:*} on=${speech#*:}
      [ -s "$work/${file}16.wav" ] || sox -D "$work/$file.wav" -r 16000 -b 16 "$work/${file}16.wav"
      echo
      echo "$file ($(soxi -D "$work/$file.wav") s) on cores $on, the studio at $level against CTranslate2 at ${isa:-its widest}, $runs rounds in turn:"
      "$top/bench/paired.py" -n "$runs" --timeout 3600 \
        --vs "taskset -c $on env ${isa:+CT2_FORCE_CPU_ISA=$isa} $venv/bin/python $top/bench/whisper/faster_whisper_hear.py $ct2 $work/${file}16.wav $(echo "$on" | tr ',' '\n' | wc -l)" \
        -- taskset -c "$on" env CORVANE_WHISPER_LEVEL="$level" "$cvtool" dictate "$work/$file.wav" --language en --words --model "$default"
    done
  done
  exit 0
fi
# Start-up, where short speech spends most of its time: a clip of one sentence (about 5 s) on
# one core, and a conversation of twenty short turns by the two voices (texts/conversation.txt,
# 0.9 s between turns) on the cores given, each the whole job against CTranslate2 in turn, with
# the words each heard of the conversation.
first=${cores%%,*}
[ -s "$work/clip.wav" ] || "$nv" speak --voice john --text "We started the garden on the roof of the old station three summers ago." \
  --out "$work/clip.wav" >/dev/null
[ -s "$work/conversation.wav" ] || "$nv" episode --script "$top/bench/whisper/texts/conversation.txt" --gap 0.9 \
  --out "$work/conversation.wav" --truth "$work/conversation.json" >/dev/null
sox -D "$work/clip.wav" -r 16000 -b 16 "$work/clip16.wav"
sox -D "$work/conversation.wav" -r 16000 -b 16 "$work/conversation16.wav"
echo
echo "Start-up: a $(soxi -D "$work/clip.wav") s clip on core $first, $runs rounds in turn (A B, A B ...):"
echo "A the studio (cvtool dictate --words), B CTranslate2 through faster-whisper"
"$top/bench/paired.py" -n "$runs" --timeout 600 \
  --vs "taskset -c $first $venv/bin/python $top/bench/whisper/faster_whisper_hear.py $ct2 $work/clip16.wav 1" \
  -- taskset -c "$first" "$cvtool" dictate "$work/clip.wav" --words --model "$default"
echo
echo "Short turns: a $(soxi -D "$work/conversation.wav") s conversation of twenty turns on cores $cores, $runs rounds in turn:"
echo "A the studio (cvtool dictate --words), B CTranslate2 through faster-whisper"
"$top/bench/paired.py" -n "$runs" --timeout 1200 \
  --vs "taskset -c $cores $venv/bin/python $top/bench/whisper/faster_whisper_hear.py $ct2 $work/conversation16.wav $threads $work/conversation-ctranslate2.heard" \
  -- taskset -c "$cores" sh -c "exec $cvtool dictate $work/conversation.wav --words --model $default > $work/conversation-studio.heard"
for each in studio ctranslate2; do
  "$nv" score --truth "$work/conversation.json" --heard "$work/conversation-$each.heard" |
    python3 -c "import json, sys; d = json.load(sys.stdin); print('$each: word error %.3f, sentences heard %s' % (d['wer'],
                (d.get('sentences_heard') or {}).get('share')))"
done

if [ $long = 1 ]; then
  [ -s "$work/long-$minutes.wav" ] || "$nv" long --minutes "$minutes" --out "$work/long-$minutes.wav" --truth "$work/long-$minutes.json" >/dev/null
  CORVANE_WHISPER_COUNTS=1 /usr/bin/time -f "%e s wall, %M KB peak" -o "$work/long.time" taskset -c "$cores" \
    "$cvtool" dictate "$work/long-$minutes.wav" --words --model "$default" > "$work/long.heard" 2> "$work/long.counts"
  "$nv" score --truth "$work/long-$minutes.json" --heard "$work/long.heard" --last 60 > "$work/long.score"
  python3 - "$work/long.score" "$(cat "$work/long.time")" "$(soxi -D "$work/long-$minutes.wav")" "$work/long.counts" <<'PY'
import json, re, sys
d = json.load(open(sys.argv[1]))
counts = open(sys.argv[4]).read()
pieces = len(re.findall(r"^whisper counts:", counts, re.M))
windows = sum(int(n) for n in re.findall(r"(\d+) windows", counts))
share = lambda part: "n/a" if part is None or part.get("share") is None else "%.3f" % part["share"]
timing, heard = d.get("timing") or {}, d.get("sentences_heard") or {}
print("\nLong: %s s of audio, %s; %d hearings (pieces and stretches heard again), %d windows encoded" %
      (sys.argv[3], sys.argv[2], pieces, windows))
print("word error %.3f over the whole and %.3f over the last minute" % (d["wer"], d["wer_last_60s"]))
print("sentence edges within %.2f s %s (%s of %s sentences), sentences heard %s (%s missed), fillers kept %s" %
      (d["timing_tolerance"], share(timing), timing.get("within", "n/a"), timing.get("sentences", "n/a"),
       share(heard), len(heard.get("missed", [])), share(d.get("fillers"))))
for miss in (timing.get("misses") or [])[:10]:
    print("  edge off:", json.dumps(miss))
PY
fi
