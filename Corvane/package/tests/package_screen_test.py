#!/usr/bin/env python3
"""The package stage of an episode made here, driven from outside as a person would use it:
a cover look chosen (one "Cover" step), a title idea (one "Rename"), the title typed over in its
field (one "Rename"), an untitled episode's title typed and taken back by undo right after Return, notes typed then left (one
"Show Notes"), a photo cut out and placed on the covers and taken off again, a picture that
cannot be read, a photo chosen in the real file dialog, and the chapter list with "Part n" for a blank title. Screenshots light and dark
at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 package_screen_test.py CORVANE \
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
from driven import centre, eventually  # noqa: E402
from test_backend import signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
ARTIFACTS = driven.artifacts()


class PackageScreen(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home(
            shows=[dict(driven.NIGHT_SHIFT, brand={"palette": "forest", "font": "Inter", "names": []})])
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Night talk"], text=True).strip()
        path = os.path.join(self.package, "episode.json")
        with open(path) as document:
            episode = json.load(document)
        episode.setdefault("packaging", {}).update({
            "titles": ["Walking the night", "Night talk"],
            "chapters": [{"at": 0, "title": "Hello"}, {"at": 3600000, "title": " "}, {"at": 9600000, "title": "Out"}],
        })
        with open(path, "w") as document:
            json.dump(episode, document)
        # A dark figure on a light ground, and a text file named like a photo.
        self.photo = os.path.join(self.home, "me.png")
        subprocess.run(["convert", "-size", "900x600", "gradient:#e8e4dc-#d2d6da", "-fill", "#28222e", "-draw",
                        "ellipse 450,230 70,80 0,360", "-fill", "#343c5c", "-draw",
                        "roundrectangle 320,300 580,640 60,60", self.photo], check=True)
        self.notes = os.path.join(self.home, "notes.jpg")
        with open(self.notes, "w") as text:
            text.write("not a picture")

    def open(self, appearance, size):
        return driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "package",
                                   "--appearance", appearance, env=SIGNED_IN["env"])

    def packaging(self):
        with open(os.path.join(self.package, "episode.json")) as document:
            episode = json.load(document)
        return episode.get("title"), episode.get("packaging", {})

    def shot(self, name):
        # Fades (the photo note, the designing tile) end before the picture is taken.
        time.sleep(1.0)
        path = os.path.join(ARTIFACTS, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=False)
        return path

    def words(self, path):
        """The words tesseract reads in a screenshot, on one line."""
        larger = path[:-4] + "-ocr.png"
        subprocess.run(["convert", path, "-resize", "200%", larger], check=True)
        read = subprocess.run(["tesseract", larger, "-", "--psm", "11"], capture_output=True, text=True)
        os.remove(larger)
        return " ".join(read.stdout.split())

    def settled(self, studio, name):
        """The control once it stands where it is drawn (the page lays itself out as it appears)."""
        def still():
            first = studio.control(name)
            time.sleep(0.4)
            return first if first is not None and first == studio.control(name) else None
        return eventually(still, tries=50)

    def click(self, studio, control):
        x, y = centre(control)
        studio.ask(f"drag {x} {y} {x} {y}")

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def test_looks_titles_notes_and_the_photo(self):
        studio = self.open("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: "no-episode" not in studio.status()))
            # Where it stands once the page has laid itself out, for the click after the picture.
            tile = self.settled(studio, "Inter on paper")
            self.assertTrue(tile, studio.ask("controls on"))
            self.shot("package-1512x982-dark")

            self.click(studio, tile)
            self.assertTrue(eventually(lambda: self.undo(studio) == "cover"), studio.status())
            self.assertTrue(eventually(lambda: (self.packaging()[1].get("cover") or {}).get("palette") == "paper"))
            self.click(studio, eventually(lambda: studio.control("Show notes", role="TextField")))
            studio.ask("type A walk at night")
            self.assertEqual(self.undo(studio), "cover", "typing alone keeps nothing")
            self.click(studio, studio.control("Inter on midnight"))  # elsewhere: the field loses the focus
            self.assertTrue(eventually(lambda: (self.packaging()[1].get("notes") == "A walk at night")),
                            self.packaging()[1])
            self.assertTrue(eventually(lambda: self.undo(studio) == "cover"), "the click chose the midnight look")
            studio.ask("key 6 cmd")  # undo the look: the notes step is next
            self.assertTrue(eventually(lambda: self.undo(studio) == "notes"), studio.status())
            # A picture that cannot be read gives its problem and changes nothing.
            self.assertEqual(studio.ask("choose " + self.notes), "drive chosen 1")
            self.click(studio, studio.control("Use my photo"))
            time.sleep(1)
            self.assertIn("Try a JPEG, PNG or HEIC photo", self.words(self.shot("package-1512x982-dark-problem")))
            self.assertEqual(self.undo(studio), "notes", "the unreadable picture changed nothing")

            self.assertEqual(studio.ask("choose " + self.photo), "drive chosen 1")
            self.click(studio, studio.control("Use my photo"))
            self.shot("package-1512x982-dark-designing")
            remove = eventually(lambda: studio.control("Remove the photo"), tries=600)
            self.assertTrue(remove, studio.ask("controls photo"))
            self.assertEqual(self.undo(studio), "cover")
            self.assertTrue(self.packaging()[1].get("photo", "").startswith("media/cover-"))
            self.shot("package-1512x982-dark-photo")

            self.click(studio, remove)
            self.assertTrue(eventually(lambda: "photo" not in self.packaging()[1]), self.packaging()[1])
            self.assertTrue(eventually(lambda: not studio.control("Remove the photo")))

            # The column moves up as the note goes: the row is clicked where it then stands.
            time.sleep(0.5)
            self.click(studio, studio.control("Walking the night"))
            self.assertTrue(eventually(lambda: self.undo(studio) == "rename"), studio.status())
            self.assertTrue(eventually(lambda: self.packaging()[0] == "Walking the night"))

            # The chosen title is the title's field: typed over, it renames the episode once, on
            # Return, and one undo takes the whole of it back.
            field = eventually(lambda: studio.control("Episode title", role="TextField"))
            self.assertTrue(field, studio.ask("controls title"))
            self.click(studio, field)
            studio.ask("type Xy")
            self.assertEqual(self.packaging()[0], "Walking the night", "typing alone keeps nothing")
            studio.ask("key 36")
            self.assertTrue(eventually(lambda: "Xy" in (self.packaging()[0] or "")), self.packaging()[0])
            self.assertEqual(self.undo(studio), "rename")
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.packaging()[0] == "Walking the night"), self.packaging()[0])
        finally:
            studio.close()

    def test_chapters_and_the_smaller_window_light(self):
        studio = self.open("light", "1180x700")
        try:
            self.assertTrue(eventually(lambda: "no-episode" not in studio.status()))
            self.assertTrue(eventually(lambda: studio.control("Inter on paper")))
            # At this width the Producer lies over the page's trailing side.
            self.click(studio, studio.control("Hide Producer"))
            # The chapter list stands below the fold: the column is dragged up.
            x, y = centre(studio.control("Walking the night"))
            studio.ask(f"drag {x} {y} {x} {y - 300}")
            words = self.words(self.shot("package-1180x700-light-chapters"))
            # Their times are read by the model's tests; the small mono digits defeat the OCR.
            for said in ("Hello", "Part 2", "Out"):
                self.assertIn(said, words)
            studio.ask(f"drag {x} {y - 300} {x} {y + 300}")
            self.shot("package-1180x700-light")
            self.assertEqual(driven.nothing_laid_over(studio), [])
            # The photo through the real file dialog: its path typed in and confirmed.
            self.click(studio, studio.control("Use my photo"))
            self.assertTrue(eventually(studio.dialog_open), "no file dialog\n" + studio.ask("controls"))
            self.shot("package-1180x700-light-dialog")
            studio.answer_dialog(self.photo)
            self.assertTrue(eventually(lambda: not studio.dialog_open()))
            self.assertTrue(eventually(lambda: studio.control("Remove the photo"), tries=600))
            self.shot("package-1180x700-light-photo")
        finally:
            studio.close()

    def test_generating_cover_art_asks_first(self):
        # An untitled episode without title ideas: its title's field stands alone.
        path = os.path.join(self.package, "episode.json")
        with open(path) as document:
            episode = json.load(document)
        episode["title"] = ""
        episode["packaging"]["titles"] = []
        with open(path, "w") as document:
            json.dump(episode, document)
        studio = self.open("dark", "1512x982")
        try:
            # A title typed there and confirmed with Return: the studio's undo takes it back at
            # once, with no click in between.
            self.assertTrue(eventually(lambda: studio.control("Inter on paper")))
            field = self.settled(studio, "Episode title")
            self.assertTrue(field, studio.ask("controls title"))
            self.click(studio, field)
            studio.ask("type Nightcap")
            studio.ask("key 36")
            self.assertTrue(eventually(lambda: self.packaging()[0] == "Nightcap"), self.packaging()[0])
            self.assertTrue(eventually(lambda: self.undo(studio) == "rename"), studio.status())
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.packaging()[0] == ""), self.packaging()[0])
            card = self.settled(studio, "Generate cover art")
            self.assertTrue(card)
            self.click(studio, card)
            self.assertTrue(eventually(lambda: studio.control("Generate", role="Button", exact=True)))
            self.assertIn("six cover backgrounds", self.words(self.shot("package-1512x982-dark-confirm")))
            # "Cancel" hides the question and starts nothing.
            self.click(studio, studio.control("Cancel", role="Button", exact=True))
            self.assertTrue(eventually(lambda: not studio.shown("Generate", role="Button", exact=True)))
            self.click(studio, studio.control("Generate cover art"))
            self.click(studio, eventually(lambda: studio.control("Generate", role="Button", exact=True)))
            # The test backend has no answer for the job: the start fails and says so, once the
            # client has given up on it, which takes longer on a busy machine.
            self.assertTrue(eventually(lambda: not studio.shown("Generate", role="Button", exact=True), tries=300))
            time.sleep(2)
            self.assertIn("Could not reach Corvane", self.words(self.shot("package-1512x982-dark-generate-problem")))
            self.assertEqual(self.packaging()[1].get("covers", []), [])
        finally:
            studio.close()

    def test_more_covers_asks_the_producer(self):
        studio = self.open("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.control("Inter on paper")))
            # The stage holds the Producer: "More covers" takes the press and its request shows
            # in the Producer's panel as the person's.
            self.assertTrue(eventually(lambda: studio.ask("press More covers") == "drive pressed More covers"),
                            studio.ask("controls More covers"))
            words = eventually(lambda: (lambda said: said if "more covers" in said else None)(
                self.words(self.shot("package-1512x982-dark-more-covers"))), tries=10)
            self.assertTrue(words, "the request never showed in the Producer's panel")
        finally:
            studio.close()

    def test_other_sizes_and_appearances(self):
        for appearance, size in (("light", "1512x982"), ("dark", "1180x700")):
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.control("Inter on paper")))
                self.shot(f"package-{size}-{appearance}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if size == "1180x700":
                    self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [], f"{size} beside the Producer")
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
