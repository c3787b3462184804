#!/usr/bin/env python3
"""The studio at the edit stage on an episode of espeak-ng voices whose transcripts were written as
fixtures, driven from outside: the words show on the page (read back by OCR of a screenshot), a
drag across words brings up the selection bar, "Cut" shortens the episode by the selection as one
cut step with the words left struck through while cuts show, and Undo restores them.
Screenshots light and dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 transcript_screen_test.py \
      CORVANE MAKE_EPISODE DOCUMENT BACKEND
"""
import csv
import io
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
SIZES = [tuple(pair.split(":")) for pair in os.environ.get("TRANSCRIPT_SIZES", "").split()] or [
    ("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]
SPOKEN = "Welcome back to the show. Today we talk about making radio at home, and why it works."


def words_on(image):
    """The words tesseract reads in a screenshot, each with the centre of its box."""
    table = subprocess.run(["tesseract", image, "-", "--psm", "11", "tsv"], check=True, capture_output=True,
                           text=True).stdout
    found = []
    for row in csv.DictReader(io.StringIO(table), delimiter="\t", quoting=csv.QUOTE_NONE):
        text = (row.get("text") or "").strip()
        if text and float(row.get("conf") or -1) > 30:
            found.append((text.strip(",.").lower(), int(row["left"]) + int(row["width"]) // 2,
                          int(row["top"]) + int(row["height"]) // 2))
    return found


class TranscriptScreen(unittest.TestCase):
    def setUp(self):
        self.home, self.library = driven.studio_home()
        raw, self.voice = os.path.join(self.home, "raw.wav"), os.path.join(self.home, "voice.wav")
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", raw, SPOKEN], check=True)
        subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", self.voice, "pad", "0.3", "0.3"], check=True)
        self.package = subprocess.check_output([MAKE_EPISODE, self.library, "Kitchen radio", "--words", self.voice],
                                               text=True).strip()

    def open(self, appearance, size):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "edit",
                                     "--appearance", appearance, env=SIGNED_IN["env"], errors="studio-errors.txt")
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
        self.assertTrue(eventually(lambda: studio.shown("Transcript")),
                        "the transcript page never showed:\n" + studio.ask("controls"))
        return studio

    def document(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)

    def shot(self, name):
        time.sleep(0.6)
        path = os.path.join(ARTIFACTS, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=True)
        return path

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def test_words_select_cut_and_undo(self):
        for appearance, size in SIZES:
            with self.subTest(appearance=appearance, size=size):
                self.cut_and_undo(appearance, size)

    def cut_and_undo(self, appearance, size):
        studio = self.open(appearance, size)
        tag = f"{appearance}-{size}"
        try:
            words = words_on(self.shot(f"transcript-screen-page-{tag}"))
            texts = [text for text, _, _ in words]
            for word in ["today", "talk", "radio", "home"]:
                self.assertIn(word, texts, f"{word} not on the page: {texts}")
            self.assertEqual(driven.nothing_laid_over(studio), [], tag)
            # From the first "today" to the "radio" after it, in the screen's coordinates.
            start = texts.index("today")
            end = texts.index("radio", start)
            (_, x0, y0), (_, x1, y1) = words[start], words[end]
            self.assertEqual(studio.ask(f"drag {x0} {y0} {x1} {y1}"), f"drive dragged {x0} {y0} {x1} {y1}")
            shown = eventually(lambda: studio.shown("Make a clip"))
            if not shown:
                self.shot(f"transcript-screen-dragged-{tag}")
            self.assertTrue(shown, f"no selection bar after a drag from {words[start]} to {words[end]}")
            for name in ["Cut", "Re-record", "Add a sound here"]:
                self.assertTrue(studio.shown(name), name)
            self.shot(f"transcript-screen-selection-{tag}")
            # The bar stands within the transcript, beside the Producer panel in the smallest window.
            pane = next(box for role, name, box in driven.frames(studio, "Transcript") if name == "Transcript")
            for name in ["Make a clip", "Cut", "Re-record", "Add a sound here"]:
                box = next(box for role, shown, box in driven.frames(studio, name) if (role, shown) == ("Button", name))
                self.assertTrue(pane[0] <= box[0] and box[2] <= pane[2], f"{name} at {box} beyond {pane} ({tag})")

            before = self.document()["cuts"]
            studio.ask("press Cut")
            self.assertTrue(eventually(lambda: self.undo(studio) == "cut"), studio.status())
            self.assertTrue(eventually(lambda: not studio.shown("Make a clip")), "the bar stayed")
            cuts = eventually(lambda: self.document()["cuts"] != before and self.document()["cuts"])
            self.assertEqual(len(cuts), 1)
            # Five words of half a second each go: at least two seconds of the episode.
            self.assertGreaterEqual(cuts[0]["end"] - cuts[0]["start"], 2 * 48000)
            if studio.shown("Show cuts"):
                studio.ask("press Show cuts")
                self.assertTrue(eventually(lambda: studio.shown("Hide cuts")))
            after = [text for text, _, _ in words_on(self.shot(f"transcript-screen-cut-{tag}"))]
            self.assertIn("home", after)

            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.undo(studio) != "cut"), studio.status())
            self.assertTrue(eventually(lambda: self.document()["cuts"] == before), "undo left the cut")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
