#!/usr/bin/env python3
"""The plan stage of the studio as built beside the open Producer panel, on Claude Code through the
real agent engine ($OSTREL_BIN running a fake `claude` from $OSTREL_CLI_PATH that, with $FAKE_SLOW
set, keeps writing until it is stopped): the bar's "Rehearse" and "Record this" read (by OCR) left
of the panel at 1512x982 and 1180x700, and "Record this" takes a click at its middle; the part
page's hint under its points reads to its last words left of the panel at both sizes; "Rewrite in
our voice" starts a rewrite that locks the part page and says why, stopped from the panel;
"Rehearse" takes its press; "Add a point" adds one, and the research board, the script board left
behind, takes the blank point away. Screenshots light and dark at both sizes of an
empty plan, five parts with one open and a rewrite running, in $CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 plan_beside_panel_test.py CORVANE MAKE_EPISODE OSTREL STUDIO_AGENT MCP
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "producer", "tests"))
from panel_window import PanelWindow  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO, MAKE_EPISODE, OSTREL, AGENT, MCP = sys.argv[1:6]
SIZES = ["1512x982", "1180x700"]
PARTS = [
    {"id": "p_open", "title": "Cold open", "note": "Hook them", "script": "", "points": [
        {"id": "o_1", "text": "The kettle", "detail": "", "said": False},
        {"id": "o_2", "text": "Why at night", "detail": "[2]", "said": False}]},
    {"id": "p_two", "title": "The guest", "note": "", "points": [], "script": "Hello there, and welcome."},
    {"id": "p_three", "title": "Mail", "note": "", "points": [], "script": ""},
    {"id": "p_four", "title": "The news", "note": "", "points": [], "script": "Trains run late."},
    {"id": "p_five", "title": "Goodbye", "note": "", "points": [], "script": ""}]


class PlanBesidePanel(PanelWindow):
    STUDIO, MAKE_EPISODE = STUDIO, MAKE_EPISODE

    def brain_settings(self):
        return "producer.brain=claudeCode\n"

    def setUp(self):
        super().setUp()
        bin = self.use_fake_claude(AGENT, MCP, OSTREL, FAKE_SLOW="1")
        self.env["PATH"] = bin + ":" + os.environ["PATH"]

    def plan(self, parts):
        document = json.loads(self.episode_file())
        document["rundown"] = {"parts": parts}
        with open(os.path.join(self.package, "episode.json"), "w") as file:
            json.dump(document, file)

    def open(self, appearance, size):
        self.appearance, self.size = appearance, size
        studio = self.start("--window", size, "--open", self.package, "--stage", "plan", "--appearance", appearance)
        self.assertTrue(eventually(lambda: studio.shown("Record this", "Button"), tries=200), studio.ask("controls"))
        self.assertTrue(eventually(lambda: studio.shown("Message the Producer"), tries=200), "the panel is open")
        self.assertTrue(eventually(lambda: studio.shown("Producer is ready"), tries=200), studio.ask("controls"))
        return studio

    def assert_clear(self, studio):
        """The bar's actions read by OCR in the bar's strip left of the panel: the composer spans the
        panel but for its margins, so its middle less 170 points is left of the panel's edge. Read
        in the light appearance, where tesseract reads the filled button's words."""
        if self.appearance != "light":
            return
        x, y = centre(studio.control("Record this", "Button", exact=True))
        left = centre(studio.control("Message the Producer"))[0] - 170

        def read():
            self.last = self.read_screen(f"{left}x40+0+{y - 20}", psm="7", scale="300%")
            return all(name in self.last for name in ["Rehearse", "Record this"])
        self.assertTrue(eventually(read, tries=20, pause=1), f"at {self.size} the bar reads: {self.last}")

    def assert_hint_clear(self, studio):
        """The part page's hint under its points read by OCR left of the panel (the composer's
        middle less 170 points, as above), in a strip of three lines around it; light only."""
        if self.appearance != "light":
            return
        hint = next((line for line in studio.ask("texts Say it your way").split("\n")
                     if line.startswith("drive text ") and not line.endswith(" at 0 0")), None)
        self.assertTrue(hint, studio.ask("texts"))
        y = centre(hint)[1]
        left = centre(studio.control("Message the Producer"))[0] - 170

        def read():
            self.last = self.read_screen(f"{left}x72+0+{y - 36}", psm="6", scale="300%")
            return "cover them" in self.last
        self.assertTrue(eventually(read, tries=20, pause=1), f"at {self.size} the hint reads: {self.last}")

    def test_an_empty_plan_and_the_bar_clear_of_the_panel(self):
        for appearance in ["light", "dark"]:
            for size in SIZES:
                studio = self.open(appearance, size)
                try:
                    self.assertTrue(studio.shown("Part 1", "Button"), "the placeholder's row")
                    self.shot(f"plan-empty-panel-{appearance}-{size}")
                    self.assert_clear(studio)
                    studio.click("Record this", "Button")
                    self.assertTrue(eventually(lambda: studio.shown("Write talking points", "Button"), tries=200),
                                    studio.ask("controls"))
                finally:
                    studio.close()

    def test_five_parts_and_a_rewrite_running(self):
        self.plan(PARTS)
        for appearance in ["light", "dark"]:
            for size in SIZES:
                studio = self.open(appearance, size)
                try:
                    self.assertTrue(eventually(lambda: studio.shown("Cold open, Hook them", "Button")),
                                    studio.ask("controls"))
                    self.shot(f"plan-five-parts-panel-{appearance}-{size}")
                    self.assert_clear(studio)
                    self.assert_hint_clear(studio)
                    self.assertEqual(studio.ask("press Rewrite in our voice"), "drive pressed Rewrite in our voice")
                    self.assertTrue(eventually(lambda: studio.says("Rewriting in your voice"), tries=200),
                                    studio.ask("controls"))
                    self.shot(f"plan-rewriting-{appearance}-{size}")
                    self.assertEqual(studio.ask("press Stop"), "drive pressed Stop")
                    self.assertTrue(eventually(lambda: not studio.says("Rewriting in your voice"), tries=200),
                                    studio.ask("controls"))
                    # "Rehearse" takes the press; here, with no desktop to grant the microphone,
                    # the rehearsal waits for that answer.
                    self.assertEqual(studio.ask("press Rehearse"), "drive pressed Rehearse")
                finally:
                    studio.close()

        # "Add a point" gives the open part a third point; the research board, the script board left
        # behind, takes the blank point away.
        studio = self.open("light", "1180x700")
        points = lambda: json.loads(self.episode_file())["rundown"]["parts"][0]["points"]
        try:
            self.assertEqual(studio.ask("press Add a point"), "drive pressed Add a point")
            self.assertTrue(eventually(lambda: len(points()) == 3), points())
            self.assertEqual(studio.ask("press Research"), "drive pressed Research")
            self.assertTrue(eventually(lambda: len(points()) == 2), points())
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
