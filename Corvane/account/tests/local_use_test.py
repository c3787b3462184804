#!/usr/bin/env python3
"""The studio as built, used on this computer without an account, driven from outside as a person
would with a fresh home folder and no backend at all: the welcome's "Use Corvane on this
computer", the first show's card, the show made, the sound check, home, and a new episode opened
on its stage; started again, the choice holds and the studio opens at once. Screenshots of the
sign-in card, the window's buttons and the settings' account card, dark and light, in
$CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 local_use_test.py CORVANE DOCUMENT
"""
import glob
import json
import os
import subprocess
import sys
import time
import unittest
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO, DOCUMENT = sys.argv[1], sys.argv[2]
ARTIFACTS = driven.artifacts()
USE_LOCALLY = "Use Corvane on this computer"
RECORD = "Record now, Talk from your notes. Record it in parts if you like."
BRING = "Bring a recording, From another app, your phone or Zoom. Go straight to the edit."


def placeholder_document():
    """Whether the studio was built with a document whose service is a placeholder."""
    with open(DOCUMENT) as text:
        return urlsplit(json.load(text)["url"]).hostname.endswith(".invalid")


class LocalUse(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.home = os.path.join(self.folder, "home")
        # The user's own home, beside the one the studio is started on: it finds its folders by
        # HOME there, as a person's studio does, and must leave it alone (but for outside tools'
        # caches).
        self.own_home = os.path.join(self.folder, "own")
        os.makedirs(self.own_home)
        xdg = ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME")
        self.env = {name: value for name, value in os.environ.items() if name not in xdg}
        self.env["HOME"] = self.own_home
        self.library = os.path.join(self.home, "Music", "Corvane")

    def open(self, appearance, log):
        with open(os.path.join(ARTIFACTS, log + ".log"), "w") as errors:
            return driven.Studio([STUDIO, "--drive", "--window", "1512x982", "--home", self.home,
                                  "--appearance", appearance], env=self.env, errors=errors)

    def show_names(self):
        """The names of the shows the library's Shows.json lists, none before it is written."""
        path = os.path.join(self.library, "Shows.json")
        if not os.path.exists(path):
            return []
        with open(path) as shows:
            return [show["name"] for show in json.load(shows)["shows"]]

    def shot(self, name, crop=None):
        time.sleep(2.5)  # the entrances settle, on a loaded machine too
        command = ["import", "-window", "root"]
        if crop:
            command += ["-crop", crop]
        subprocess.run(command + [os.path.join(ARTIFACTS, name + ".png")], check=False)

    def settings_page(self, studio):
        """Settings through the command palette, opened from home."""
        studio.click("Studio")
        self.assertTrue(eventually(lambda: studio.status() == "drive status no-episode"), "home never showed")
        self.assertEqual(studio.ask("key 40 cmd"), "drive pressed 40 cmd")
        self.assertTrue(eventually(lambda: studio.shown("Settings, ")), "the palette never offered Settings")
        studio.click("Settings, ")
        self.assertTrue(eventually(lambda: studio.shown("Open Sound check", "Button")), "the settings page never showed")
        if studio.shown("Hide Producer", "Button"):
            studio.click("Hide Producer", "Button")

    def test_from_the_welcome_to_a_new_episode_without_an_account(self):
        studio = self.open("dark", "first-run")
        try:
            self.assertTrue(eventually(lambda: studio.shown(USE_LOCALLY, "Button"), tries=200),
                            "the welcome never offered local use")
            if placeholder_document():
                # No service to sign in to: the card says so and asks for no address.
                self.assertFalse(studio.shown("Email", "TextField"), "an e-mail form without a service")
            self.shot("local-welcome-dark")
            self.shot("local-window-buttons-dark", "200x60+1312+0")
            studio.click(USE_LOCALLY, "Button")

            # The first show's card, then the show.
            self.assertTrue(eventually(lambda: studio.shown("Show name", "TextField")), "no show card")
            field = studio.control("Show name", "TextField")
            x, y = centre(field)
            studio.ask(f"drag {x} {y} {x} {y}")
            self.assertTrue(eventually(lambda: studio.ask("focus").startswith("drive focus")))
            self.assertTrue(studio.ask("type Night Shift").startswith("drive typed"))
            studio.click("Continue", "Button")

            # The sound check, and on from it to home.
            self.assertTrue(eventually(lambda: studio.shown("Skip for now", "Button")), "no sound check")
            names = driven.settled(self.show_names, lambda names: names == ["Night Shift"])
            self.assertEqual(names, ["Night Shift"])
            studio.click("Skip for now", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Night Shift")), "home never showed the show")

            # A new episode, opened on its first stage.
            self.assertEqual(studio.ask("key 45 cmd"), "drive pressed 45 cmd")
            self.assertTrue(eventually(lambda: studio.shown(RECORD)), "the new-episode page never showed")
            studio.click(RECORD)
            self.assertTrue(eventually(lambda: studio.status() != "drive status no-episode", tries=200),
                            "no episode opened")
            self.assertTrue(eventually(lambda: studio.shown("Record", "Button")), "the episode is not at its stage")
            packages = [name for name in os.listdir(self.library) if name.endswith(".corvane")]
            self.assertEqual(len(packages), 1, packages)
            self.shot("local-new-episode-dark")
            self.shot("local-studio-buttons-dark", "200x60+1312+0")

            # A recording brought in: without an account its words are made on this computer, at
            # once, and the hosted transcription (which would only wait for a connection) is not
            # offered.
            talk = os.path.join(self.folder, "talk.wav")
            subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", talk, "synth", "2", "sine", "300"], check=True)
            self.assertEqual(studio.ask("key 45 cmd"), "drive pressed 45 cmd")
            self.assertTrue(eventually(lambda: studio.shown(BRING)), "the new-episode page never showed")
            studio.click(BRING)
            self.assertTrue(eventually(lambda: studio.shown("Choose a file")), "the bring door did not open")
            self.assertEqual(studio.ask("bring " + talk), "drive bringing 1")
            self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=1 takes=1 "), tries=200),
                            studio.status())
            heard = lambda: [name for name in glob.glob(os.path.join(self.library, "**", "transcripts", "*.json"),
                                                         recursive=True) if not name.endswith(".part.json")]
            # No Whisper model here: the first transcription offers one, in place, before any word is
            # heard; the rough built-in recogniser hears only when chosen.
            self.assertTrue(eventually(lambda: studio.shown("Download and transcribe"), tries=400),
                            "no Whisper model was offered\n" + studio.ask("controls"))
            self.assertFalse(heard(), "heard before anything was chosen")
            self.shot("local-edit-whisper-offer-dark")
            self.assertEqual(studio.ask("press Use the rough built-in recogniser"),
                             "drive pressed Use the rough built-in recogniser")
            self.assertTrue(eventually(heard, tries=400), "the recording brought in was not heard here")
            self.assertFalse(studio.shown("Transcribe this episode"), "the hosted transcription offered without an account")
            self.shot("local-edit-transcribe-dark")

            self.settings_page(studio)
            # Posting needs the account: no rows to press, no sync.
            self.assertFalse(studio.shown("Sync accounts", "Button"))
            if placeholder_document():
                # No hosted service: the hosted Producer is neither offered nor spoken of.
                self.assertTrue(eventually(lambda: studio.shown("Built-in model", "Button")), studio.ask("controls"))
                self.assertFalse(studio.shown("Hosted Producer", "Button"), "a hosted brain without a service")
                self.assertFalse(studio.says("hosted Producer"), studio.ask("texts hosted"))
            self.shot("local-settings-dark")
        finally:
            studio.close()

        # Started again, local use holds: the studio opens with no welcome.
        studio = self.open("light", "second-run")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Night Shift"), tries=200), "the choice was not kept")
            self.assertFalse(studio.shown(USE_LOCALLY))
            self.shot("local-studio-light")
            self.shot("local-studio-buttons-light", "200x60+1312+0")
            self.settings_page(studio)
            self.shot("local-settings-light")
        finally:
            studio.close()

        written = [os.path.relpath(os.path.join(folder, name), self.own_home)
                   for folder, _, names in os.walk(self.own_home) for name in names]
        self.assertEqual([path for path in written if not path.startswith(".cache" + os.sep)], [],
                         "the studio started on another home wrote in the user's own")

    def test_the_card_light(self):
        studio = self.open("light", "card-light")
        try:
            self.assertTrue(eventually(lambda: studio.shown(USE_LOCALLY, "Button"), tries=200))
            self.shot("local-welcome-light")
            self.shot("local-window-buttons-light", "200x60+1312+0")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
