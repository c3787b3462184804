#!/usr/bin/env python3
"""A two-microphone take heard while it records, in the studio's own window: two neural voices
talking for MINUTES, each spoken in real time into a virtual microphone of a private PipeWire of
its own, recorded from the record stage's button on the cores given; how far each track was heard
90 s into the take and every minute, the studio's processor use by thread (the hearing, the
window's render thread, its main thread, the rest) over the take, the most resident memory it held
while the take recorded (beside the goal of 500 MB) and after it until its transcripts were stored,
then from "Stop recording" to each track's transcript stored (`transcripts/<source>.json`) and to
its last words shown in the edit stage; a dropped cycle shows as the record stage's warning of
audio not kept.

Run inside a display beside a private PipeWire (take_hearing.sh does both):
  under-xvfb.sh with-pipewire.sh python3 take_hearing.py CORVANE MAKE_EPISODE NEURAL_VOICE WORK \
      --models FOLDER --cores A,B --minutes 2 [--minutes 10 ...]
"""
import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Corvane", "testing"))
import driven  # noqa: E402
from driven import eventually  # noqa: E402

LOST = "couldn't be kept"
TICK = os.sysconf("SC_CLK_TCK")


def pw(*arguments):
    return subprocess.run(["pw-cli", *arguments], capture_output=True, text=True, check=True).stdout


def microphones():
    """Two virtual microphones, each fed by the monitor of a sink of its own."""
    for name in ("A", "B"):
        pw("create-node", "adapter", "{ factory.name=support.null-audio-sink node.name=voice%s media.class=Audio/Sink "
           "object.linger=true audio.position=[MONO] }" % name)
        pw("create-node", "adapter", "{ factory.name=support.null-audio-sink node.name=mic%s "
           "node.description=mic%s media.class=Audio/Source/Virtual object.linger=true audio.position=[MONO] }"
           % (name, name))
    for name in ("A", "B"):
        linked = eventually(lambda: subprocess.run(["pw-link", f"voice{name}:monitor_MONO", f"mic{name}:input_MONO"],
                                                   capture_output=True).returncode == 0 or
                            f"mic{name}:input_MONO" in subprocess.run(["pw-link", "-l"], capture_output=True,
                                                                      text=True).stdout, tries=100, pause=0.1)
        assert linked, f"voice{name}'s monitor never fed mic{name}"


def sources_setting():
    """The record stage's remembered sources: the two microphones, as a person adds them."""
    import uuid
    sources = [{"id": str(uuid.uuid4()).upper(), "origin": {"device": {"uid": f"mic{name}", "channel": 0, "line": False}},
                "label": f"mic{name}", "name": f"Voice {name}"} for name in ("A", "B")]
    text = "@ByteArray(" + json.dumps(sources, separators=(",", ":")) + ")"
    return 'recordSources="' + text.replace("\\", "\\\\").replace('"', '\\"') + '"\n'


def threads(pid):
    """Processor seconds of the process's threads, by name."""
    out = {}
    folder = f"/proc/{pid}/task"
    for task in os.listdir(folder):
        try:
            with open(f"{folder}/{task}/stat") as file:
                stat = file.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        out[name] = out.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / TICK
    return out


def group(name):
    """The engine's threads take the name of the hearing thread that starts them."""
    if name.startswith("Corvane heard"):
        return "hearing"
    if "QSGRender" in name:
        return "render"
    if name == "corvane":
        return "main"
    return "other"


def grouped(samples):
    out = {}
    for name, seconds in samples.items():
        key = group(name)
        out[key] = out.get(key, 0.0) + seconds
    return out


def heard_to(package, source):
    try:
        with open(os.path.join(package, f"heard-{source}.json")) as file:
            return json.load(file)["to"] / 48000
    except (OSError, ValueError, KeyError):
        return None


def stored(package, source):
    try:
        with open(os.path.join(package, "transcripts", f"{source}.json")) as file:
            return json.load(file)["words"]
    except (OSError, ValueError, KeyError):
        return None


def take(args, minutes, work):
    tracks = os.path.join(work, f"tracks-{minutes}.wav")
    truth = os.path.join(work, f"long-{minutes}.json")
    if not os.path.exists(tracks):
        long = os.path.join(work, f"long-{minutes}.wav")
        subprocess.run([args.neural_voice, "long", "--minutes", str(minutes), "--out", long, "--truth", truth],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run([args.neural_voice, "tracks", "--episode", long, "--truth", truth, "--out", tracks], check=True,
                       stdout=subprocess.DEVNULL)
    voices = []
    for channel, name in ((1, "A"), (2, "B")):
        voice = os.path.join(work, f"voice{name}-{minutes}.wav")
        if not os.path.exists(voice):
            # Silence after the voice: the take is stopped while the players still play, as a
            # person stops one with the microphones still open.
            subprocess.run(["sox", tracks, voice, "remix", str(channel), "pad", "5", "60"], check=True)
        voices.append(voice)
    length = float(subprocess.check_output(["soxi", "-D", tracks], text=True))

    home, library = driven.studio_home(local_use=sources_setting())
    package = subprocess.check_output([args.make_episode, library, f"Take {minutes}"], text=True).strip()
    command = ["taskset", "-c", args.cores, args.corvane, "--drive", "--home", home, "--window", "1512x982", "--open",
               package, "--stage", "record"]
    # The installed models, as the studio on that home finds them (linked: a copy's new time
    # would make the store read it whole again).
    models = os.path.join(home, ".local", "share", "corvane", "models", "whisper")
    os.makedirs(models)
    for name in os.listdir(args.models):
        if name.endswith((".bin", ".json")):
            os.link(os.path.join(args.models, name), os.path.join(models, name))
    env = dict(os.environ)
    with open(os.path.join(work, f"studio-{minutes}.log"), "a") as log:
        studio = driven.Studio(command, env=env, errors=log)
    players = []
    try:
        assert eventually(lambda: studio.shown("micA", "Button") and studio.shown("micB", "Button"), tries=400), \
            studio.ask("controls")
        # The voices play from before the take (a player started during it changes the graph the
        # take records from, which ends it), after 5 s of silence; where in the take they begin
        # comes from the take's length at a moment (32-bit mono at 48 kHz).
        played = time.monotonic()
        for name, voice in zip("AB", voices):
            players.append(subprocess.Popen(["pw-play", "--target", f"voice{name}", voice]))
        time.sleep(0.5)
        assert studio.ask("press Record#2") == "drive pressed Record#2"
        assert eventually(lambda: studio.shown("Stop recording", "Button"), tries=400), studio.ask("controls")
        takes = os.path.join(package, "takes")
        assert eventually(lambda: os.path.isdir(takes) and len([n for n in os.listdir(takes) if n.endswith(".caf")]) == 2,
                          tries=400), "the take's two files never came"
        sources = sorted(name[:-4] for name in os.listdir(takes) if name.endswith(".caf"))
        seen = time.monotonic()
        taken = os.path.getsize(os.path.join(takes, sources[0] + ".caf")) / (4 * 48000)
        lead = 5 - ((seen - taken) - played)
        length += lead
        begun = time.monotonic()
        before = threads(studio.process.pid)
        lags = []
        minute = 1
        # A piece's hearing holds its memory for a moment: the studio is looked at five times a second.
        most = driven.resident_mib(studio.process.pid)
        while time.monotonic() - begun < length - 0.5:
            time.sleep(0.2)
            most = max(most, driven.resident_mib(studio.process.pid))
            at = time.monotonic() - begun
            if (at >= 90 and not any(seconds == 90 for seconds, _ in lags)) or at >= 60 * minute:
                lags.append((90 if at < 60 * minute else 60 * minute, [heard_to(package, s) for s in sources]))
                if at >= 60 * minute:
                    minute += 1
        during = time.monotonic() - begun
        after = threads(studio.process.pid)
        used = {name: after.get(name, 0) - before.get(name, 0) for name in after}
        stopping = time.monotonic()
        answer = studio.ask("press Stop recording")
        assert answer.startswith("drive pressed"), answer + "\n" + studio.ask("controls")
        ready = {}
        last_words = {}
        most_after = driven.resident_mib(studio.process.pid)
        while time.monotonic() - stopping < 300 and len(ready) < len(sources):
            most_after = max(most_after, driven.resident_mib(studio.process.pid))
            for source in sources:
                if source not in ready:
                    words = stored(package, source)
                    if words is not None:
                        ready[source] = time.monotonic() - stopping
                        last_words[source] = " ".join(w["text"] for w in words[-3:])
            time.sleep(0.1)
        lost = studio.says(LOST)
        total = sum(used.values())
        parts = grouped(used)
        print(f"\n{minutes}-minute take ({length:.0f} s recorded, the voices from {lead:.1f} s), cores {args.cores}, "
              f"load {open('/proc/loadavg').read().split()[0]}")
        for seconds, heard in lags:
            print(f"  {seconds} s into the take each track was heard to: " +
                  ", ".join("n/a" if h is None else f"{h:.1f} s" for h in heard))
        print(f"  processor over the take: {100 * total / during:.0f} % of one core; " +
              ", ".join(f"{key} {100 * value / during:.0f} %" for key, value in sorted(parts.items())))
        busiest = sorted(used.items(), key=lambda item: -item[1])[:6]
        print("  busiest threads: " + ", ".join(f"{name} {100 * value / during:.0f} %" for name, value in busiest))
        print("  the take's audio all kept" if not lost else "  the record stage said part of the take was not kept")
        # The goal is in megabytes (10^6 bytes).
        mb = 1024 * 1024 / 1e6
        print(f"  most resident while the take recorded: {most:.0f} MiB ({most * mb:.0f} MB; goal at most 500 MB: "
              f"{'met' if most * mb <= 500 else 'missed'}); after Stop, until its transcripts were stored: "
              f"{most_after:.0f} MiB ({most_after * mb:.0f} MB)")
        for source in sources:
            print(f"  transcript of {source} stored {ready[source]:.1f} s after Stop" if source in ready else
                  f"  transcript of {source} not stored within 300 s")
        sys.stdout.flush()
        # The words shown: the edit stage's transcript page (its cut buttons come with it) with
        # nothing more being transcribed.
        shown = None
        try:
            while time.monotonic() - stopping < 120:
                if (studio.shown("Show cuts") or studio.shown("Hide cuts")) and not studio.says("Transcribing"):
                    shown = time.monotonic() - stopping
                    break
                time.sleep(0.2)
        except Exception as error:  # the window stopped answering: said, and the rest measured
            print(f"  the window did not answer while its words were looked for ({error!r})")
        print("  the words shown in the edit stage " +
              (f"{shown:.1f} s after Stop" if shown is not None else "not within 120 s"))
        # Which voice a track heard is not known from its id: each is scored against both, the
        # better taken.
        for source in sources:
            words = stored(package, source)
            if words is None:
                continue
            heard = os.path.join(work, f"{source}.jsonl")
            with open(heard, "w") as out:
                shift = round(lead * 48000)
                for w in words:
                    out.write(json.dumps({"text": w["text"], "start": w["start"] - shift, "end": w["end"] - shift}) + "\n")
            scores = {}
            for name in "AB":
                score = subprocess.run([args.neural_voice, "score", "--truth", truth, "--heard", heard, "--speaker", name],
                                       capture_output=True, text=True)
                if score.returncode == 0:
                    scores[name] = json.loads(score.stdout)["wer"]
            if scores:
                name = min(scores, key=scores.get)
                print(f"  track {source} (voice {name}): word error {scores[name]:.3f}")
    finally:
        for player in players:
            player.kill()
        studio.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corvane")
    parser.add_argument("make_episode")
    parser.add_argument("neural_voice")
    parser.add_argument("work")
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--minutes", type=int, action="append")
    parser.add_argument("--models", required=True, help="the folder of installed Whisper models")
    args = parser.parse_args()
    if not os.environ.get("CORVANE_PIPEWIRE_TEST"):
        sys.exit("needs the private PipeWire of with-pipewire.sh")
    microphones()
    for minutes in args.minutes or [2]:
        take(args, minutes, args.work)


if __name__ == "__main__":
    main()
