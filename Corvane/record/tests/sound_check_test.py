#!/usr/bin/env python3
"""The sound check over the whole window on a private PipeWire, driven from outside: the room
field and the microphones, choosing the null source (fed by the null sink's monitor), and a check
run to its result while ten seconds of pink noise and then a spoken sentence are played into the
sink: the kept result's room noise and voice level match what sox measures of the same sound.
Screenshots light and dark at 1512x982 and 1180x700, ready and measured, in $CORVANE_ARTIFACTS.

Run beside a private PipeWire, in a network of its own where the studio signs in against the
scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh with-pipewire.sh python3 sound_check_test.py CORVANE \
      DOCUMENT BACKEND
"""
import glob
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually  # noqa: E402
from test_backend import signed_in  # noqa: E402

STUDIO, DOCUMENT, BACKEND = sys.argv[1:4]
SIGNED_IN = {}
ARTIFACTS = os.environ.get("CORVANE_ARTIFACTS") or tempfile.mkdtemp()
os.makedirs(ARTIFACTS, exist_ok=True)
SIZES = [("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]


def setUpModule():
    SIGNED_IN["env"], SIGNED_IN["backend"] = signed_in(STUDIO, DOCUMENT, BACKEND)


def tearDownModule():
    SIGNED_IN["backend"].close()


def rms_db(wav, start=None, length=None):
    command = ["sox", wav, "-n"]
    if start is not None:
        command += ["trim", str(start), str(length)]
    report = subprocess.run(command + ["stat"], capture_output=True, text=True).stderr
    value = float(re.search(r"RMS\s+amplitude:\s+([0-9.e+-]+)", report).group(1))
    return 20 * math.log10(value)


class SoundCheck(unittest.TestCase):
    def setUp(self):
        self.home = driven.scratch()
        self.library = os.path.join(self.home, "Music", "Corvane")
        os.makedirs(self.library)
        with open(os.path.join(self.library, "Shows.json"), "w") as shows:
            shows.write('{"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": []}]}')
        linked = eventually(lambda: subprocess.run(["pw-link", "testsink:monitor_FL", "testsource:input_MONO"],
                                                   capture_output=True).returncode == 0 or
                            "testsource:input_MONO" in subprocess.run(["pw-link", "-l"], capture_output=True,
                                                                      text=True).stdout)
        self.assertTrue(linked, "the sink's monitor never fed the source")

    def sound(self):
        """Twelve seconds of pink noise, then a sentence over it, then four seconds of the noise."""
        folder = self.home
        noise, speech, loud = (os.path.join(folder, name) for name in ["noise.wav", "speech.wav", "loud.wav"])
        played = os.path.join(folder, "played.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", noise, "synth", "22", "pinknoise",
                        "vol", "0.01"], check=True)
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", speech,
                        "Welcome back to the show. Today we talk about making radio at home."], check=True)
        subprocess.run(["sox", speech, "-r", "48000", "-c", "1", "-b", "16", loud, "pad", "12", "0", "gain", "-n", "-6"],
                       check=True)
        subprocess.run(["sox", "-m", noise, loud, played, "trim", "0", "22"], check=True)
        return noise, loud, played

    def open(self, appearance="dark", size="1512x982"):
        studio = driven.Studio([STUDIO, "--drive", "--window", size, "--home", self.home,
                                "--appearance", appearance], env=SIGNED_IN["env"],
                               errors=open(os.path.join(ARTIFACTS, "studio-errors.txt"), "a"))
        # The palette's Sound check, from wherever the studio starts.
        if not eventually(lambda: studio.shown("Listen to the room", "Button"), tries=40):
            self.assertEqual(studio.ask("key 40 cmd"), "drive pressed 40 cmd")
            self.assertTrue(eventually(lambda: studio.shown("Sound check, ")), "the palette never offered it")
            studio.click("Sound check, ")
        self.assertTrue(eventually(lambda: studio.shown("Listen to the room", "Button")), "no sound check")
        return studio

    def shot(self, name):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def kept(self):
        for path in glob.glob(os.path.join(self.home, ".config", "**", "*.conf"), recursive=True):
            with open(path, errors="replace") as file:
                for line in file:
                    if line.startswith("setup.soundCheck="):
                        # "@ByteArray({\"mic\": ...})", quoted or not, as QSettings writes it.
                        text = line[line.index("{"):line.rindex("}") + 1]
                        return json.loads(text.replace('\\"', '"').replace("\\\\", "\\"))
        return None

    def test_a_check_measures_the_room_and_the_voice_played(self):
        noise, loud, played = self.sound()
        studio = self.open()
        try:
            self.assertTrue(eventually(lambda: studio.shown("testsource", "Button")), studio.ask("controls"))
            studio.click("testsource", "Button")
            self.shot("soundcheck-ready-dark-1512x982")
            # What the microphone hears, recorded beside the studio for sox to measure.
            heard = os.path.join(self.home, "heard.wav")
            recorder = subprocess.Popen(["pw-record", "--target", "testsource", "--rate", "48000", "--channels", "1",
                                         heard])
            player = subprocess.Popen(["pw-play", "--target", "testsink", played])
            try:
                studio.click("Listen to the room", "Button")
                time.sleep(5)
                self.shot("soundcheck-listening-dark-1512x982")
                measured = eventually(lambda: studio.shown("Listen again", "Button"), tries=300)
                if not measured:
                    self.shot("soundcheck-not-measured")
                self.assertTrue(measured, "the check never measured")
            finally:
                player.kill()
                player.wait()
                recorder.terminate()
                recorder.wait()
            self.shot("soundcheck-measured-dark-1512x982")
            result = self.kept()
            self.assertTrue(result, "no result kept")
            self.assertIn("testsource", result["mic"])
            # The room as the microphone heard it (the sink's own mixing lowers what was played), and
            # the speech over it.
            room = rms_db(heard, 2, 7)
            self.assertLess(abs(result["noise"] - room), 4, f"room {result['noise']} against sox {room}")
            voice = rms_db(heard, 12.5, 2.5)
            self.assertLess(abs(result["voice"] - voice), 6, f"voice {result['voice']} against sox {voice}")
            self.assertLess(result["noise"], result["voice"] - 10)
        finally:
            studio.close()

    def test_screenshots(self):
        for appearance, size in SIZES:
            studio = self.open(appearance, size)
            try:
                self.shot(f"soundcheck-ready-{appearance}-{size}")
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
