#!/usr/bin/env python3
"""Sounds on the edit stage, driven from outside on a private PipeWire: the picker for a music and
for a sound track shows its shelf's starter cards once the sound library is ready; listening to a
card plays on the null sink (recorded from its monitor, not silent) and its progress moves over the
bars; a tap places the sound at the playhead as one step that "episode.json" holds; the tools of
the placed clip change its level, fades, ducking and loop, each undone by one Undo; a file brought
in through the picker's chooser becomes a card of the user's own. Screenshots light and dark at
1512x982 and 1180x700 of the picker preparing and ready, a card playing, and the tools on a music
and on a sound clip, in $CORVANE_ARTIFACTS.

Run beside a private PipeWire, in a network of its own where the studio signs in against the
scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh with-pipewire.sh python3 edit_sounds_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually, centre, settled  # noqa: E402
from test_backend import signed_in  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN = {}
ARTIFACTS = os.environ.get("CORVANE_ARTIFACTS") or tempfile.mkdtemp()
os.makedirs(ARTIFACTS, exist_ok=True)
SIZES = [("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]
MUSIC = ["Sunday loop", "Late kitchen", "Paper planes", "Warm room tone"]
SOUNDS = ["Soft whoosh", "Riser", "Page turn", "Soft sting"]
# The file of the user's own the test brings in.
OWN = ["Door knock.wav"]


def setUpModule():
    SIGNED_IN["env"], SIGNED_IN["backend"] = signed_in(STUDIO, DOCUMENT, BACKEND)


def tearDownModule():
    SIGNED_IN["backend"].close()


def controls(studio, name):
    return [line for line in studio.ask("controls " + name).split("\n")
            if line.startswith("drive control ") and not line.endswith(" at 0 0")]


def cards(studio):
    """The titles of the cards shown: each card reads as "Title, detail", its detail "Kind · 0:08"."""
    found = []
    for line in controls(studio, " \u00b7 "):
        match = re.match(r'drive control Button "([^"]+?), [^"]*\u00b7', line)
        # Other controls may read with a middle dot too (the Producer's state).
        if match and match.group(1) in MUSIC + SOUNDS + OWN:
            found.append(match.group(1))
    return found


def rms(wav):
    report = subprocess.run(["sox", wav, "-n", "stat"], capture_output=True, text=True).stderr
    match = re.search(r"RMS\s+amplitude:\s+([0-9.e+-]+)", report)
    return float(match.group(1)) if match else 0.0


class Sounds(unittest.TestCase):
    def new_package(self):
        return subprocess.check_output([MAKE_EPISODE, self.library, "Kitchen radio", "--words", self.voice],
                                       text=True).strip()

    def setUp(self):
        self.home, self.library = driven.studio_home()
        voice = os.path.join(self.home, "voice.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", voice, "synth", "20", "pinknoise",
                        "vol", "0.2"], check=True)
        self.voice = voice
        self.package = self.new_package()
        self.knock = os.path.join(self.home, "Door knock.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", self.knock, "synth", "1.5", "sine", "220",
                        "vol", "0.4"], check=True)

    def open(self, appearance="dark", size="1512x982"):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "edit",
                                     "--appearance", appearance, env=SIGNED_IN["env"], errors="studio-errors.txt")
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
        self.assertTrue(eventually(lambda: studio.shown("Add music", "Button", exact=True)), "no music lane")
        return studio

    def document(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)

    def level(self):
        """The placed clip's level as the document holds it, in millibels."""
        return self.document()["clips"][0].get("level", 0)

    def shot(self, name):
        time.sleep(0.5)
        path = os.path.join(ARTIFACTS, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=False)
        return path

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def ready(self, studio, titles):
        self.assertTrue(eventually(lambda: cards(studio) == titles, tries=600),
                        f"the shelf never showed {titles}: {cards(studio)}")

    def undone(self, studio, before):
        """One Undo from the keyboard brings the step before back."""
        self.assertEqual(studio.ask("key 6 cmd"), "drive pressed 6 cmd")
        self.assertTrue(eventually(lambda: self.undo(studio) == before), studio.status())

    def test_cards_play_place_and_their_tools_are_each_one_step(self):
        studio = self.open()
        try:
            # Music: the four beds, once the library is ready.
            studio.ask("press Add music")
            self.assertTrue(eventually(lambda: studio.shown("Cancel", "Button", exact=True)), "no picker")
            self.ready(studio, MUSIC)
            self.assertTrue(studio.shown("Starter set", "Button", exact=True))
            self.assertFalse(studio.shown("Your sounds", "Button", exact=True), "no sounds of their own yet")
            self.assertTrue(studio.shown("Choose a file", "Button"))
            self.assertTrue(studio.shown("Record it now", "Button", exact=True))

            # Listening plays on the sink, and its progress moves over the bars.
            recording = os.path.join(self.home, "heard.wav")
            heard = subprocess.Popen(["pw-record", "-P", "{ stream.capture.sink=true }", "--target", "testsink",
                                      "--rate", "48000", "--channels", "2", recording])
            time.sleep(0.5)
            card = controls(studio, "Sunday loop, ")[0]
            self.assertEqual(studio.ask("press Listen before placing"), "drive pressed Listen before placing")
            self.assertTrue(eventually(lambda: studio.shown("Stop listening", "Button", exact=True)))
            x, y = centre(card)
            early = self.crop(self.shot("sounds-listening-early"), x, y)
            time.sleep(2.5)
            # The bars as the screen shows them later: a busy machine may draw the progress late.
            moved = settled(lambda: self.differing(early, self.crop(self.shot("sounds-listening-late"), x, y)),
                            lambda pixels: pixels > 0, tries=10, pause=0.5)
            heard.terminate()
            heard.wait()
            self.assertGreater(rms(recording), 0.001, "the audition was silent on the sink")
            self.assertGreater(moved, 0, "the progress did not move over the bars")
            studio.ask("press Stop listening")
            self.assertTrue(eventually(lambda: not studio.shown("Stop listening", "Button", exact=True)))

            # A tap places it at the playhead: one step, in the document.
            before = self.undo(studio)
            studio.ask("press " + card.split('"')[1])
            self.assertTrue(eventually(lambda: self.undo(studio) == "addSound"), studio.status())
            self.assertTrue(eventually(lambda: len(self.document()["clips"]) == 1))
            self.assertTrue(self.document()["clips"][0]["loop"])
            self.assertTrue(eventually(lambda: studio.shown("Loop", "Button", exact=True)), "no tools on the clip")
            self.assertFalse(studio.shown("Cancel", "Button", exact=True), "the picker went")

            # The tools: each change one step, each undone by one Undo.
            for name, step in [("Fades", "fade"), ("Lower under voices", "duck"), ("Loop", "loop")]:
                placed = self.undo(studio)
                self.assertEqual(studio.ask("press " + name), "drive pressed " + name)
                self.assertTrue(eventually(lambda: self.undo(studio) == step), name + " " + studio.status())
                self.undone(studio, placed)
            level = studio.control("Level", "Slider", exact=True)
            self.assertTrue(level, studio.ask("controls"))
            lx, ly = centre(level)
            self.assertTrue(studio.ask(f"drag {lx + 20} {ly} {lx - 20} {ly}").startswith("drive dragged"))
            self.assertTrue(eventually(lambda: self.undo(studio) == "level"), studio.status())
            # The step is shown before its save lands in the document.
            self.assertLess(settled(self.level, lambda level: level < -600), -600)
            self.undone(studio, "addSound")
            self.assertEqual(settled(self.level, lambda level: level == 0), 0)
            self.undone(studio, before)
            self.assertTrue(eventually(lambda: len(self.document()["clips"]) == 0))

            # Sounds: the four others; a sound clip has no loop chip.
            studio.ask("press Add a sound")
            self.ready(studio, SOUNDS)
            studio.ask("press " + controls(studio, "Soft whoosh, ")[0].split('"')[1])
            self.assertTrue(eventually(lambda: self.undo(studio) == "addSound"), studio.status())
            self.assertTrue(eventually(lambda: studio.shown("Lower under voices", "Button", exact=True)))
            self.assertFalse(studio.shown("Loop", "Button", exact=True))
            studio.ask("press Done")
            self.assertTrue(eventually(lambda: not studio.shown("Lower under voices", "Button", exact=True)))

            # A file chosen in the picker becomes a card of the user's own.
            studio.ask("press Add a sound")
            self.ready(studio, SOUNDS)
            # The real file dialog: the sound's path typed into it.
            studio.ask("press Choose a file\u2026")
            self.assertTrue(eventually(studio.dialog_open), "no file dialog\n" + studio.ask("controls"))
            studio.answer_dialog(self.knock)
            self.assertTrue(eventually(lambda: len(self.document()["clips"]) == 2), studio.status())
            studio.ask("press Add a sound")
            self.assertTrue(eventually(lambda: studio.shown("Your sounds", "Button", exact=True)))
            studio.ask("press Your sounds")
            self.assertTrue(eventually(lambda: cards(studio) == OWN), cards(studio))
        finally:
            studio.close()

    def crop(self, shot, x, y):
        """The card's bars: the strip below its centre."""
        out = shot[:-4] + "-bars.png"
        subprocess.run(["convert", shot, "-crop", f"160x30+{x - 80}+{y}", "+repage", out], check=True)
        return out

    def differing(self, first, second):
        result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
        return float(result.stderr.split()[0]) if result.stderr else 0.0

    def test_screenshots(self):
        for appearance, size in SIZES:
            # No starter sounds yet: the library is made again, so the picker shows it preparing.
            # Each size starts from an episode of its own: a loop placed in a narrow window covers
            # the music lane's whole width, where its "Add music" steps aside.
            self.fresh_library()
            shutil.rmtree(self.package)
            self.package = self.new_package()
            studio = self.open(appearance, size)
            try:
                studio.ask("press Add music")
                self.shot(f"sounds-preparing-{appearance}-{size}")
                self.ready(studio, MUSIC)
                self.shot(f"sounds-picker-{appearance}-{size}")
                studio.ask("press Listen before placing")
                self.assertTrue(eventually(lambda: studio.shown("Stop listening", "Button", exact=True)))
                time.sleep(1.5)
                self.shot(f"sounds-playing-{appearance}-{size}")
                studio.ask("press " + controls(studio, "Sunday loop, ")[0].split('"')[1])
                self.assertTrue(eventually(lambda: studio.shown("Loop", "Button", exact=True)))
                studio.ask("press Fades")
                self.assertTrue(eventually(lambda: self.undo(studio) == "fade"))
                self.shot(f"sounds-music-tools-{appearance}-{size}")
                studio.ask("press Add a sound")
                self.ready(studio, SOUNDS)
                studio.ask("press " + controls(studio, "Soft whoosh, ")[0].split('"')[1])
                self.assertTrue(eventually(lambda: studio.shown("Lower under voices", "Button", exact=True)
                                           and not studio.shown("Loop", "Button", exact=True)))
                self.shot(f"sounds-sound-tools-{appearance}-{size}")
            finally:
                studio.close()

    def fresh_library(self):
        subprocess.run(["rm", "-rf", os.path.join(self.home, ".local", "share", "corvane", "Starter")], check=False)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[5:])
