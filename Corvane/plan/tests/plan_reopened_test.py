#!/usr/bin/env python3
"""An episode with a plan reopened from home on this computer (no account) and switched to the
plan stage at 1280x800, beside the open Producer panel: each point's note ("A number, a source, a
reminder" while empty) lies under its point and above the next one, the last above "Add a point",
as soon as the page shows. Screenshots light and dark in $CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 plan_reopened_test.py CORVANE MAKE_EPISODE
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

STUDIO, MAKE_EPISODE = sys.argv[1:3]
ARTIFACTS = driven.artifacts()
NOTE = "A number, a source, a reminder"
PLAN = {"parts": [
    {"id": "p_open", "title": "Cold open", "note": "Hook them", "script": "", "points": [
        {"id": "o_1", "text": "The kettle", "detail": "", "said": False},
        {"id": "o_2", "text": "Why at night", "detail": "", "said": False},
        {"id": "o_3", "text": "Who is on", "detail": "", "said": False}]},
    {"id": "p_two", "title": "The guest", "note": "", "script": "", "points": [
        {"id": "o_4", "text": "Where she grew up", "detail": "", "said": False}]}]}


class PlanReopened(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home(local_use="")
        self.env = driven.private_xdg(os.environ, self.home)
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Night talk"], text=True).strip()
        path = os.path.join(self.package, "episode.json")
        with open(path) as file:
            document = json.load(file)
        document["rundown"] = PLAN
        with open(path, "w") as file:
            json.dump(document, file)

    def ys(self, reply, exact=None):
        return sorted(centre(line)[1] for line in reply.split("\n")
                      if line.startswith("drive ") and not line.endswith(" at 0 0")
                      and (exact is None or f'"{exact}" at ' in line))

    def test_the_notes_lie_under_their_points_when_the_page_first_shows(self):
        for appearance in ["light", "dark"]:
            studio = driven.start_studio(STUDIO, self.home, "--window", "1280x800", "--appearance", appearance,
                                         env=self.env, errors="plan-reopened.log")
            try:
                card = eventually(lambda: studio.control("Night talk, "), tries=200)
                self.assertTrue(card, studio.ask("controls"))
                self.assertEqual(studio.ask("press " + card.split('"')[1]), "drive pressed " + card.split('"')[1])
                self.assertTrue(eventually(lambda: studio.shown("Plan", "Button", exact=True), tries=200))
                if not studio.shown("Part name"):
                    studio.click("Plan", "Button", exact=True)
                self.assertTrue(eventually(lambda: len(self.ys(studio.ask("texts " + NOTE))) == 3, tries=200),
                                studio.ask("texts"))
                time.sleep(1)
                subprocess.run(["import", "-window", "root",
                                os.path.join(ARTIFACTS, f"plan-reopened-{appearance}-1280x800.png")], check=False)
                notes = self.ys(studio.ask("texts " + NOTE))
                points = self.ys(studio.ask("controls Talking point"), exact="Talking point")
                add = self.ys(studio.ask("controls Add a point"))
                self.assertEqual(len(points), 3, studio.ask("controls"))
                # Each note between its point and the next (a line apart at least), the last above the button.
                for note, point, below in zip(notes, points, points[1:] + add[:1]):
                    self.assertLess(point, note, (notes, points, add))
                    self.assertLess(note + 14, below, (notes, points, add))
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
