#!/usr/bin/env python3
"""Takes heard while they record, with the real Whisper engine (the smallest model) on two
neural voices, each on its own track as the fake input speaks them in real time:
- a take killed once words were heard keeps them beside it, and cvtool recover keeps those
  words and hears the rest;
- a take stopped has both transcripts stored when cvtool record ends, which says how long after
  the stop they were ready, and nothing is left beside the takes;
- a take heard while it records writes numbers as dictation of the same speech does (Whisper's own
  way, in figures or in words, but the same in both);
- a file to play that is not audio is refused before anything is recorded.
Exits 77 (skipped) where the voices or the model could not be fetched.

usage: cvtool-record-hearing.py CVTOOL BUILD
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

RATE = 48000
SCRIPT = """\
A: Hello, and welcome back to the show about growing things in unlikely places.
B: Thanks for having me. It's lovely to be here.
A: So how does a person end up with bees on a library?
B: Honestly, it was an accident. I was nineteen, and that summer we sold three hundred jars.
"""
# The numbers said, in figures or in words.
NUMBERS = (("300", "three hundred"), ("19", "nineteen"))
# Seconds a killed take waits for its first heard words while it records: the hearing runs below
# every other program, so a machine busy with others hears it slowly (a quiet one in seconds).
WAIT = 380


def fail(message):
    raise SystemExit(f"cvtool-record-hearing: {message}")


def new_package(cvtool, folder):
    subprocess.run([cvtool, "episode", "new", "Heard", folder], check=True, stdout=subprocess.DEVNULL)
    package = os.path.join(folder, next(n for n in os.listdir(folder) if n.endswith(".corvane")))
    with open(os.path.join(package, "episode.json")) as f:
        return package, json.load(f)["tracks"][0]["id"]


def record_args(cvtool, package, track, seconds, model, play):
    return [cvtool, "record", package, "--track", track, "--track", track, "--seconds", str(seconds),
            "--transcribe", "--model", model, "--fake", "--play", play]


def heard_files(package):
    return sorted(n for n in os.listdir(package) if n.startswith("heard-"))


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def kept_words(package):
    """The words kept beside each take, by source: the files as they are on disk now."""
    out = {}
    for name in heard_files(package):
        try:
            out[name[len("heard-"):-len(".json")]] = read_json(os.path.join(package, name))
        except (OSError, ValueError):
            pass  # being replaced: read again at the next look
    return out


def score(nv, work, truth, speaker, words, name):
    heard = os.path.join(work, name + ".jsonl")
    with open(heard, "w", encoding="utf-8") as f:
        for word in words:
            f.write(json.dumps({"text": word["text"], "start": word["start"], "end": word["end"]}) + "\n")
    out = subprocess.run([nv, "score", "--truth", truth, "--heard", heard, "--speaker", speaker, "--max-wer", "0.25"],
                         capture_output=True, text=True)
    if out.returncode != 0:
        fail(f"{name}: {out.stderr.strip()} (heard: {' '.join(w['text'] for w in words)})")


def speakers_of(sources):
    """Source id -> speaker: the fake input's channel k is the k-th track's take."""
    return {source: "AB"[k] for k, source in enumerate(sources)}


def spoken_after(truth, speaker, frame):
    return any(s["speaker"] == speaker and s["end"] * RATE > frame for s in truth["sentences"])


def killed_take(cvtool, nv, work, model, play, truth_path, truth):
    package, track = new_package(cvtool, os.path.join(work, "killed"))
    child = subprocess.Popen(record_args(cvtool, package, track, WAIT + 20, model, play), stdout=subprocess.PIPE,
                             text=True)
    sources = []
    for line in child.stdout:
        if line.startswith("note "):
            sources.append(os.path.basename(line.split()[1])[len("recording-"):-len(".json")])
        if len(sources) == 2:
            break
    # Words heard while the take records, before anything stops it.
    deadline = time.monotonic() + WAIT
    while not any(k["words"] for k in kept_words(package).values()):
        if child.poll() is not None:
            fail(f"cvtool record ended ({child.returncode}) before any word was heard")
        if time.monotonic() > deadline:
            child.kill()
            fail(f"no word was heard within {WAIT} s of recording")
        time.sleep(0.1)
    child.send_signal(signal.SIGKILL)
    child.wait()
    child.stdout.close()
    kept = kept_words(package)
    if not any(k["words"] for k in kept.values()):
        fail(f"the words heard were not kept beside the killed takes: {kept}")

    out = subprocess.run([cvtool, "recover", package], check=True, capture_output=True, text=True).stdout
    recovered = dict(re.findall(r"^heard (\S+) (\d+)$", out, re.M))
    if sorted(recovered) != sorted(sources):
        fail(f"recover heard {recovered}, not every take of {sources}: {out}")
    if heard_files(package):
        fail(f"left beside the recovered takes: {heard_files(package)}")
    speaker = speakers_of(sources)
    for source in sources:
        words = read_json(os.path.join(package, "transcripts", source + ".json"))["words"]
        before = kept.get(source, {"words": [], "to": 0})
        # The words heard before the kill are kept as they were heard.
        if words[:len(before["words"])] != [dict(w, kind="word", speaker=0) for w in before["words"]]:
            fail(f"{source}: the kept words {before['words']} do not open the transcript {words}")
        later = [w for w in words if (w["start"] + w["end"]) // 2 >= before["to"]]
        if spoken_after(truth, speaker[source], before["to"]) and not later:
            fail(f"{source}: nothing heard after the kept words, which end at frame {before['to']}")
        score(nv, work, truth_path, speaker[source], words, f"killed-{speaker[source]}")
    return sum(len(k["words"]) for k in kept.values())


def numbers_written(name, text):
    """How a hearing wrote each number said: the first of its forms that the text holds."""
    text = text.lower()
    written = []
    for forms in NUMBERS:
        found = [form for form in forms if re.search(r"(?<![\w])" + re.escape(form) + r"(?![\w])", text)]
        if not found:
            fail(f"{name} does not write the number {forms[0]} at all: {text}")
        written.append(found[0])
    return written


def stopped_take(cvtool, nv, work, model, play, truth_path, truth, episode):
    package, track = new_package(cvtool, os.path.join(work, "stopped"))
    seconds = truth["duration"] + 1
    out = subprocess.run(record_args(cvtool, package, track, seconds, model, play), check=True,
                         capture_output=True, text=True).stdout
    ready = re.search(r"^transcript ready (\d+\.\d) s after the recording stopped$", out, re.M)
    if not ready:
        fail(f"no readiness line in: {out[-2000:]}")
    sources = [os.path.basename(line.split()[1])[len("recording-"):-len(".json")]
               for line in out.splitlines() if line.startswith("note ")]
    if heard_files(package):
        fail(f"left beside the stopped takes: {heard_files(package)}")
    speaker = speakers_of(sources)
    live = None
    for source in sources:
        words = read_json(os.path.join(package, "transcripts", source + ".json"))["words"]
        score(nv, work, truth_path, speaker[source], words, f"stopped-{speaker[source]}")
        if speaker[source] == "B":
            live = numbers_written("the take heard while it recorded", " ".join(w["text"] for w in words))
    dictated = subprocess.run([cvtool, "dictate", episode, "--model", model], check=True, capture_output=True,
                              text=True).stdout
    if numbers_written("dictation of the same speech", dictated) != live:
        fail(f"the take heard while it recorded wrote the numbers {live}, dictation of the same speech "
             f"{numbers_written('dictation of the same speech', dictated)}")
    if re.search(r"^dropped 0$", out, re.M) is None:
        fail(f"the capture dropped cycles while the takes were heard: {out[-300:]}")
    return float(ready.group(1))


def refused_play(cvtool, work, model):
    package, track = new_package(cvtool, os.path.join(work, "refused"))
    text = os.path.join(work, "not-audio.wav")
    with open(text, "w") as f:
        f.write("not audio\n")
    before = sorted(os.listdir(package))
    out = subprocess.run(record_args(cvtool, package, track, 1, model, text), capture_output=True, text=True)
    if out.returncode == 0 or "cannot be read as audio" not in out.stderr:
        fail(f"a file that is not audio was played: {out.returncode} {out.stderr}")
    if sorted(os.listdir(package)) != before or os.listdir(os.path.join(package, "takes")):
        fail(f"the refused take left files: {sorted(os.listdir(package))}")


def main():
    cvtool, build = sys.argv[1:3]
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    installed = subprocess.run([os.path.join(top, "tools", "neural-voice", "install"), build], stdout=subprocess.DEVNULL)
    if installed.returncode != 0:
        return installed.returncode
    os.environ["XDG_DATA_HOME"] = os.path.join(build, "whisper-models")
    found = subprocess.run([cvtool, "models", "path", "whisper-tiny.en"], capture_output=True, text=True)
    if found.returncode != 0:
        print("skipped: the smallest model is not fetched (the hub could not be reached)")
        return 77
    model = found.stdout.strip()
    nv = os.path.join(build, "neural-voice", "neural-voice")
    with tempfile.TemporaryDirectory() as work:
        script, episode, truth_path, play = (os.path.join(work, n) for n in ("s.txt", "e.wav", "e.json", "tracks.wav"))
        with open(script, "w") as f:
            f.write(SCRIPT)
        for args in (["episode", "--script", script, "--out", episode, "--truth", truth_path],
                     ["tracks", "--episode", episode, "--truth", truth_path, "--out", play]):
            subprocess.run([nv] + args, check=True, stdout=subprocess.DEVNULL)
        truth = read_json(truth_path)
        for kind in ("killed", "stopped", "refused"):
            os.mkdir(os.path.join(work, kind))
        refused_play(cvtool, work, model)
        kept = killed_take(cvtool, nv, work, model, play, truth_path, truth)
        ready = stopped_take(cvtool, nv, work, model, play, truth_path, truth, episode)
    print(f"killed take: {kept} words kept; stopped take: transcript ready {ready:.1f} s after the stop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
