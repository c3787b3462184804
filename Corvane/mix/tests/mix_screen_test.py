#!/usr/bin/env python3
"""The studio opened at the mix stage of an episode of two espeak-ng voices and a starter music
bed, driven from outside: the cards show; "Before" and "After" switch what is heard; "Tune for
me" tunes as one Studio sound step; "Duck under my voice" ducks the music as one step; a
processor's switch adds one step. Screenshots light and dark at 1512x982 and 1180x700 in
$CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 mix_screen_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually  # noqa: E402
from test_backend import signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
ARTIFACTS = driven.artifacts()
WORDS = ["Welcome back to the show. Today we talk about making radio at home.",
         "Thanks for having me. I started recording in a cupboard full of coats."]


class MixScreen(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home()
        voices = []
        for i, (voice, words) in enumerate(zip(["en-us", "en-gb+f3"], WORDS)):
            raw, wav = os.path.join(self.home, f"v{i}-raw.wav"), os.path.join(self.home, f"voice{i}.wav")
            subprocess.run(["espeak-ng", "-v", voice, "-s", "150", "-w", raw, words], check=True)
            subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", wav, "pad", "0.3", "0.3"], check=True)
            voices.append(wav)
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Kitchen radio"] + voices, text=True).strip()

    def open(self, appearance, size="1512x982"):
        return driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "mix",
                                   "--appearance", appearance, env=SIGNED_IN["env"])

    def document(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)

    def shot(self, name):
        time.sleep(0.4)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def test_the_cards_and_every_control(self):
        studio = self.open("dark")
        try:
            self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
            self.assertTrue(eventually(lambda: studio.ask("controls Tune for me").startswith("drive control Button")))
            for name in ["Before", "After", "Advanced", "Duck under my voice", "Play", "Podcast apps · −16"]:
                self.assertTrue(studio.ask("controls " + name).startswith("drive control Button"), name)
            self.shot("mix-measuring-dark-1512x982")
            # The processed sound is made and the mix measured; the screenshot shows the card's figures.
            time.sleep(8)
            self.shot("mix-measured-dark-1512x982")

            # Before and after switch what is heard: the player is loaded with the other sound.
            self.assertEqual(studio.ask("press Before"), "drive pressed Before")
            self.shot("mix-before-dark-1512x982")
            self.assertEqual(studio.ask("press After"), "drive pressed After")
            self.assertEqual(self.undo(studio), "-", "listening changes nothing in the episode")

            # Tuning: the banner while it measures, then one Studio sound step.
            self.assertEqual(studio.ask("press Tune for me"), "drive pressed Tune for me")
            self.shot("mix-tuning-dark-1512x982")
            self.assertTrue(eventually(lambda: self.undo(studio) == "sound", tries=400), studio.status())
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.undo(studio) == "-"), "tuning was one step")
            studio.ask("key 6 cmd shift")

            # Ducking every music clip is one step.
            self.assertEqual(studio.ask("press Duck under my voice"), "drive pressed Duck under my voice")
            self.assertTrue(eventually(lambda: self.undo(studio) == "duck"), studio.status())
            self.assertTrue(eventually(lambda: all(c["duck"] < 0 for c in self.document()["clips"])))

            # The processor list opens; the room switch is one more step.
            self.assertEqual(studio.ask("press Advanced"), "drive pressed Advanced")
            self.assertTrue(eventually(lambda: studio.ask("controls Room").startswith("drive control Button")))
            self.shot("mix-processors-dark-1512x982")
            self.assertEqual(studio.ask("press Room"), "drive pressed Room")
            self.assertTrue(eventually(lambda: self.undo(studio) == "sound"), studio.status())
            self.assertTrue(eventually(lambda: self.document()["sound"]["room"]["on"] is True))

            # A finishing target is one step; the one already chosen is none.
            self.assertEqual(studio.ask("press YouTube · −14"), "drive pressed YouTube · −14")
            self.assertTrue(eventually(lambda: self.document()["sound"]["target"] == -1400))
        finally:
            studio.close()

    def test_screenshots_light_and_small(self):
        for appearance, size in [("light", "1512x982"), ("light", "1180x700"), ("dark", "1180x700")]:
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.ask("controls Tune for me").startswith("drive control Button")))
                time.sleep(8)
                self.shot(f"mix-measured-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if size == "1180x700":
                    self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [], f"{size} beside the Producer")
                studio.ask("press Advanced")
                # At 1180x700 the processor rows open below the Studio sound card, out of sight.
                shown = "Room" if size == "1512x982" else "Advanced"
                self.assertTrue(eventually(lambda: studio.ask("controls " + shown).startswith("drive control Button")))
                self.shot(f"mix-processors-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
