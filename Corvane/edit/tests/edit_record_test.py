#!/usr/bin/env python3
"""The studio at the edit stage on a private PipeWire, driven from outside: "Record here" records a
tone played into the null sink (its monitor feeds the null source the studio records) and places
it as one "record" step, the strip's Undo takes it out, and leaving the stage while recording
places the take; with the sink gone, the stage says there is no sound output and Space keeps the
playhead where it was put. Screenshots of the strip while recording and when done, light and dark, at
1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

Run beside a private PipeWire, in a network of its own where the studio signs in against the
scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh with-pipewire.sh python3 edit_record_test.py CORVANE \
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
from driven import centre, eventually, settled  # noqa: E402
from test_backend import signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
ARTIFACTS = driven.artifacts()
NO_OUTPUT = "No sound output is available"


def shown(studio, name, role="Button"):
    return studio.ask("controls " + name).startswith(f'drive control {role} "{name}"')


def node_id(name):
    """The id of the PipeWire node of that name, or None."""
    listing = subprocess.run(["pw-cli", "ls", "Node"], capture_output=True, text=True).stdout
    for node in listing.split("\tid ")[1:]:
        if f'node.name = "{name}"' in node:
            return node.split(",")[0]
    return None


class RecordHere(unittest.TestCase):
    def setUp(self):
        self.home, self.library = driven.studio_home()
        raw, voice = os.path.join(self.home, "raw.wav"), os.path.join(self.home, "voice.wav")
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", raw,
                        "Welcome back to the show. Today we talk about making radio at home."], check=True)
        subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", voice, "pad", "0.3", "0.3"], check=True)
        self.package = subprocess.check_output([MAKE_EPISODE, self.library, "Kitchen radio", voice], text=True).strip()
        # A long tone into the sink; its monitor feeds the source the studio records from.
        self.tone = os.path.join(self.home, "tone.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "16", self.tone, "synth", "120", "sine", "440",
                        "vol", "0.5"], check=True)
        self.player = subprocess.Popen(["pw-play", "--target", "testsink", self.tone])
        self.assertTrue(eventually(lambda: subprocess.run(["pw-link", "testsink:monitor_FL", "testsource:input_MONO"],
                                                          capture_output=True).returncode == 0
                                   or "testsink:monitor_FL" in subprocess.run(["pw-link", "-l"], capture_output=True,
                                                                               text=True).stdout))

    def tearDown(self):
        self.player.kill()
        self.player.wait()

    def open(self, appearance="dark", size="1512x982"):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "edit",
                                     "--appearance", appearance, env=SIGNED_IN["env"])
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
        self.assertTrue(eventually(lambda: shown(studio, "Record here")), "Record here never showed")
        return studio

    def takes(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)["takes"]

    def shot(self, name):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def record(self, studio):
        self.assertEqual(studio.ask("press Record here"), "drive pressed Record here")
        self.assertTrue(eventually(lambda: shown(studio, "Stop"), tries=200), "recording never started")
        self.assertTrue(shown(studio, "Cancel"))
        self.assertFalse(shown(studio, "Record here"), "not while the strip shows")
        time.sleep(2)

    def test_record_here_places_one_step_and_leaving_places_the_take(self):
        studio = self.open()
        try:
            self.record(studio)
            self.shot("edit-recording-dark-1512x982")
            self.assertEqual(studio.ask("press Stop"), "drive pressed Stop")
            self.assertTrue(eventually(lambda: self.undo(studio) == "record"), studio.status())
            self.assertTrue(eventually(lambda: shown(studio, "Undo")), "the strip's done message")
            self.assertEqual(len(settled(self.takes, lambda takes: len(takes) == 2)), 2)
            self.shot("edit-recorded-dark-1512x982")
            self.assertEqual(studio.ask("press Undo"), "drive pressed Undo")
            self.assertTrue(eventually(lambda: self.undo(studio) == "-"), studio.status())
            self.assertTrue(eventually(lambda: len(self.takes()) == 1))
            self.assertTrue(eventually(lambda: shown(studio, "Record here")))

            # Leaving the stage while recording stops the take and places it.
            self.record(studio)
            self.assertEqual(studio.ask("press Mix"), "drive pressed Mix")
            self.assertTrue(eventually(lambda: self.undo(studio) == "record"), studio.status())
            self.assertTrue(eventually(lambda: len(self.takes()) == 2))
        finally:
            studio.close()

    def test_screenshots_of_the_strip(self):
        for appearance, size in [("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]:
            studio = self.open(appearance, size)
            try:
                self.record(studio)
                self.shot(f"edit-recording-{appearance}-{size}")
                studio.ask("press Stop")
                self.assertTrue(eventually(lambda: shown(studio, "Undo")))
                self.shot(f"edit-recorded-{appearance}-{size}")
                studio.ask("press Undo")
                self.assertTrue(eventually(lambda: self.undo(studio) == "-"))
            finally:
                studio.close()

    def test_space_plays_whatever_was_clicked_last_but_types_in_a_field(self):
        studio = self.open("light", "1180x700")
        try:
            def playing():
                return re.search(r" playing=(\w+) ", studio.status()).group(1)

            def space_makes(state):
                self.assertEqual(studio.ask("key 49"), "drive pressed 49")
                return eventually(lambda: playing() == state)

            studio.click("Play", "Button", exact=True)
            self.assertTrue(eventually(lambda: playing() == "yes"), studio.status())
            self.assertTrue(space_makes("no"), "Space after a click on Play")
            self.assertTrue(space_makes("yes"))
            studio.click("Pause", "Button", exact=True)
            self.assertTrue(eventually(lambda: playing() == "no"), studio.status())
            self.assertTrue(space_makes("yes"), "Space after a click on Pause")
            # Another control of the stage, and a stage tab, keep Space the transport's.
            studio.click("Zoom in", "Button", exact=True)
            self.assertTrue(space_makes("no"), "Space after a click on Zoom in")
            studio.click("Edit", "Button", exact=True)
            self.assertTrue(space_makes("yes"), "Space after a click on the stage's tab")
            # In a text field Space types a space and the transport stays as it is.
            field = studio.control("Episode name", "TextField")
            x, y = centre(field)
            studio.ask(f"drag {x} {y} {x} {y}")
            self.assertTrue(eventually(lambda: "TextField" in studio.ask("focus")), studio.ask("focus"))
            before = re.search(r"selected=\{(\d+), 0\}", studio.ask("focus")).group(1)
            self.assertEqual(studio.ask("key 49"), "drive pressed 49")
            self.assertTrue(eventually(lambda: f"selected={{{int(before) + 1}, 0}}" in studio.ask("focus")),
                            studio.ask("focus"))
            self.assertEqual(playing(), "yes", "Space in the title field reached the transport")
        finally:
            studio.close()

    def test_with_no_sink_play_says_so_and_keeps_the_playhead(self):
        # The only sink removed: the studio's output has nothing to play on.
        node = node_id("testsink")
        self.assertTrue(node, "no sink")
        subprocess.run(["pw-cli", "destroy", node], check=True, capture_output=True)
        try:
            studio = self.open()
            try:
                self.assertTrue(eventually(lambda: studio.says(NO_OUTPUT)), studio.ask("texts"))
                studio.ask("drag 800 930 800 930")  # a click on the empty Sounds lane gives the timeline the keys
                self.assertEqual(studio.ask("seek 0.2"), "drive seeked 0.2")
                studio.ask("key 49")  # Space
                time.sleep(1)  # what pretended playing would have moved the playhead by
                self.assertRegex(studio.status(), r" playing=no position_s=0\.20 ")
                self.shot("edit-no-sink-dark-1512x982")
                studio.ask("key 49")
                self.assertRegex(studio.status(), r" playing=no position_s=0\.20 ")
            finally:
                studio.close()
        finally:
            subprocess.run(["pw-cli", "create-node", "adapter", "{ factory.name=support.null-audio-sink "
                            "node.name=testsink media.class=Audio/Sink object.linger=true audio.position=[FL FR] }"],
                           check=True, capture_output=True)
            self.assertTrue(eventually(lambda: node_id("testsink")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
