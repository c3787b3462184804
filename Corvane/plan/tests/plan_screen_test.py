#!/usr/bin/env python3
"""The studio opened at the plan stage and driven from outside: a new episode's part named a key
at a time is one "Plan" step once typing stops (keys a second apart are several), "New part" on
the untouched placeholder selects the new row and takes the keys in its name; Return in the middle
of five points adds a sixth at the end and moves there (Return there keeps six), another part
drops the blank point and keeps one with only a note, in one step undone and redone; the outline's
numbers and lengths, the next part, the mode switch and the bar's actions;
"Record this" opens the record stage at the stored part. Screenshots light and dark at 1512x982
and 1180x700 in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 plan_screen_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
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
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
ARTIFACTS = driven.artifacts()
FIELD = r"PlanField|Text(Area|Field|Edit|Input)"
PART_ID = re.compile(r"^p_[0-9a-hjkmnp-tv-z]{12}$")
WORDS = " ".join(["word"] * 150)
PLAN = {"parts": [
    {"id": "p_open", "title": "Cold open", "note": "Hook them", "script": "", "points": [
        {"id": "o_1", "text": "The kettle", "detail": "", "said": False},
        {"id": "o_2", "text": "Why at night", "detail": "", "said": False},
        {"id": "o_3", "text": "Who is on", "detail": "", "said": False},
        {"id": "o_4", "text": "What is next", "detail": "", "said": False},
        {"id": "o_5", "text": "", "detail": "[2]", "said": False}]},
    {"id": "p_read", "title": "", "note": "", "points": [], "script": WORDS},
    {"id": "p_three", "title": "The guest", "note": "", "points": [], "script": "Hello there."},
    {"id": "p_four", "title": "Mail", "note": "", "points": [], "script": ""},
    {"id": "p_close", "title": "Goodbye", "note": "", "points": [], "script": ""}]}


class PlanScreen(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home()
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Night talk"], text=True).strip()

    def plan(self, rundown):
        document = self.document()
        document["rundown"] = rundown
        with open(os.path.join(self.package, "episode.json"), "w") as file:
            json.dump(document, file)

    def open(self, appearance, size="1512x982"):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "plan",
                                     "--appearance", appearance, env=SIGNED_IN["env"], errors="studio.log")
        self.assertTrue(eventually(lambda: studio.shown("Part name"), tries=200), studio.ask("controls"))
        return studio

    def document(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)

    def parts(self):
        return self.document()["rundown"]["parts"]

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def shot(self, name):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def away(self, studio):
        """A click on the outline below its rows: the fields give up the keyboard."""
        x, y = centre(studio.control("New part", "Button"))
        studio.ask(f"drag {x} {y + 120} {x} {y + 120}")
        self.assertTrue(eventually(lambda: not re.search(FIELD, studio.ask("focus"))), studio.ask("focus"))

    def test_typing_a_new_episodes_parts(self):
        studio = self.open("dark")
        try:
            self.assertTrue(studio.shown("Part 1", "Button"), "the placeholder's row")
            self.assertTrue(studio.shown("Add a point", "Button"))
            self.shot("plan-empty-dark-1512x982")

            # A key at a time: one step once typing stops, the part under an id of the model's form.
            studio.click("Part name")
            for key in "Cold":
                self.assertEqual(studio.ask("type " + key), "drive typed 1")
            self.assertTrue(eventually(lambda: len(self.parts()) == 1 and self.parts()[0]["title"] == "Cold"),
                            self.document()["rundown"])
            self.assertRegex(self.parts()[0]["id"], PART_ID)
            self.assertEqual(self.undo(studio), "plan")
            self.assertTrue(studio.shown("Cold", "Button"), "the row follows the name")
            # Keys a second apart are a step each.
            studio.ask("type !")
            time.sleep(1.0)
            studio.ask("type ?")
            self.assertTrue(eventually(lambda: self.parts()[0]["title"] == "Cold!?"), self.parts())
            self.away(studio)
            for title in ["Cold!", "Cold"]:
                studio.ask("key 6 cmd")
                self.assertTrue(eventually(lambda: self.parts()[0]["title"] == title), self.parts())
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.parts() == []), self.parts())
            self.assertEqual(self.undo(studio), "-")
        finally:
            studio.close()

    def test_new_part_on_the_placeholder_takes_the_keys(self):
        studio = self.open("light", "1180x700")
        try:
            self.shot("plan-empty-light-1180x700")
            self.assertEqual(driven.nothing_laid_over(studio), [])
            self.assertEqual(studio.ask("press New part"), "drive pressed New part")
            self.assertTrue(eventually(lambda: len(self.parts()) == 2), self.document()["rundown"])
            self.assertTrue(eventually(lambda: re.search(FIELD, studio.ask("focus"))), studio.ask("focus"))
            studio.ask("type Second")
            self.assertTrue(eventually(lambda: self.parts()[1]["title"] == "Second"), self.parts())
            self.assertEqual(self.parts()[0]["title"], "")
            self.assertTrue(studio.shown("Part 1", "Button"))
            self.assertTrue(studio.shown("Second", "Button"))
            # "Record this" on it opens the record stage at that part.
            self.assertEqual(studio.ask("press Record this"), "drive pressed Record this")
            self.assertTrue(eventually(lambda: studio.shown("Next point (Space)", "Button") or
                                       studio.shown("Write talking points", "Button"), tries=200),
                            studio.ask("controls"))
            self.assertTrue(studio.shown("Second", "Button"), "the record stage shows the part handed on")
        finally:
            studio.close()

    def test_points_the_outline_and_the_bar(self):
        self.plan(PLAN)
        for appearance, size in [("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"),
                                 ("light", "1180x700")]:
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.shown("Cold open, Hook them", "Button")),
                                studio.ask("controls"))
                self.shot(f"plan-five-parts-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if size == "1180x700":
                    self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [],
                                     f"{appearance} {size} beside the Producer")
            finally:
                studio.close()
                time.sleep(1)
        studio = self.open("dark")
        try:
            # The outline: names, "Part 2" for the untitled one, its script's minute; the plan's total.
            self.assertTrue(studio.shown("Cold open, Hook them", "Button"))
            self.assertTrue(studio.shown("Part 2, 1 min", "Button"), studio.ask("controls Part"))
            self.assertTrue(studio.shown("Part 2, 1 min"), "the next part's preview")

            # Return in the third point: a sixth at the end that takes the keys; Return there keeps six.
            third = [line for line in studio.ask("controls Talking point").split("\n") if "Talking point" in line][2]
            x, y = centre(third)
            studio.ask(f"drag {x} {y} {x} {y}")
            self.assertEqual(studio.ask("key 36"), "drive pressed 36")
            self.assertTrue(eventually(lambda: len(self.parts()[0]["points"]) == 6), self.parts()[0])
            studio.ask("key 36")
            time.sleep(0.7)
            self.assertEqual(len(self.parts()[0]["points"]), 6)
            studio.ask("type Six")
            self.assertTrue(eventually(lambda: self.parts()[0]["points"][5]["text"] == "Six"), self.parts()[0])
            studio.ask("key 51")
            studio.ask("key 51")
            studio.ask("key 51")
            self.assertTrue(eventually(lambda: self.parts()[0]["points"][5]["text"] == ""), self.parts()[0])

            # Another part: the blank point goes, the one with only a note stays.
            studio.click("Mail", "Button")
            self.assertTrue(eventually(lambda: len(self.parts()[0]["points"]) == 5), self.parts()[0])
            self.assertEqual(self.parts()[0]["points"][4]["detail"], "[2]")
            self.assertTrue(studio.shown("Goodbye", "Button"), "the next part after Mail")

            # The mode switch shows the script editor; the points come back.
            self.assertEqual(studio.ask("press Full script"), "drive pressed Full script")
            self.assertTrue(eventually(lambda: studio.shown("Script")), studio.ask("controls"))
            self.assertEqual(studio.ask("press Talking points"), "drive pressed Talking points")

            # Undo takes the tidy store back in one step: the blank point returns.
            self.away(studio)
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: len(self.parts()[0]["points"]) == 6), self.parts()[0])
            studio.ask("key 6 cmd shift")
            self.assertTrue(eventually(lambda: len(self.parts()[0]["points"]) == 5), self.parts()[0])

            # The bar: rewrite needs a brain that can (none here) but the plan has words; the rest press.
            self.assertTrue(studio.shown("Rewrite in our voice", "Button"))
            self.assertEqual(studio.ask("press Research"), "drive pressed Research")
            self.assertTrue(eventually(lambda: not studio.shown("Record this")), studio.ask("controls"))
            self.assertEqual(studio.ask("press Script"), "drive pressed Script")
            self.assertTrue(eventually(lambda: studio.shown("Record this")))
            studio.click("Goodbye", "Button")
            self.assertEqual(studio.ask("press Record this"), "drive pressed Record this")
            self.assertTrue(eventually(lambda: studio.shown("Write talking points", "Button"), tries=200),
                            studio.ask("controls"))
            self.assertTrue(studio.shown("Goodbye", "Button"), "the record stage is at the part")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
