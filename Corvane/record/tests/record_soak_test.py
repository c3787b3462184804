#!/usr/bin/env python3
"""The studio recording from two microphones again and again, driven by clicks as a person would,
beside a private PipeWire with two virtual sources, each hearing a voice of its own: at the record
stage a second source is added, then each round records a take from both, stops it, and goes on to
Edit (where the take is being heard), Mix, Edit and back to Record. At the end the studio still
runs and answers, and the episode holds two takes a round. Used on this computer, with the
smallest Whisper model where the build folder holds it ($CORVANE_WHISPER_MODELS), so that each
take is heard as it records and after its stop: then every take's transcript is stored. TAKES sets the rounds (2 in the test suite; the
soak of scripts/soak and scripts/soak-asan makes more) and TAKE_SECONDS how long each take records
(3). The studio's standard error is kept in $CORVANE_ARTIFACTS/record-soak-errors.txt.

The studio's resident memory is logged every round once the round's work is done (the stages
switched and, with Whisper, the take's transcripts stored), as the least it holds over the two idle
seconds that follow, with the most it held while the take recorded; at the end, how much it grew a
take after the first five (least squares), written with the rounds' figures to
$CORVANE_ARTIFACTS/record-soak-memory.json (bench/takes/record-soak.sh reports it).

  under-xvfb.sh with-pipewire.sh python3 record_soak_test.py CORVANE MAKE_EPISODE
"""
import json
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually  # noqa: E402

STUDIO, MAKE_EPISODE = sys.argv[1:3]
TAKES = int(os.environ.get("TAKES", "2"))
TAKE_SECONDS = float(os.environ.get("TAKE_SECONDS", "3"))
TITLE = "Two mics"
LINES = {
    "testsource": "Welcome back to the show. Tonight we talk about radio made at the kitchen table.",
    "testsource2": "Thanks for having me. I started with one microphone and a borrowed laptop.",
}


def node(name, media_class, position):
    subprocess.run(["pw-cli", "create-node", "adapter",
                    "{ factory.name=support.null-audio-sink node.name=%s media.class=%s object.linger=true "
                    "audio.position=[%s] }" % (name, media_class, position)], check=True, capture_output=True)


def linked(sink, source):
    return subprocess.run(["pw-link", f"{sink}:monitor_FL", f"{source}:input_MONO"],
                          capture_output=True).returncode == 0 or \
        f"{sink}:monitor_FL" in subprocess.run(["pw-link", "-l"], capture_output=True, text=True).stdout



def resident_mib(studio):
    """The studio's resident memory now, in whole MiB, for the soak's log."""
    return int(driven.resident_mib(studio.process.pid))


def growth_per_take(settled, skipped=5):
    """MiB a take by least squares over the rounds after the first `skipped`; None with fewer than two."""
    points = list(enumerate(settled, start=1))[skipped:]
    if len(points) < 2:
        return None
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    return sum((x - mean_x) * (y - mean_y) for x, y in points) / sum((x - mean_x) ** 2 for x, _ in points)


class Voices:
    """Each sink plays its voice over and over; its monitor feeds one virtual source."""

    def __init__(self, folder):
        self.stopped = threading.Event()
        self.players = {}
        self.threads = []
        for number, (source, line) in enumerate(LINES.items()):
            sink = "testsink" if source == "testsource" else "testsink2"
            raw, voice = os.path.join(folder, source + "-raw.wav"), os.path.join(folder, source + ".wav")
            subprocess.run(["espeak-ng", "-v", ("en-us", "en-gb")[number], "-s", "150", "-w", raw, line], check=True)
            # A minute of it, so the player is started again seldom.
            subprocess.run(["sox", raw, "-r", "48000", "-c", "2", "-b", "16", voice, "pad", "0.3", "0.6", "repeat", "9"],
                           check=True)
            thread = threading.Thread(target=self.play, args=(sink, voice), daemon=True)
            thread.start()
            self.threads.append(thread)
            assert eventually(lambda: linked(sink, source), tries=100, pause=0.1), f"{sink} never fed {source}"

    def play(self, sink, voice):
        while not self.stopped.is_set():
            player = subprocess.Popen(["pw-play", "--target", sink, voice])
            self.players[sink] = player
            player.wait()

    def stop(self):
        self.stopped.set()
        for player in list(self.players.values()):
            player.kill()
        for thread in self.threads:
            thread.join(timeout=10)


def setUpModule():
    if not os.environ.get("CORVANE_PIPEWIRE_TEST"):
        raise unittest.SkipTest("needs the private PipeWire of with-pipewire.sh")
    node("testsink2", "Audio/Sink", "FL FR")
    node("testsource2", "Audio/Source/Virtual", "MONO")
    assert eventually(lambda: '"testsource2"' in subprocess.run(["pw-cli", "ls", "Node"], capture_output=True,
                                                                  text=True).stdout, tries=100, pause=0.1)


class RecordSoak(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.home, library = driven.studio_home(os.path.join(self.folder, "home"), local_use="")
        models = os.environ.get("CORVANE_WHISPER_MODELS", "")
        self.whisper = os.path.exists(os.path.join(models, "whisper-tiny.en.bin"))
        if self.whisper:
            installed = os.path.join(self.home, ".local", "share", "corvane", "models", "whisper")
            os.makedirs(installed, exist_ok=True)
            for name in ("whisper-tiny.en.bin", "whisper-tiny.en.json"):
                shutil.copyfile(os.path.join(models, name), os.path.join(installed, name))
        tone = os.path.join(self.folder, "tone.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", tone, "synth", "2", "sine", "220",
                        "vol", "0.3"], check=True)
        self.package = subprocess.check_output([MAKE_EPISODE, library, TITLE, tone], text=True).strip()
        self.voices = Voices(self.folder)

    def tearDown(self):
        self.voices.stop()

    def takes(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)["takes"]

    def where(self, studio):
        return studio.ask("where")

    def meters(self, studio):
        return [line for line in studio.ask("controls testsource").split("\n")
                if line.startswith("drive control Button") and not line.endswith(" at 0 0")]

    def add_second_source(self, studio):
        self.assertTrue(eventually(lambda: len(self.meters(studio)) == 1, tries=300, pause=0.1),
                        studio.ask("controls"))
        meter = self.meters(studio)[0].split(" at ")[0]
        self.assertEqual(studio.ask("press Add a source"), "drive pressed Add a source")
        # The panel offers the other virtual source beside the meter of the one recorded.
        choice = eventually(lambda: [line for line in self.meters(studio) if not line.startswith(meter)], tries=200,
                            pause=0.1)
        self.assertTrue(choice, studio.ask("controls"))
        name = choice[0].split('"')[1]
        self.assertEqual(studio.ask("press " + name), "drive pressed " + name)
        self.assertTrue(eventually(lambda: not studio.shown("Name of this source", "TextField"), tries=200),
                        studio.ask("controls"))
        self.assertTrue(eventually(lambda: len(self.meters(studio)) == 2, tries=200, pause=0.1),
                        studio.ask("controls"))

    def take(self, studio, number):
        """Records one take; the most resident memory while it recorded, in MiB."""
        before = len(self.takes())
        self.assertEqual(studio.ask("press Record#2"), "drive pressed Record#2")
        self.assertTrue(eventually(lambda: studio.shown("Stop recording", "Button"), tries=300, pause=0.1),
                        studio.ask("controls"))
        most, ends = resident_mib(studio), time.monotonic() + TAKE_SECONDS
        while time.monotonic() < ends:
            time.sleep(min(0.2, max(0.0, ends - time.monotonic())))
            most = max(most, resident_mib(studio))
        self.stages.alive()
        self.assertTrue(studio.shown("Stop recording", "Button"),
                        f"take {number} stopped by itself: {studio.status()}\n{studio.ask('texts')}")
        self.assertEqual(studio.ask("press Stop recording"), "drive pressed Stop recording")
        # Two takes of the episode, one a source, side by side.
        stored = eventually(lambda: len(self.takes()) == before + 2, tries=600, pause=0.1)
        self.stages.alive()
        self.assertTrue(stored, f"take {number}: {len(self.takes()) - before} takes stored")
        return most

    def unheard(self, sources):
        folder = os.path.join(self.package, "transcripts")
        return [source for source in sources if not os.path.exists(os.path.join(folder, source + ".json"))]

    def test_takes_from_two_microphones_then_the_stages(self):
        started = time.monotonic()
        studio = driven.start_studio(STUDIO, self.home, "--window", "1180x700", "--open", self.package,
                                     "--stage", "record", errors="record-soak-errors.txt")
        studio.wait = 300
        self.stages = driven.Stages(studio, self, tries=300)
        try:
            self.stages.reach("Record")
            if eventually(lambda: studio.shown("Hide Producer", "Button"), tries=50):
                studio.click("Hide Producer", "Button")
            self.add_second_source(studio)
            settled, during = [], []
            for number in range(1, TAKES + 1):
                during.append(self.take(studio, number))
                # The window moves on to Edit after a take of the last part; else the person goes.
                if not eventually(lambda: self.where(studio).startswith("drive where episode edit "), tries=30,
                                  pause=0.1):
                    self.stages.switch("Edit")
                for stage in ("Mix", "Edit", "Record"):
                    self.stages.switch(stage)
                self.stages.alive()
                if self.whisper:
                    # The round's work is done once the take's transcripts are stored.
                    sources = [take["source"] for take in self.takes()[-2:]]
                    self.assertTrue(eventually(lambda: not self.unheard(sources), tries=600, pause=0.2),
                                    f"take {number}: {self.unheard(sources)} not heard")
                # What the round's work freed goes back to the system within moments of its end (the
                # pages a stage's page and a take's hearing held, the script engine's garbage): the
                # figure that stays is the least the studio holds while it stands idle for two seconds.
                idle = [resident_mib(studio)]
                for _ in range(20):
                    time.sleep(0.1)
                    idle.append(resident_mib(studio))
                settled.append(min(idle))
                print(f"soak: take {number}, the studio's resident memory {settled[-1]} MiB after it, at most "
                      f"{during[-1]} MiB while it recorded", file=sys.stderr, flush=True)
            growth = growth_per_take(settled)
            print(f"soak: resident memory {settled[0]} MiB after the first take, {settled[-1]} MiB after take {TAKES}; "
                  + (f"{growth:+.2f} MiB a take after the first five; " if growth is not None else "")
                  + f"at most {max(during)} MiB while a take recorded", file=sys.stderr, flush=True)
            with open(os.path.join(driven.artifacts(), "record-soak-memory.json"), "w") as file:
                json.dump({"takes": TAKES, "takeSeconds": TAKE_SECONDS, "heard": self.whisper, "settledMiB": settled,
                           "duringTakeMiB": during, "growthMiBPerTake": growth}, file)
            self.assertTrue(studio.status().startswith("drive status "), "the studio stopped answering")
            self.assertEqual(len(self.takes()), 1 + 2 * TAKES)
            if self.whisper:
                # Every take was heard: its transcript is stored beside it.
                recorded = [take["source"] for take in self.takes()[1:]]
                self.assertFalse(self.unheard(recorded))
            print(f"soak: {TAKES} takes from two sources, {time.monotonic() - started:.0f} s", file=sys.stderr)
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
