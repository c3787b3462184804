#!/usr/bin/env python3
"""The reference for the read_voice benchmark: the same excerpts cut from the same packages in
plain Python. Usage: read_voice_reference.py RUNS PACKAGE... Reads each package's episode.json and
the transcripts of its sources, puts the words of its voice takes in time order as runs, makes
paragraphs as the studio does (a change of voice, a sentence end followed by a second of silence
or closing 45 words, 140 words without a sentence end) and keeps the paragraphs of the opening 400
words, for at most ten packages. Prints the mean seconds of one whole pass, then the answer."""
import json
import os
import sys
import time

RATE = 48000
BUDGET = 400
MOST = 10
GAP = RATE
SENTENCES_AFTER = 45
LONGEST = 140


def clock(frames):
    seconds = max(frames, 0) // RATE
    if frames >= 3600 * RATE:
        return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def ends_sentence(text):
    return text.rstrip("\"')]}\u201d\u2019").endswith((".", "!", "?", "\u2026"))


def excerpt(package):
    try:
        with open(os.path.join(package, "episode.json"), "rb") as f:
            episode = json.load(f)
    except (OSError, ValueError):
        return None
    transcripts = {}
    for source in episode.get("sources", []):
        try:
            with open(os.path.join(package, "transcripts", source["id"] + ".json"), "rb") as f:
                transcripts[source["id"]] = json.load(f)["words"]
        except (OSError, ValueError, KeyError):
            pass
    tracks = episode.get("tracks", [])
    order = {t["id"]: i for i, t in enumerate(tracks)}
    names, number = {}, 0
    for t in tracks:
        if t["kind"] == "voice":
            number += 1
            names[t["id"]] = t.get("name") or "Voice %d" % number
    runs = []
    for take in episode.get("takes", []):
        track = take["track"]
        if track not in names or take["source"] not in transcripts:
            continue
        start, begin, end = take["start"], take["from"], take["to"]
        run, last_end, last_speaker = None, 0, 0
        for w in transcripts[take["source"]]:
            if not (begin <= w["start"] < end):
                continue
            at = start + w["start"]
            if run is not None and (at - last_end >= GAP or w["speaker"] != last_speaker):
                runs.append(run)
                run = None
            if run is None:
                run = (at, order[track], track, [])
            run[3].append((at, start + min(end, w["end"]), w["text"], w["speaker"], track))
            last_end, last_speaker = start + min(end, w["end"]), w["speaker"]
        if run is not None:
            runs.append(run)
    runs.sort(key=lambda r: (r[0], r[1]))
    words = [w for r in runs for w in r[3]]
    lines, written, begin = [], 0, 0
    for i in range(1, len(words) + 1):
        if i < len(words):
            previous, following, n = words[i - 1], words[i], i - begin
            if previous[4] != following[4] or previous[3] != following[3]:
                ends = True
            elif ends_sentence(previous[2]):
                ends = following[0] - previous[1] >= GAP or n >= SENTENCES_AFTER
            else:
                ends = n >= LONGEST
            if not ends:
                continue
        paragraph = words[begin:i]
        begin = i
        if written and written + len(paragraph) > BUDGET:
            break
        lines.append("[%s] %s: %s" % (clock(paragraph[0][0]), names[paragraph[0][4]],
                                      " ".join(w[2] for w in paragraph)))
        written += len(paragraph)
    if not lines:
        return None
    title = episode.get("title") or "Untitled"
    return "\u201c%s\u201d\n%s" % (title, "\n".join(lines))


def read_voice(packages):
    excerpts = []
    for package in packages:
        if len(excerpts) == MOST:
            break
        made = excerpt(package)
        if made:
            excerpts.append(made)
    if not excerpts:
        return "The show has no earlier episode with a transcript yet: write it the way people talk, plainly."
    return "From the show's last %d episodes:\n\n%s" % (len(excerpts), "\n\n".join(excerpts))


def main():
    runs, packages = int(sys.argv[1]), sys.argv[2:]
    answer = read_voice(packages)
    start = time.perf_counter()
    for _ in range(runs):
        read_voice(packages)
    print("%.6f" % ((time.perf_counter() - start) / runs))
    sys.stdout.write(answer)


if __name__ == "__main__":
    main()
