"""What a recogniser heard, scored against an episode's truth."""

import json
from pathlib import Path

import jiwer

from . import script

FRAME_RATE = 48000  # of the heard words' start and end


def read_heard(path: Path) -> tuple[list[str], list[tuple[float, float]] | None]:
    """The heard words and, for `cvtool dictate --words` output (a JSON object a line with
    "text" and 48 kHz frames "start" and "end"), each word's start and end in seconds; plain
    text has no times."""
    try:
        raw = Path(path).read_text(encoding="utf-8")
    except (OSError, UnicodeError) as error:
        raise SystemExit(f"neural-voice: cannot read what was heard, {path}: {error}")
    lines = [line for line in raw.splitlines() if line.strip()]
    if [line.strip() for line in lines] == ["none"]:
        raise SystemExit(f"neural-voice: {path} says the recogniser heard nothing (\"none\")")
    if lines and lines[0].lstrip().startswith("{"):
        words, times = [], []
        for number, line in enumerate(lines, 1):
            try:
                word = json.loads(line)
                text, start, end = word["text"], float(word["start"]), float(word["end"])
            except (ValueError, KeyError, TypeError) as error:
                raise SystemExit(f"neural-voice: {path}:{number}: not a heard word with text, start and end ({error})")
            for token in script.words(text):
                words.append(token)
                times.append((start / FRAME_RATE, end / FRAME_RATE))
        return words, times
    return script.words(raw), None


def _rate(errors: int, count: int) -> float | None:
    return round(errors / count, 4) if count else None


PLACE_TOLERANCE = 0.4  # seconds a heard word may lie outside its sentence and still be in its time
REPEAT_LENGTH = 3  # consecutive words heard again that make a sentence heard twice
REPEAT_REACH = 3  # sentences either side of an insertion whose words it may repeat


def _grams(words: list[str], n: int) -> set[tuple[str, ...]]:
    return {tuple(words[i:i + n]) for i in range(len(words) - n + 1)}


def _timed_alignment(chunks, sentences: list[dict], owner: list[int], reference: list[str], heard: list[str], times):
    """The alignment's stretches between equal words aligned again, the heard words in the order
    of the truth's, with the same number of errors but, among alignments that have it, the most
    heard words in the time of the sentence of the truth word they stand for (where "tee" was
    heard for "Tea." and "sun rise" for "Sunrise", either of the two may stand for "tea").
    Returns truth index -> heard index, and the runs of heard words in no sentence as (truth index
    they stand before, first, end)."""
    tol = PLACE_TOLERANCE
    match: dict[int, int] = {}
    inserted: list[tuple[int, int, int]] = []
    regions: list[list[int]] = []  # [truth from, to, heard from, to] of consecutive errors
    for chunk in chunks:
        if chunk.type == "equal":
            for i in range(chunk.ref_start_idx, chunk.ref_end_idx):
                match[i] = chunk.hyp_start_idx + (i - chunk.ref_start_idx)
        elif regions and regions[-1][1] == chunk.ref_start_idx and regions[-1][3] == chunk.hyp_start_idx:
            regions[-1][1], regions[-1][3] = chunk.ref_end_idx, chunk.hyp_end_idx
        else:
            regions.append([chunk.ref_start_idx, chunk.ref_end_idx, chunk.hyp_start_idx, chunk.hyp_end_idx])

    def in_time(i: int, h: int) -> bool:
        s = sentences[owner[i]]
        return s["start"] - tol <= sum(times[h]) / 2 <= s["end"] + tol

    for r0, r1, h0, h1 in regions:
        n, m = r1 - r0, h1 - h0
        # cost[i][j]: truth words r0..r0+i against heard h0..h0+j; a word out of its time costs a
        # thousandth more, so that it only breaks ties.
        cost = [[0.0] * (m + 1) for _ in range(n + 1)]
        for i in range(1, n + 1):
            cost[i][0] = float(i)
        for j in range(1, m + 1):
            cost[0][j] = float(j)
        for i in range(1, n + 1):
            for j in range(1, m + 1):
                step = (0.0 if reference[r0 + i - 1] == heard[h0 + j - 1] else 1.0) + \
                    (0.0 if in_time(r0 + i - 1, h0 + j - 1) else 0.001)
                cost[i][j] = min(cost[i - 1][j - 1] + step, cost[i - 1][j] + 1, cost[i][j - 1] + 1)
        i, j, run_end = n, m, None
        while i > 0 or j > 0:
            if i > 0 and j > 0 and cost[i][j] == cost[i - 1][j - 1] + \
                    (0.0 if reference[r0 + i - 1] == heard[h0 + j - 1] else 1.0) + \
                    (0.0 if in_time(r0 + i - 1, h0 + j - 1) else 0.001):
                step = "match"
            elif j > 0 and cost[i][j] == cost[i][j - 1] + 1:
                step = "insert"
            else:
                step = "delete"
            if step == "insert":
                run_end = h0 + j if run_end is None else run_end
            elif run_end is not None:
                inserted.append((r0 + i, h0 + j, run_end))
                run_end = None
            if step == "match":
                match[r0 + i - 1] = h0 + j - 1
                i, j = i - 1, j - 1
            elif step == "insert":
                j -= 1
            else:
                i -= 1
        if run_end is not None:
            inserted.append((r0, h0, run_end))
    return match, inserted


def placement(sentences: list[dict], first: list[int], match: dict[int, int], heard: list[str], times,
              inserted: list[tuple[int, int, int]]) -> dict:
    """Whether each sentence was heard once and in its own time: most of its words (half or more)
    heard within PLACE_TOLERANCE of its edges, and none of it heard again elsewhere (a run of
    inserted words repeating REPEAT_LENGTH words of a sentence near it). `match` and `inserted`
    as `_timed_alignment` gives them."""
    tol = PLACE_TOLERANCE
    out_of_time, misses, worst = [], [], None
    for k, s in enumerate(sentences):
        n = len(s["words"])
        if not n:
            continue
        span = range(first[k], first[k] + n)
        inside = 0
        for i in span:
            if i in match:
                a, b = times[match[i]]
                middle = (a + b) / 2
                inside += s["start"] - tol <= middle <= s["end"] + tol
        if 2 * inside < n:
            out_of_time.append(k)
        a, b = span[0], span[-1]
        edges = []
        if a in match:
            edges.append(abs(times[match[a]][0] - s["start"]))
        if b in match:
            edges.append(abs(times[match[b]][1] - s["end"]))
        if edges and (worst is None or max(edges) > worst["off"]):
            worst = {"sentence": k, "text": s["text"], "off": round(max(edges), 3)}
        if 2 * inside < n and len(misses) < 20:
            heard_at = [round(sum(times[match[i]]) / 2, 2) for i in span if i in match]
            misses.append({"sentence": k, "text": s["text"], "start": s["start"], "end": s["end"],
                           "words_in_time": inside, "heard_at": heard_at[:3] + (["..."] if len(heard_at) > 3 else [])})
    owner = [k for k, s in enumerate(sentences) for _ in s["words"]]  # the sentence of each truth word
    repeated = []
    for at, start, end in inserted:
        if end - start < REPEAT_LENGTH:
            continue
        k = owner[min(at, len(owner) - 1)]
        near = range(max(0, k - REPEAT_REACH), min(len(sentences), k + REPEAT_REACH + 1))
        said = set().union(*(_grams(sentences[j]["words"], REPEAT_LENGTH) for j in near))
        again = _grams(heard[start:end], REPEAT_LENGTH) & said
        if again:
            repeated.append({"at": round(times[start][0], 2), "heard": " ".join(heard[start:end])})
    return {"tolerance": tol, "sentences": sum(1 for s in sentences if s["words"]),
            "out_of_time": len(out_of_time), "heard_twice": len(repeated),
            "worst_edge": worst, "misses": misses, "repeats": repeated[:20]}


LOOP_COPIES = 3  # a phrase heard this many times in a row is a loop, where the truth never says it so
LOOP_COPIES_OF_A_WORD = 5  # a single word, which people do say three times ("no, no, no")
LOOP_LONGEST = 16  # the most words of a looped phrase looked for


def _runs_of_copies(words: list[str]) -> list[tuple[int, int, int]]:
    """Each phrase said several times in a row: (first word, words in the phrase, copies)."""
    found, i = [], 0
    while i < len(words):
        best = None
        for length in range(1, min(LOOP_LONGEST, (len(words) - i) // 2) + 1):
            copies = 1
            while words[i + copies * length:i + (copies + 1) * length] == words[i:i + length]:
                copies += 1
            needed = LOOP_COPIES_OF_A_WORD if length == 1 else LOOP_COPIES
            if copies >= needed and (best is None or copies * length > best[1] * best[2]):
                best = (i, length, copies)
        if best:
            found.append(best)
            i += best[1] * best[2]
        else:
            i += 1
    return found


def loops(reference: list[str], heard: list[str], times) -> list[dict]:
    """The phrases heard over and over in place of speech: copies in a row that the truth does not
    hold as many of anywhere."""
    said = {(tuple(reference[i:i + n]), c) for i, n, c in _runs_of_copies(reference)}
    out = []
    for i, n, copies in _runs_of_copies(heard):
        phrase = tuple(heard[i:i + n])
        if any(p == phrase and c >= copies for p, c in said):
            continue
        out.append({"at": None if times is None else round(times[i][0], 2), "phrase": " ".join(phrase), "copies": copies})
    return out


def score(truth: dict, heard: list[str], times, tolerance: float, last: float) -> dict:
    sentences = truth["sentences"]
    reference = [w for s in sentences for w in s["words"]]
    if not reference:
        raise SystemExit("neural-voice: the truth has no words")
    # Truth word -> heard word, for words heard right or in their place (substituted).
    match: dict[int, int] = {}
    errors_at: list[int] = []  # the truth index each error belongs to (an insertion: where it is)
    subs = dels = ins = 0
    if heard:
        result = jiwer.process_words(" ".join(reference), " ".join(heard))
        for chunk in result.alignments[0]:
            span = range(chunk.ref_start_idx, chunk.ref_end_idx)
            if chunk.type in ("equal", "substitute"):
                for i in span:
                    match[i] = chunk.hyp_start_idx + (i - chunk.ref_start_idx)
            if chunk.type in ("substitute", "delete"):
                errors_at.extend(span)
            elif chunk.type == "insert":
                errors_at.extend([chunk.ref_start_idx] * (chunk.hyp_end_idx - chunk.hyp_start_idx))
        subs, dels, ins = result.substitutions, result.deletions, result.insertions
    else:
        errors_at = list(range(len(reference)))
        dels = len(reference)

    # Where each sentence's words are in the whole.
    first, at = [], 0
    for s in sentences:
        first.append(at)
        at += len(s["words"])

    # The last `last` seconds: the sentences that end in them.
    tail_from = next((first[k] for k, s in enumerate(sentences) if s["end"] > truth["duration"] - last), len(reference))
    tail_errors = sum(1 for i in errors_at if i >= tail_from)

    timing = None
    if times is not None:
        within, misses = 0, []
        for k, s in enumerate(sentences):
            if not s["words"]:
                continue
            a, b = first[k], first[k] + len(s["words"]) - 1
            start = times[match[a]][0] if a in match else None
            end = times[match[b]][1] if b in match else None
            good = (start is not None and end is not None and abs(start - s["start"]) <= tolerance
                    and abs(end - s["end"]) <= tolerance)
            within += good
            if not good and len(misses) < 20:
                misses.append({"sentence": k, "text": s["text"], "start": s["start"], "end": s["end"],
                               "heard_start": None if start is None else round(start, 3),
                               "heard_end": None if end is None else round(end, 3)})
        counted = sum(1 for s in sentences if s["words"])
        timing = {"share": _rate(within, counted), "sentences": counted, "within": within, "misses": misses}

    # Sentences of which the recogniser heard something (a word right or in its place): a short
    # reply passed over is heard in none of its words.
    missed = [s["text"] for k, s in enumerate(sentences)
              if s["words"] and not any(i in match for i in range(first[k], first[k] + len(s["words"])))]
    counted = sum(1 for s in sentences if s["words"])
    heard_sentences = {"share": _rate(counted - len(missed), counted), "sentences": counted, "missed": missed}

    placed = None
    if times is not None:
        owner = [k for k, s in enumerate(sentences) for _ in s["words"]]
        timed_match, timed_inserted = _timed_alignment(result.alignments[0], sentences, owner, reference, heard,
                                                       times) if heard else ({}, [])
        placed = placement(sentences, first, timed_match, heard, times, timed_inserted)

    spoken = [i for i, w in enumerate(reference) if w in script.FILLERS]
    caught = sum(1 for i in spoken if i in match and heard[match[i]] in script.HEARD_FILLERS)
    return {
        "words": len(reference),
        "heard": len(heard),
        "wer": _rate(len(errors_at), len(reference)),
        "substitutions": subs,
        "deletions": dels,
        "insertions": ins,
        f"wer_last_{last:g}s": _rate(tail_errors, len(reference) - tail_from),
        f"words_last_{last:g}s": len(reference) - tail_from,
        "timing_tolerance": tolerance,
        "timing": timing,
        "sentences_heard": heard_sentences,
        "fillers": {"share": _rate(caught, len(spoken)), "spoken": len(spoken), "heard": caught},
        "placement": placed,
        "loops": loops(reference, heard, times),
    }


def check(result: dict, last: float, max_wer, max_wer_last, min_timing, min_fillers, min_sentences=None,
          max_misplaced=None, max_loops=None) -> list[str]:
    """The figures that miss their thresholds, each as a sentence."""
    missed = []
    if max_loops is not None and len(result["loops"]) > max_loops:
        missed.append(f"phrases heard over and over: {len(result['loops'])}, above {max_loops}: " +
                      "; ".join(f"\"{l['phrase']}\" {l['copies']} times at {l['at']} s" for l in result["loops"][:5]))
    if max_misplaced is not None:
        placed = result["placement"]
        if placed is None:
            missed.append("sentence placement cannot be checked: the heard file has no word times (use cvtool dictate --words)")
        elif placed["out_of_time"] + placed["heard_twice"] > max_misplaced:
            listed = [f"{m['start']} s \"{m['text']}\" ({m['words_in_time']} words in time)" for m in placed["misses"]]
            listed += [f"heard again at {r['at']} s: \"{r['heard']}\"" for r in placed["repeats"]]
            missed.append(f"sentences out of their time: {placed['out_of_time']}, heard twice: {placed['heard_twice']}, "
                          f"above {max_misplaced} in all: " + "; ".join(listed))
    heard = result["sentences_heard"]
    if min_sentences is not None and heard["share"] is not None and heard["share"] < min_sentences:
        missed.append(f"sentences heard: {heard['share']} of them, below {min_sentences}; not heard: "
                      + "; ".join(heard["missed"]))
    tail = result[f"wer_last_{last:g}s"]
    if max_wer is not None and result["wer"] > max_wer:
        missed.append(f"word error rate over the whole is {result['wer']}, above {max_wer}")
    if max_wer_last is not None and tail is not None and tail > max_wer_last:
        missed.append(f"word error rate over the last {last:g} s is {tail}, above {max_wer_last}")
    if min_timing is not None:
        if result["timing"] is None:
            missed.append("sentence timing cannot be checked: the heard file has no word times (use cvtool dictate --words)")
        elif result["timing"]["share"] < min_timing:
            missed.append(f"sentence timing: {result['timing']['share']} of sentences start and end within "
                          f"{result['timing_tolerance']} s, below {min_timing}")
    if min_fillers is not None and result["fillers"]["share"] is not None and result["fillers"]["share"] < min_fillers:
        missed.append(f"fillers heard: {result['fillers']['share']} of the spoken \"um\" and \"uh\", below {min_fillers}")
    return missed
