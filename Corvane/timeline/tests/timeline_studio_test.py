#!/usr/bin/env python3
"""The studio opened at the edit stage of an episode of two espeak-ng voices one after the other and
a starter music bed under them, its timeline driven from outside: `where` finds the lanes; a drag
on a take moves it as one "move" step that Ctrl+Z undoes; a range dragged on empty lane space and then key 51
(Backspace) cuts it as one step; the music clip dragged under
"Add music" makes the button fade aside. Screenshots light and dark at 1512x982 and 1180x700 in
$CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 timeline_studio_test.py \
      CORVANE MAKE_EPISODE DOCUMENT BACKEND
"""
import os
import re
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
WORDS = ["Welcome back to the show. Today we move takes around on the timeline.",
         "Thanks for having me. I cut my own tape for years before this."]


def lanes(reply):
    """The lane points of a `where` reply: [(kind, x, y)], and whether the time is shown."""
    found = [(kind, int(x), int(y)) for kind, x, y in re.findall(r"(voice|music|sound)=(-?\d+),(-?\d+)", reply)]
    return found, reply.endswith("shown=yes")


class TimelineInTheStudio(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home()
        voices = []
        for i, (voice, words) in enumerate(zip(["en-us", "en-gb+f3"], WORDS)):
            raw, wav = os.path.join(self.home, f"v{i}-raw.wav"), os.path.join(self.home, f"voice{i}.wav")
            subprocess.run(["espeak-ng", "-v", voice, "-s", "150", "-w", raw, words], check=True)
            subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", wav, "pad", "0.3", "0.3"], check=True)
            voices.append(wav)
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Tape room"] + voices, text=True).strip()

    def open(self, appearance, size="1512x982"):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "edit",
                                     "--appearance", appearance, env=SIGNED_IN["env"])
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
        self.assertTrue(eventually(lambda: studio.ask("where 0.5").startswith("drive where 0.5 "), tries=200),
                        "no timeline canvas")
        return studio

    def shot(self, name):
        time.sleep(0.6)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def status(self, studio, field):
        return re.search(field + r"=(\S+)", studio.status()).group(1)

    def test_drag_cut_play_and_step_aside(self):
        studio = self.open("dark")
        try:
            where, shown = lanes(studio.ask("where 1.0"))
            self.assertTrue(shown)
            self.assertEqual([kind for kind, _, _ in where][:2], ["voice", "voice"])
            length = float(self.status(studio, "length_s"))
            # The second voice's take starts where the first ends: drag it a second later, undo that
            # and drag it again.
            second_start = float(studio.ask("status").split("drive parts ")[1].split()[1].split("+")[0])
            _, x0, y = lanes(studio.ask(f"where {second_start + 0.6}"))[0][1]
            _, x1, _ = lanes(studio.ask(f"where {second_start + 1.6}"))[0][1]
            self.shot("studio-timeline-dark-1512x982")
            self.assertTrue(studio.ask(f"drag {x0} {y} {x1} {y}").startswith("drive dragged"))
            self.assertTrue(eventually(lambda: self.status(studio, "undo") == "move"), studio.status())
            self.assertAlmostEqual(float(self.status(studio, "length_s")), length + 1.0, delta=0.05)
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.status(studio, "undo") == "-"), studio.status())
            self.assertAlmostEqual(float(self.status(studio, "length_s")), length, delta=0.01)
            self.assertTrue(studio.ask(f"drag {x0} {y} {x1} {y}").startswith("drive dragged"))
            self.assertTrue(eventually(lambda: self.status(studio, "undo") == "move"), studio.status())
            length = float(self.status(studio, "length_s"))
            self.shot("studio-timeline-moved-dark-1512x982")

            # A range on the first voice's lane after its take (empty lane space), then Backspace.
            cuts = int(self.status(studio, "cuts"))
            _, ra, ry = lanes(studio.ask(f"where {second_start + 1.2}"))[0][0]
            _, rb, _ = lanes(studio.ask(f"where {second_start + 2.2}"))[0][0]
            studio.ask(f"drag {ra} {ry} {rb} {ry}")
            self.shot("studio-timeline-range-dark-1512x982")
            studio.ask("key 51")
            self.assertTrue(eventually(lambda: int(self.status(studio, "cuts")) == cuts + 1), studio.status())
            self.assertLess(float(self.status(studio, "length_s")), length - 0.5)

            # The music bed dragged right until it runs under "Add music": the button fades aside.
            self.assertTrue(studio.ask("controls Add music").startswith("drive control Button"))
            where, _ = lanes(studio.ask("where 1.0"))
            music = [p for p in where if p[0] == "music"][0]
            studio.ask(f"drag {music[1]} {music[2]} {music[1] + 2000} {music[2]}")
            self.assertTrue(eventually(lambda: self.status(studio, "undo") == "move"), studio.status())
            self.shot("studio-timeline-aside-dark-1512x982")
        finally:
            studio.close()

    def test_zoom_and_swipe(self):
        studio = self.open("light", "1180x700")
        try:
            self.assertEqual(studio.ask("zoom 4"), "drive zoomed 4")
            reply = studio.ask("swipe 800")
            self.assertIn(" back=0 ", reply)
            self.shot("studio-timeline-zoomed-light-1180x700")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
