#!/usr/bin/env python3
"""Hears a WAV file with CTranslate2 through faster-whisper, as the benchmark's second reference.

    faster_whisper_hear.py MODEL_FOLDER WAV THREADS [OUT]

The same job as the studio's: English, greedy sampling with the engine's fallback to higher
temperatures, the studio's filler prompt, no conditioning on the text heard before, word times
from the alignment heads (word_timestamps). The weights are int8 (CTranslate2 quantises the
float16 model as it loads it). With OUT, the words go there a JSON object a line, "text" and its
"start" and "end" in 48 kHz frames, as `cvtool dictate --words` prints them.
"""

import json
import sys

from faster_whisper import WhisperModel

PROMPT = "Um, uh, so, um, I mean, uh, yeah."


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    folder, wav, threads = sys.argv[1], sys.argv[2], int(sys.argv[3])
    model = WhisperModel(folder, device="cpu", compute_type="int8", cpu_threads=threads, num_workers=1)
    segments, _ = model.transcribe(wav, language="en", beam_size=1, best_of=1, word_timestamps=True,
                                   initial_prompt=PROMPT, condition_on_previous_text=False, vad_filter=False)
    lines = [json.dumps({"text": word.word.strip(), "start": round(word.start * 48000), "end": round(word.end * 48000)})
             for segment in segments for word in segment.words if word.word.strip()]
    if len(sys.argv) == 5:
        with open(sys.argv[4], "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
