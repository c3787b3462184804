#!/usr/bin/env python3
"""The reference for the studio tools benchmark: the same three readings over the same transcript
files, in plain Python. Usage: studio_tools_reference.py PACKAGE RUNS. Prints the mean seconds of
one read_transcript page, one find_text and one list_marks (fillers), each starting from the parsed
transcripts as the studio tools start from theirs: the words of every voice put in time order,
then the reading itself."""
import json
import os
import re
import sys
import time

RATE = 48000
VOICES = {"s_host": ("t_host", "Host"), "s_guest": ("t_guest", "Guest"), "s_caller": ("t_caller", "Caller")}
HESITATION = re.compile(r"^(u+m+|u+h+|e+r*m+|h+m+|a+h+|e+h+|m+)$")


def clock(frames):
    seconds = frames // RATE
    if frames >= 3600 * RATE:
        return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def bare(text):
    return "".join(c for c in text.lower() if c.isalnum())


def spoken(transcripts):
    words = []
    for source, document in transcripts.items():
        track, name = VOICES[source]
        for w in document["words"]:
            words.append((w["start"], w["end"], w["text"], w["kind"], w["speaker"], track, name))
    words.sort(key=lambda w: (w[0], w[5]))
    return words


def paragraphs(words):
    out, current = [], []
    for w in words:
        if current and (w[5] != current[-1][5] or w[0] - current[-1][1] >= RATE):
            out.append(current)
            current = []
        current.append(w)
    if current:
        out.append(current)
    return out


def read_transcript(transcripts, page=2500):
    lines, count, more = [], 0, None
    for p in paragraphs(spoken(transcripts)):
        if count and count + len(p) > page:
            more = p[0][0]
            break
        lines.append("[%s] %s: %s" % (clock(p[0][0]), p[0][6], " ".join(w[2] for w in p)))
        count += len(p)
    if more is not None:
        lines.append("[More from %s.]" % clock(more))
    return "\n".join(lines)


def find_text(transcripts, phrase, limit=20):
    words = [w for w in spoken(transcripts) if w[3] == "word"]
    keys = [bare(w[2]) for w in words]
    wanted = [bare(p) for p in phrase.split() if bare(p)]
    hits, i = [], 0
    while i + len(wanted) <= len(keys) and len(hits) < limit:
        if keys[i:i + len(wanted)] == wanted:
            around = " ".join(w[2] for w in words[max(0, i - 8):i + len(wanted) + 8])
            hits.append("[%s] … %s …" % (clock(words[i][0]), around))
            i += len(wanted)
        else:
            i += 1
    return "\n".join(hits)


def list_marks(transcripts, shown=200):
    marks = [w for w in spoken(transcripts) if w[3] == "word" and HESITATION.match(bare(w[2]))]
    lines = ["%d fillers:" % len(marks)]
    for w in marks[:shown]:
        lines.append("[%s] %.1f s: %s" % (clock(w[0]), (w[1] - w[0]) / RATE, w[2]))
    if len(marks) > shown:
        lines.append("[%d more.]" % (len(marks) - shown))
    return "\n".join(lines)


def main():
    package, runs = sys.argv[1], int(sys.argv[2])
    transcripts = {}
    for source in VOICES:
        with open(os.path.join(package, "transcripts", source + ".json"), "rb") as f:
            transcripts[source] = json.load(f)
    for work in (lambda: read_transcript(transcripts), lambda: find_text(transcripts, "quiet room"),
                 lambda: list_marks(transcripts)):
        work()
        start = time.perf_counter()
        for _ in range(runs):
            work()
        print((time.perf_counter() - start) / runs)


if __name__ == "__main__":
    main()
