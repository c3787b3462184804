"""Whether the voices say a script's "um" and "uh" out loud: each sentence with a filler is
spoken as written and with its fillers and their commas left out, both steadily (without Piper's
random variation, so that the filler is the only difference), and the voiced time of the two (5 ms
windows above the energy threshold, pauses not counted) is compared. The phonemes Piper's
phonemiser gives each filler are reported beside it."""

import json
import re
from pathlib import Path

from . import audio, script, voices

# A filler is taken as said when the sentence is voiced this much longer for each filler in it.
AUDIBLE_SECONDS = 0.1

_FILLER = re.compile(rf"\b({'|'.join(script.FILLERS)})\b", re.IGNORECASE)
# A filler with the comma after it: "and, um, a month" is said without it as "and, a month".
_FILLER_OUT = re.compile(rf"\b(?:{'|'.join(script.FILLERS)})\b[,.!?]?\s*", re.IGNORECASE)


def check(script_path: Path) -> bool:
    rows, audible, spoken = [], 0, 0
    for line in script.parse(script_path):
        found = _FILLER.findall(line.text)
        if not found:
            continue
        without = _FILLER_OUT.sub("", line.text)
        said = audio.voiced_seconds(audio.synthesize(line.voice, line.text, steady=True))
        bare = audio.voiced_seconds(audio.synthesize(line.voice, without, steady=True))
        phonemes = ["".join(p for sentence in voices.load(line.voice).phonemize(f) for p in sentence) for f in found]
        each = (said - bare) / len(found)
        spoken += len(found)
        audible += len(found) if each >= AUDIBLE_SECONDS else 0
        rows.append({"voice": line.voice, "text": line.text, "fillers": len(found), "phonemes": phonemes,
                     "voiced": round(said, 3), "voiced_without": round(bare, 3),
                     "per_filler": round(each, 3), "audible": each >= AUDIBLE_SECONDS})
    for row in rows:
        print(json.dumps(row, ensure_ascii=False))
    print(json.dumps({"fillers": spoken, "audible": audible, "threshold_seconds": AUDIBLE_SECONDS}))
    return audible == spoken
