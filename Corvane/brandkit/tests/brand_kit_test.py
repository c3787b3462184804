#!/usr/bin/env python3
"""The brand kit page of the studio as built, signed in against the scripted test backend and
driven from outside: a swatch and a font chip changing the brand (stored in Shows.json), the
preview cover's caption and the cover itself (drawn in the chosen family, its title read back),
the family kept over a restart, a tap on the current swatch changing nothing, Ctrl+Z taking the palette
step back, the intro's own music chosen through the real file dialog and listened to, and a name
respelling added with Return and removed. The look and preview cards and the music and names
cards stand side by side at both widths, the look card narrower at 1180. Screenshots light and
dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

Run beside a private PipeWire (whose null sink's monitor hears the music), in a network of its own
where the studio signs in against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh with-pipewire.sh python3 brand_kit_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
import math
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402
from test_backend import signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
ARTIFACTS = driven.artifacts()
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
NOW = int(time.time())
PALETTES = ["midnight", "forest", "paper", "oxblood", "graphite"]


def rms_db(wav):
    report = subprocess.run(["sox", wav, "-n", "stat"], capture_output=True, text=True).stderr
    value = float(re.search(r"RMS\s+amplitude:\s+([0-9.e+-]+)", report).group(1))
    return 20 * math.log10(max(value, 1e-9))


class BrandKit(unittest.TestCase):
    def setUp(self):
        self.home = driven.scratch()
        self.root = os.path.join(self.home, "Music", "Corvane")
        os.makedirs(self.root)
        package = subprocess.check_output([MAKE_EPISODE, self.root, "Night owls", str(NOW - 86400), "editing", "30",
                                           "-"], text=True).strip()
        with open(os.path.join(self.root, "Shows.json"), "w") as shows:
            json.dump({"shows": [{"id": "A1", "name": "Night Shift", "people": "solo",
                                  "episodes": [os.path.basename(package)]}]}, shows)

    def start(self, appearance, size):
        self.appearance, self.size = appearance, size
        self.reader = driven.ScreenReader(os.path.join(self.home, "read.png"), appearance)
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--appearance", appearance,
                                     env=dict(SIGNED_IN["env"]), errors="studio-errors.txt")
        try:
            self.click(studio, "Brand kit")
            self.assertTrue(eventually(lambda: self.count(studio, "Use these colours") == 5, tries=300),
                            studio.ask("controls"))
            if self.count(studio, "Hide Producer"):
                self.click(studio, "Hide Producer")
                self.assertTrue(eventually(lambda: self.count(studio, "Show Producer"), tries=100),
                                studio.ask("controls"))
        except BaseException:
            studio.close()
            raise
        return studio

    def lines(self, studio, name, role="Button"):
        return [line for line in studio.ask("controls " + name).split("\n")
                if line.startswith("drive control " + role + ' "' + name + '" at ') and not line.endswith(" at 0 0")]

    def at(self, studio, name, role="Button", nth=0):
        found = eventually(lambda: len(self.lines(studio, name, role)) > nth, tries=200)
        self.assertTrue(found, name + "\n" + studio.ask("controls"))
        return centre(self.lines(studio, name, role)[nth])

    def click(self, studio, name, role="Button", nth=0):
        """A real click on the nth shown control of that exact name and role."""
        x, y = self.at(studio, name, role, nth)
        studio.ask(f"drag {x} {y} {x} {y}")

    def count(self, studio, name, role="Button"):
        return len(self.lines(studio, name, role))

    def brand(self):
        with open(os.path.join(self.root, "Shows.json")) as shows:
            return json.load(shows)["shows"][0].get("brand", {})

    def stored(self, check):
        """Whether the stored brand comes to pass the check, tried for a while."""
        return eventually(lambda: check(self.brand()), tries=100)

    def reads(self, *texts, absent=()):
        """Whether the window, read by OCR, shows each of the texts and none of `absent`."""
        seen = self.reader.reads(*texts, absent=absent)
        self.last = self.reader.last
        if not seen:
            self.shot(f"brandkit-unread-{self.appearance}-{self.size}")
        return seen

    def shot(self, name):
        time.sleep(0.8)
        size = name.rsplit("-", 1)[1]
        subprocess.run(["import", "-window", "root", "-crop", size + "+0+0", "+repage",
                        os.path.join(ARTIFACTS, name + ".png")], check=False)

    def text_at(self, studio, text):
        """Where the window shows that exact text."""
        found = lambda: [line for line in studio.ask("texts " + text).split("\n")
                         if line.startswith(f'drive text "{text}" at ')]
        self.assertTrue(eventually(found, tries=100), studio.ask("texts"))
        return centre(found()[0])

    def preview(self, studio, caption, name):
        """The preview cover, from under the card's "Preview" label to above its caption (once it
        reads `caption`), cut from the screen into the artifacts; gives the file and the words
        tesseract reads on it."""
        # The page may still be moving (the Producer panel hidden just before): the card is cut
        # once its label and caption stand where they stood half a second earlier.
        where = lambda: (self.text_at(studio, "Preview"), self.text_at(studio, caption)[1])
        deadline, last = time.monotonic() + 20, where()
        while True:
            time.sleep(0.5)
            now = where()
            if now == last or time.monotonic() > deadline:
                break
            last = now
        (label_x, label_y), caption_y = now
        time.sleep(0.8)  # the cover's redraw and the swatch ring's spring
        path = os.path.join(ARTIFACTS, name + ".png")
        top, height = label_y + 8, caption_y - label_y - 16
        subprocess.run(["import", "-window", "root", "-crop", f"300x{height}+{label_x - 45}+{top}", "+repage", path],
                       check=True)
        # Read in grey at twice the size, as the screen reader reads the window.
        large = os.path.join(self.home, "preview.png")
        subprocess.run(["convert", path, "-colorspace", "Gray", "-resize", "200%", large], check=True)
        said = subprocess.run(["tesseract", large, "-", "--psm", "6"], capture_output=True, text=True).stdout
        return path, " ".join(said.split())

    @staticmethod
    def differing(first, second):
        """How many pixels of two pictures of one size differ."""
        said = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
        return int(float(said.stderr.split()[0]))

    def side_by_side(self, studio):
        """Whether the names card stands beside the music card (its field right of the rows'
        Change buttons) rather than under it; the same for the preview beside the look card."""
        change_x, change_y = self.at(studio, "Change", nth=0)
        field_x, field_y = self.at(studio, "Heard as", role="TextField")
        return field_x > change_x and field_y < change_y + 200

    def wav(self, name, seconds=3):
        path = os.path.join(self.home, name)
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", path, "synth", str(seconds), "sine", "440",
                        "vol", "0.3"], check=True)
        return path

    def test_look_undo_music_and_names(self):
        studio = self.start("dark", "1512x982")
        try:
            self.assertTrue(self.side_by_side(studio), studio.ask("controls"))
            self.assertTrue(self.reads("Brand kit", "Inter in midnight", "Night owls", "EP 1"), self.last)
            self.shot("brandkit-standard-dark-1512x982")

            # The current swatch changes nothing; another is one step, shown by the preview.
            self.click(studio, "Use these colours", nth=0)
            time.sleep(0.5)
            self.assertEqual(self.brand().get("palette", "midnight"), "midnight")
            self.click(studio, "Use these colours", nth=PALETTES.index("forest"))
            self.assertTrue(self.stored(lambda b: b.get("palette") == "forest"), self.brand())
            inter, _ = self.preview(studio, "Inter in forest", "brandkit-preview-inter")
            # A family draws the preview cover in itself: the same words, other letters.
            self.click(studio, "Fraunces")
            self.assertTrue(self.stored(lambda b: b.get("font") == "Fraunces"), self.brand())
            self.assertTrue(self.reads("Fraunces in forest"), self.last)
            fraunces, said = self.preview(studio, "Fraunces in forest", "brandkit-preview-fraunces")
            self.assertIn(driven.ocr_fold("night owls"), driven.ocr_fold(said))
            self.assertGreater(self.differing(inter, fraunces), 264 * 264 // 100)
            self.shot("brandkit-forest-fraunces-dark-1512x982")

            # Ctrl+Z takes back the type, then the palette; the menu names the next undo.
            self.assertEqual(studio.ask("key 6 cmd"), "drive pressed 6 cmd")
            self.assertTrue(self.stored(lambda b: b.get("font") == "Inter"), self.brand())
            self.assertEqual(studio.ask("key 6 cmd"), "drive pressed 6 cmd")
            self.assertTrue(self.stored(lambda b: b.get("palette") == "midnight"), self.brand())
            self.assertTrue(self.reads("Inter in midnight"), self.last)
            self.click(studio, "Use these colours", nth=PALETTES.index("oxblood"))
            self.assertTrue(self.stored(lambda b: b.get("palette") == "oxblood"), self.brand())

            # The intro's own music through the real file dialog, then heard.
            song = self.wav("theme song.wav")
            self.click(studio, "Change", nth=0)
            self.click(studio, "Choose a file\u2026")
            self.assertTrue(eventually(studio.dialog_open, tries=100), studio.ask("controls"))
            self.shot("brandkit-dialog-dark-1512x982")
            studio.answer_dialog(song)
            self.assertTrue(self.stored(lambda b: b.get("intro", {}).get("own", {}).get("name") == "theme song.wav"),
                            self.brand())
            self.assertTrue(self.reads("theme song.wav"), self.last)
            kept = os.path.join(self.root, "Show music", "media")
            self.assertTrue(os.listdir(kept), "nothing kept in the show music folder")
            # Heard on the private PipeWire's null sink, recorded from its monitor.
            heard = os.path.join(self.home, "heard.wav")
            recorder = subprocess.Popen(["pw-record", "--target", "testsink", "-P", "{ stream.capture.sink=true }",
                                         "--rate", "48000", "--channels", "1", heard])
            try:
                time.sleep(0.5)
                self.click(studio, "Play the intro")
                self.shot("brandkit-music-dark-1512x982")
                time.sleep(1.5)
            finally:
                recorder.terminate()
                recorder.wait()
            self.assertGreater(rms_db(heard), -30, "the intro was not heard on the sink")
            self.assertTrue(self.reads("theme song.wav", absent=["No sound output"]), self.last)

            # A name added with Return, then removed.
            x, y = self.at(studio, "Heard as", role="TextField")
            studio.ask(f"drag {x} {y} {x} {y}")
            self.assertTrue(studio.ask("type Corvan").startswith("drive typed"))
            x, y = self.at(studio, "Write it as", role="TextField")
            studio.ask(f"drag {x} {y} {x} {y}")
            self.assertTrue(studio.ask("type Corvane").startswith("drive typed"))
            self.assertEqual(studio.ask("key 36"), "drive pressed 36")
            self.assertTrue(self.stored(lambda b: b.get("names") == [{"heard": "Corvan", "written": "Corvane"}]),
                            self.brand())
            self.shot("brandkit-names-dark-1512x982")
            self.click(studio, "Remove this name")
            self.assertTrue(self.stored(lambda b: not b.get("names")), self.brand())
        finally:
            studio.close()

    def test_family_kept_over_a_restart(self):
        studio = self.start("light", "1512x982")
        try:
            self.click(studio, "Anton")
            self.assertTrue(self.stored(lambda b: b.get("font") == "Anton"), self.brand())
            chosen, _ = self.preview(studio, "Anton in midnight", "brandkit-preview-anton")
        finally:
            studio.close()
        # Started again, the page names the family and draws the cover in it as before.
        studio = self.start("light", "1512x982")
        try:
            again, said = self.preview(studio, "Anton in midnight", "brandkit-preview-anton-again")
            self.assertIn(driven.ocr_fold("night owls"), driven.ocr_fold(said))
            self.assertLess(self.differing(chosen, again), 264 * 264 // 200)
        finally:
            studio.close()

    def test_screenshots(self):
        for appearance, size in [("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]:
            studio = self.start(appearance, size)
            try:
                self.shot(f"brandkit-standard-{appearance}-{size}")
                # Both rows keep their cards side by side at these widths; the look card narrows,
                # so at 1180 its chips take a second line.
                self.assertTrue(self.side_by_side(studio), studio.ask("controls"))
                inter, grotesk = self.at(studio, "Inter"), self.at(studio, "Space Grotesk")
                self.assertEqual(grotesk[1] > inter[1], size == "1180x700", (inter, grotesk))
                self.click(studio, "Use these colours", nth=PALETTES.index("paper"))
                self.click(studio, "Space Grotesk")
                self.assertTrue(self.stored(lambda b: b.get("font") == "Space Grotesk"), self.brand())
                self.shot(f"brandkit-paper-{appearance}-{size}")
                self.click(studio, "Change", nth=1)
                # Opened below the fold, the picker is scrolled into view.
                self.assertTrue(eventually(lambda: self.count(studio, "Choose a file\u2026")), studio.ask("controls"))
                self.shot(f"brandkit-picker-{appearance}-{size}")
                self.click(studio, "Soft sting")
                self.assertTrue(self.stored(lambda b: "soft-sting" in json.dumps(b.get("sting"))), self.brand())
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[5:])
