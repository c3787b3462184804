#!/usr/bin/env python3
"""The studio as built on a home whose library folder, Music/Corvane, is a plain file, driven from
outside as a person would: the welcome says the folder can't be opened and offers no show to set
up; another folder chosen in the window's folder chooser (its own dialog, and the driver's answer
in its place) leads on to the first show there, or to the shows the folder holds, and is kept for
the next start. Screenshots of the card, dark and light, in $CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 library_folder_test.py CORVANE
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

STUDIO = sys.argv[1]
ARTIFACTS = driven.artifacts()
UNAVAILABLE = "The Corvane folder in Music can't be opened."
CHOOSE = "Choose another folder…"
FIRST_SHOW = "Who's on your show?"
USE_LOCALLY = "Use Corvane on this computer"
NOT_EITHER = "The folder you chose can't be opened either."


class LibraryFolderIsAFile(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.home = os.path.join(self.folder, "home")
        os.makedirs(os.path.join(self.home, "Music"))
        self.in_the_way = os.path.join(self.home, "Music", "Corvane")
        with open(self.in_the_way, "w") as file:
            file.write("not a folder\n")
        self.env = driven.private_xdg(os.environ, self.folder)

    def open(self, appearance, log):
        with open(os.path.join(ARTIFACTS, log + ".log"), "w") as errors:
            return driven.Studio([STUDIO, "--drive", "--window", "1512x982", "--home", self.home,
                                  "--appearance", appearance], env=self.env, errors=errors)

    def shot(self, name):
        time.sleep(2.5)  # the entrances settle, on a loaded machine too
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def says_so_and_offers_no_show(self, studio):
        self.assertTrue(eventually(lambda: studio.says(UNAVAILABLE), tries=200), studio.ask("texts"))
        self.assertTrue(studio.shown(CHOOSE, "Button", exact=True), studio.ask("controls"))
        self.assertFalse(studio.says(FIRST_SHOW), "the first show's card over a folder that keeps nothing")
        self.assertFalse(studio.shown("Show name", "TextField"))
        self.assertFalse(studio.shown(USE_LOCALLY, "Button"), "the sign-in card before the folder")

    def remembered(self):
        with open(driven.settings_file(self.home)) as conf:
            return [line.strip() for line in conf if line.startswith("folder=")]

    def make_show(self, studio, name):
        """From the sign-in card: local use, the first show's card, the show, the sound check skipped."""
        self.assertTrue(eventually(lambda: studio.shown(USE_LOCALLY, "Button"), tries=200), studio.ask("controls"))
        studio.click(USE_LOCALLY, "Button")
        self.assertTrue(eventually(lambda: studio.shown("Show name", "TextField")), "no first show's card")
        self.assertTrue(studio.says(FIRST_SHOW))
        x, y = centre(studio.control("Show name", "TextField"))
        studio.ask(f"drag {x} {y} {x} {y}")
        self.assertTrue(eventually(lambda: studio.ask("focus").startswith("drive focus TextField")))
        self.assertTrue(studio.ask("type " + name).startswith("drive typed"))
        studio.click("Continue", "Button")
        self.assertTrue(eventually(lambda: studio.shown("Skip for now", "Button")), "no sound check")
        studio.click("Skip for now", "Button")
        self.assertTrue(eventually(lambda: studio.status() == "drive status no-episode"), "home never showed")

    def test_another_folder_chosen_in_the_dialog_keeps_the_show(self):
        elsewhere = os.path.join(self.folder, "Podcasts")
        os.makedirs(elsewhere)
        studio = self.open("dark", "folder-dialog")
        try:
            self.says_so_and_offers_no_show(studio)
            self.shot("library-folder-unavailable-dark")

            # The folder chooser's own dialog: its parent typed into the path field, the folder's
            # row picked, then Open.
            studio.click(CHOOSE, "Button", exact=True)
            self.assertTrue(eventually(studio.dialog_open), "the folder chooser never opened")
            studio.answer_dialog(self.folder)
            row = eventually(lambda: studio.text_line("Podcasts"))
            self.assertTrue(row, studio.ask("texts"))
            x, y = centre(row)
            studio.ask(f"drag {x} {y} {x} {y}")
            self.shot("library-folder-chooser-dark")
            studio.click("Open", "Button", exact=True)
            self.assertTrue(eventually(lambda: not studio.dialog_open() and not studio.says(UNAVAILABLE)),
                            studio.ask("texts"))

            self.make_show(studio, "Night Shift")
            with open(os.path.join(elsewhere, "Shows.json")) as shows:
                self.assertEqual([show["name"] for show in json.load(shows)["shows"]], ["Night Shift"])
            self.assertEqual(self.remembered(), ["folder=" + elsewhere])
            self.assertTrue(os.path.isfile(self.in_the_way), "the file in the way was touched")
        finally:
            studio.close()

        # Started again, the chosen folder and its show hold.
        studio = self.open("light", "folder-dialog-again")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Night Shift"), tries=200), studio.ask("texts"))
            self.assertFalse(studio.says(UNAVAILABLE))
            self.shot("library-folder-kept-light")
        finally:
            studio.close()

    def test_the_driver_answers_the_folder_chooser(self):
        kept = os.path.join(self.folder, "Kept")
        os.makedirs(kept)
        with open(os.path.join(kept, "Shows.json"), "w") as file:
            json.dump({"shows": [driven.NIGHT_SHIFT]}, file)
        driven.use_locally(self.home)
        studio = self.open("light", "folder-driver")
        try:
            self.says_so_and_offers_no_show(studio)
            self.shot("library-folder-unavailable-light")

            # A file is no folder: the card says so and stays.
            self.assertEqual(studio.ask("choose " + self.in_the_way), "drive chosen 1")
            studio.click(CHOOSE, "Button", exact=True)
            self.assertTrue(eventually(lambda: studio.says(NOT_EITHER)), studio.ask("texts"))
            self.assertTrue(studio.says(UNAVAILABLE))
            self.assertFalse(studio.dialog_open())
            self.shot("library-folder-not-either-light")

            # A folder holding shows: the studio goes on to them.
            self.assertEqual(studio.ask("choose " + kept), "drive chosen 1")
            studio.click(CHOOSE, "Button", exact=True)
            self.assertTrue(eventually(lambda: studio.status() == "drive status no-episode", tries=200),
                            studio.ask("texts"))
            self.assertTrue(eventually(lambda: studio.shown("Night Shift")), studio.ask("texts"))
            self.assertFalse(studio.says(UNAVAILABLE))
            self.assertEqual(self.remembered(), ["folder=" + kept])
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
