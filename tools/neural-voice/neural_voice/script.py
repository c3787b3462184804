"""Scripts of two speakers and the words the scores compare.

A script has one line a sentence, "A: text" (spoken by john) or "B: text" (spoken by ljspeech).
"[pause SECONDS]" alone on a line sets the silence before the next sentence instead of the gap;
blank lines and lines starting with "#" are left out.
"""

import re
from dataclasses import dataclass
from pathlib import Path

SPEAKERS = {"A": "john", "B": "ljspeech"}
FILLERS = ("um", "uh")  # the fillers the texts say
# The words the studio marks as fillers: a spoken filler heard as one of them is kept.
HEARD_FILLERS = FILLERS + ("ah", "er", "hmm")

_LINE = re.compile(r"^([AB]):\s*(\S.*)$")
_PAUSE = re.compile(r"^\[pause\s+(\d+(?:\.\d+)?)\]$")


@dataclass
class Line:
    speaker: str  # "A" or "B"
    text: str
    pause: float | None  # the silence before it when the script sets one

    @property
    def voice(self) -> str:
        return SPEAKERS[self.speaker]


def parse(path: Path) -> list[Line]:
    lines, pause = [], None
    try:
        text = Path(path).read_text(encoding="utf-8")
    except (OSError, UnicodeError) as error:
        raise SystemExit(f"neural-voice: cannot read {path}: {error}")
    for number, raw in enumerate(text.splitlines(), 1):
        raw = raw.strip()
        if not raw or raw.startswith("#"):
            continue
        if m := _PAUSE.match(raw):
            pause = float(m.group(1))
            continue
        m = _LINE.match(raw)
        if not m:
            raise SystemExit(f"neural-voice: {path}:{number}: expected \"A: sentence\", \"B: sentence\" or "
                             f"\"[pause SECONDS]\", got {raw!r}")
        lines.append(Line(m.group(1), m.group(2), pause))
        pause = None
    if not lines:
        raise SystemExit(f"neural-voice: {path} has no sentence")
    return lines


_inflect = None


def _number(token: str) -> str:
    """Digits as the scripts write numbers: words ("20" -> "twenty", "3rd" -> "third")."""
    global _inflect
    if _inflect is None:
        import inflect

        _inflect = inflect.engine()
    if m := re.fullmatch(r"(\d+)(st|nd|rd|th)", token):
        return _inflect.ordinal(_inflect.number_to_words(m.group(1), andword=""))
    if re.fullmatch(r"\d{4}s", token):  # "1990s"
        return _inflect.plural(_inflect.number_to_words(token[:-1], andword="", group=2))
    if re.fullmatch(r"(1[1-9]|20)\d\d", token):  # a year, "nineteen ninety"
        return _inflect.number_to_words(token, andword="", group=2)
    return _inflect.number_to_words(token, andword="")


def words(text: str) -> list[str]:
    """The text's words for scoring: lower case, punctuation stripped, hyphens split, numbers in
    words, and the fillers' longer spellings ("umm", "uhh", "ahh", "hmmm") as "um", "uh", "ah" and
    "hmm"."""
    text = text.lower().replace("\u2019", "'").replace("\u2018", "'")
    text = re.sub(r"(\d),(\d{3})", r"\1\2", text)  # 1,000
    text = re.sub(r"%", " percent ", text)
    text = re.sub(r"\$(\d+)", r"\1 dollars", text)
    text = re.sub(r"[-\u2010-\u2015/]", " ", text)
    out = []
    for token in text.split():
        token = re.sub(r"[^\w'.]", "", token).strip("'.")
        if not token:
            continue
        if re.fullmatch(r"\d+(st|nd|rd|th|s)?", token):
            out.extend(words(_number(token)))
            continue
        if re.fullmatch(r"\d+\.\d+", token):
            whole, part = token.split(".")
            out.extend(words(_number(whole)) + ["point"] + [words(_number(d))[0] for d in part])
            continue
        token = token.replace(".", " ")  # "e.g", abbreviations
        for piece in token.split():
            piece = re.sub(r"^u+m+$", "um", piece)
            piece = re.sub(r"^u+h+$", "uh", piece)
            piece = re.sub(r"^a+h+$", "ah", piece)
            piece = re.sub(r"^h+m+$", "hmm", piece)
            out.append(piece)
    return out
