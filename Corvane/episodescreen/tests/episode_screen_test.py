#!/usr/bin/env python3
"""The studio opened at an episode's edit stage and driven from outside, as a test script would:
the title in the heading, one rename by Return, and the undo step it made; the heading while the
episode opens, and the window's title strip under a window manager. Screenshots of the screen,
dark and light, in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 episode_screen_test.py CORVANE \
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


Driven = driven.Studio


class EpisodeScreen(unittest.TestCase):
    def setUp(self):
        # A show exists, so the studio opens on its pages rather than the welcome.
        self.home, library = driven.studio_home()
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Night talk"], text=True).strip()

    def open(self, appearance):
        return Driven([STUDIO, "--drive", "--window", "1300x820", "--home", self.home, "--open", self.package,
                       "--stage", "edit", "--appearance", appearance], env=SIGNED_IN["env"])

    def title_on_disk(self):
        with open(os.path.join(self.package, "episode.json")) as document:
            return json.load(document)["title"]

    def loaded(self, studio):
        return eventually(lambda: "no-episode" not in studio.status())

    def shot(self, name):
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def test_return_renames_once(self):
        studio = self.open("dark")
        try:
            self.assertTrue(self.loaded(studio), "the episode never reached the desk")
            self.assertRegex(studio.status(), r"^drive status sources=0 takes=0 .* undo=- redo=-$")
            field = eventually(lambda: studio.ask("controls Episode name"))
            self.assertRegex(field, r'^drive control TextField "Episode name" at \d+ \d+$')
            self.assertTrue(studio.ask("controls Export").startswith('drive control Button "Export"'))
            self.assertTrue(studio.ask("controls Edit").startswith('drive control Button "Edit"'))
            time.sleep(0.3)
            self.shot("episode-screen-dark")

            # A click beyond the text puts the caret after the title's ten characters.
            x, y = centre(field)
            studio.ask(f"drag {x} {y} {x} {y}")
            focus = eventually(lambda: re.search(r"selected=\{10, 0\}$", studio.ask("focus")))
            self.assertTrue(focus, studio.ask("focus"))
            self.assertRegex(studio.ask("focus"), r"^drive focus \S*TextField\S* key=true")
            self.assertEqual(studio.ask("type  two"), "drive typed 4")
            self.assertEqual(studio.status().split(" undo=")[1], "- redo=-", "typing alone renames nothing")
            self.assertEqual(studio.ask("key 36"), "drive pressed 36")
            self.assertTrue(eventually(lambda: studio.status().endswith(" undo=rename redo=-")))
            self.assertTrue(eventually(lambda: self.title_on_disk() == "Night talk two"), self.title_on_disk())
            self.shot("episode-screen-renamed")

            # Leaving the field after Return renames nothing more: one undo takes the one step.
            # A click on the page, below the stage switch (the Producer panel lies over the page's
            # trailing edge at this width).
            ex, ey = centre(studio.ask("controls Edit"))
            studio.ask(f"drag {ex} {ey + 200} {ex} {ey + 200}")
            self.assertTrue(eventually(lambda: not re.search(r"TextField", studio.ask("focus"))),
                            "the field kept the focus")
            self.assertEqual(studio.ask("key 6 cmd"), "drive pressed 6 cmd")
            self.assertTrue(eventually(lambda: studio.status().endswith(" undo=- redo=rename")), studio.status())
            self.assertTrue(eventually(lambda: self.title_on_disk() == "Night talk"), self.title_on_disk())

            # Return on the title as it stands renames nothing.
            studio.ask(f"drag {x} {y} {x} {y}")
            studio.ask("key 36")
            time.sleep(0.3)
            self.assertTrue(studio.status().endswith(" undo=- redo=rename"), studio.status())

            # A title longer than a line of the heading's room reads whole from its start on two lines
            # once the field is left.
            longer = "Night talk and the story of the trains that run all night"
            self.assertEqual(studio.ask("type " + longer[10:]), f"drive typed {len(longer) - 10}")
            studio.ask("key 36")
            self.assertTrue(eventually(lambda: self.title_on_disk() == longer), self.title_on_disk())
            studio.ask(f"drag {ex} {ey + 200} {ex} {ey + 200}")
            self.assertTrue(eventually(lambda: not re.search(r"TextField", studio.ask("focus"))))
            def heading():
                return [line for line in studio.whole("texts " + longer).split("\n") if line.startswith("drive text ")
                        and abs(centre(line.removesuffix(" cut"))[1] - y) < 12]
            self.assertTrue(eventually(heading), studio.whole("texts Night talk"))
            self.assertFalse(any(line.endswith(" cut") for line in heading()), heading())
            self.shot("episode-screen-long-title-dark")
        finally:
            studio.close()

    def test_stages_keep_the_screen_and_export_opens_the_sheet(self):
        studio = self.open("light")
        try:
            self.assertTrue(self.loaded(studio))
            field = eventually(lambda: studio.ask("controls Episode name"))
            time.sleep(0.3)
            self.shot("episode-screen-light")
            x, y = centre(field)
            studio.ask(f"drag {x} {y} {x} {y}")
            studio.ask("type !")
            # Another stage of the same episode keeps the screen's model and the open episode:
            # its undo step is still there. Leaving the field for the stage switch renamed it.
            mx, my = centre(studio.ask("controls Mix"))
            studio.ask(f"drag {mx} {my} {mx} {my}")
            self.assertTrue(eventually(lambda: studio.status().endswith(" undo=rename redo=-")), studio.status())
            self.assertTrue(eventually(lambda: self.title_on_disk() == "Night talk!"), self.title_on_disk())
            time.sleep(0.3)
            self.shot("episode-screen-mix-light")

            # Export opens the sheet over the window; Escape closes it.
            self.assertEqual(studio.ask("press Export"), "drive pressed Export")
            self.assertTrue(eventually(lambda: studio.ask("controls Cancel").startswith('drive control Button "Cancel"')))
            time.sleep(0.3)
            self.shot("episode-export-sheet-light")
            studio.ask("key 53")
            self.assertTrue(eventually(lambda: studio.ask("controls Cancel") == "drive controls none"))
        finally:
            studio.close()

    def test_the_heading_stands_still_while_the_episode_opens_and_a_click_moves_no_window(self):
        # Under a window manager that moves windows for them, and QML's most eager collector, which
        # makes the opening last seconds.
        manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(SIGNED_IN["env"], QV4_MM_AGGRESSIVE_GC="1")
        studio = Driven([STUDIO, "--drive", "--window", "1300x820", "--home", self.home, "--appearance", "dark"],
                        env=env)
        try:
            self.assertTrue(eventually(lambda: studio.shown("Night talk")))
            start = window_place()
            # A click on the episode's row: every frame of the toolbar while it opens shows either
            # nothing of the heading or the episode's own, never a stand-in.
            x, y = centre(studio.control("Night talk"))
            studio.send(driven.dbus.String(f"drag {x} {y} {x} {y}"))
            # A click of the driver's, already released, in the title strip above the toolbar meanwhile.
            studio.send(driven.dbus.String("drag 640 4 640 4"))
            frames = []
            window = window_id()

            def toolbar(name):
                frame = os.path.join(ARTIFACTS, name + ".png")
                subprocess.run(["import", "-window", window, "-crop", "1300x60+0+0", "-colorspace", "Gray",
                                "-negate", "-resize", "200%", frame], check=True)
                frames.append(frame)
            for index in range(30):
                toolbar(f"episode-opening-{index:02d}")
                time.sleep(0.2)
            self.assertTrue(eventually(lambda: "no-episode" not in studio.status()))
            time.sleep(0.5)
            toolbar("episode-opened-toolbar")
            # In black and white, so that the stand-in's grey title reads too.
            subprocess.run(["mogrify", "-threshold", "70%", *frames], check=True)
            readings = [subprocess.run(["tesseract", frame, "-", "--psm", "11"], capture_output=True, text=True).stdout
                        for frame in frames]
            # The opened toolbar read as scattered words and as a page: a bold heading beside smaller
            # lines is sometimes read whole by one layout only.
            whole = subprocess.run(["tesseract", frames[-1], "-", "--psm", "3"], capture_output=True, text=True).stdout
            self.assertIn("Night talk", readings[-1] + whole, "the heading was never read")
            for frame, said in zip(frames, readings):
                for stand_in in ("Untitled", "Plan"):
                    self.assertNotIn(stand_in, said, frame)
            # The pointer moves about: the window stays where it was.
            for point in ("300 600", "200 700"):
                subprocess.run(["xdotool", "mousemove", *point.split()], check=True)
                time.sleep(0.3)
            self.assertEqual(window_place(), start)
            self.shot("episode-opened-dark")
            # A press held on the strip (between the stage switch and Export) and dragged still moves it.
            last_stage = next(box for role, name, box in driven.frames(studio, "Publish") if role == "Button")
            export = next(box for role, name, box in driven.frames(studio, "Export") if role == "Button")
            strip = str((last_stage[2] + export[0]) // 2)
            subprocess.run(["xdotool", "mousemove", "--window", window_id(), strip, "30", "sleep", "0.3",
                            "mousedown", "1", "sleep", "0.5", "mousemove_relative", "--", "40", "30", "sleep", "0.3",
                            "mousemove_relative", "--", "40", "30", "sleep", "0.5", "mouseup", "1"], check=True)
            self.assertTrue(eventually(lambda: window_place() != start), "a held drag did not move the window")
        finally:
            studio.close()
            manager.kill()
            manager.wait()


def window_id():
    return subprocess.check_output(["xdotool", "search", "--onlyvisible", "--name", "^Corvane$"], text=True).split()[0]


def window_place():
    """The studio window's place on the screen, as the X server has it."""
    return subprocess.check_output(["xdotool", "getwindowgeometry", window_id()], text=True).split("\n")[1].strip()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
