#!/usr/bin/env python3
"""The sound check over the whole window on a private PipeWire, driven from outside: the room
field and the microphones, choosing the null source (fed by the null sink's monitor), and a check
run to its result while pink noise plays into the sink from before the check starts and a spoken
sentence joins it once the check asks for one: the kept result's room noise and voice level match
what sox measures of the same sound.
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


def rms_db(wav, *effects):
    report = subprocess.run(["sox", wav, "-n", *effects, "stat"], capture_output=True, text=True).stderr
    value = re.search(r"RMS\s+amplitude:\s+([0-9.e+-]+)", report).group(1)
    # Nothing left to measure: silence.
    return 20 * math.log10(float(value)) if value != "-" and float(value) > 0 else -math.inf


def links():
    """The graph's links as (output port, input port) pairs, as pw-link lists them."""
    listed, port = set(), None
    for line in subprocess.run(["pw-link", "-l"], capture_output=True, text=True).stdout.splitlines():
        if line.strip().startswith("|->"):
            listed.add((port, line.split("|->", 1)[1].strip()))
        elif not line.strip().startswith("|<-"):
            port = line.strip()
    return listed


def linked(output_node, input_port):
    """Whether a port of the node feeds the input port."""
    return any(out.startswith(output_node + ":") and into == input_port for out, into in links())


def within(seconds):
    """`eventually`'s tries for a bound of about that many seconds."""
    return int(seconds / 0.2)


class SoundCheck(unittest.TestCase):
    def setUp(self):
        self.home, self.library = driven.studio_home()
        linked = eventually(lambda: subprocess.run(["pw-link", "testsink:monitor_FL", "testsource:input_MONO"],
                                                   capture_output=True).returncode == 0 or
                            "testsource:input_MONO" in subprocess.run(["pw-link", "-l"], capture_output=True,
                                                                      text=True).stdout)
        self.assertTrue(linked, "the sink's monitor never fed the source")

    def sound(self):
        """Ninety seconds of pink noise, longer than any check lasts, and a sentence played over it."""
        noise, speech, loud = (os.path.join(self.home, name) for name in ["noise.wav", "speech.wav", "loud.wav"])
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", noise, "synth", "90", "pinknoise",
                        "vol", "0.01"], check=True)
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", speech,
                        "Welcome back to the show. Today we talk about making radio at home."], check=True)
        subprocess.run(["sox", speech, "-r", "48000", "-c", "1", "-b", "16", loud, "gain", "-n", "-6"], check=True)
        return noise, loud

    def open(self, appearance="dark", size="1512x982"):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--appearance", appearance,
                                     env=SIGNED_IN["env"], errors="studio-errors.txt")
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
        noise, loud = self.sound()
        studio = self.open()
        players = []
        try:
            self.assertTrue(eventually(lambda: studio.shown("testsource", "Button")), studio.ask("controls"))
            studio.click("testsource", "Button")
            self.shot("soundcheck-ready-dark-1512x982")
            try:
                # The room plays, and what the microphone hears is recorded beside the studio for sox to
                # measure, before the check begins: each waits for its link, however long the session
                # manager takes to make it on a busy machine.
                players.append(subprocess.Popen(["pw-play", "--target", "testsink", noise]))
                self.assertTrue(eventually(lambda: linked("pw-play", "testsink:playback_FL"), tries=within(60)),
                                "the room never reached the sink")
                heard = os.path.join(self.home, "heard.wav")
                players.append(subprocess.Popen(["pw-record", "--target", "testsource", "--rate", "48000",
                                                 "--channels", "1", heard]))
                self.assertTrue(eventually(lambda: linked("testsource", "pw-record:input_MONO"), tries=within(60)),
                                "the recorder never heard the source")
                studio.click("Listen to the room", "Button")
                listening = eventually(lambda: "quiet" if studio.says("Stay quiet for ten seconds") else
                                       "speaking" if studio.says("Now say a sentence") else None, tries=within(60))
                if not listening:
                    self.shot("soundcheck-never-listened")
                self.assertTrue(listening, "the check never listened to the room")
                if listening == "quiet":
                    self.shot("soundcheck-listening-dark-1512x982")
                # The sentence is spoken when the check asks for it, not at a moment guessed beforehand.
                asked = eventually(lambda: studio.says("Now say a sentence"), tries=within(90))
                if not asked:
                    self.shot("soundcheck-never-asked")
                self.assertTrue(asked, "the check never asked for a sentence")
                players.append(subprocess.Popen(["pw-play", "--target", "testsink", loud]))
                measured = eventually(lambda: studio.shown("Listen again", "Button"), tries=within(90))
                if not measured:
                    self.shot("soundcheck-not-measured")
                self.assertTrue(measured, "the check never measured")
            finally:
                for player in reversed(players):
                    player.terminate()
                    player.wait()
            self.shot("soundcheck-measured-dark-1512x982")
            result = self.kept()
            self.assertTrue(result, "no result kept")
            self.assertIn("testsource", result["mic"])
            # The room as the microphone heard it (the sink's own mixing lowers what was played): the
            # recording's first seconds, heard before the check began to listen for ten seconds. And
            # the speech over it: from where the recording first rises far above the room.
            room = rms_db(heard, "trim", "1", "6")
            self.assertLess(abs(result["noise"] - room), 4, f"room {result['noise']} against sox {room}")
            voice = rms_db(heard, "silence", "1", "0.05", "-30d", "trim", "0.5", "2.5")
            self.assertIsNotNone(result["voice"], f"no voice heard; sox measured {voice}")
            self.assertLess(abs(result["voice"] - voice), 6, f"voice {result['voice']} against sox {voice}")
            self.assertLess(result["noise"], result["voice"] - 10)
        finally:
            studio.close()

    def test_screenshots(self):
        for appearance, size in SIZES:
            studio = self.open(appearance, size)
            try:
                self.shot(f"soundcheck-ready-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
