#!/usr/bin/env python3
"""The Producer panel of the studio as built, used on this computer with the built-in brain on a
Python fake of a local OpenAI-compatible model server: a message typed into "Message the
Producer" and sent, the reply streaming into the thread; a change the model asks for made through
a studio tool, shown on its card and taken back by the card's Undo; a long reply stopped with the
composer's Stop; a suggestion filling the draft; the panel hidden, kept hidden at the next start
and shown again. What the thread shows is read by OCR of the panel (tesseract). Screenshots light
and dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 producer_panel_test.py CORVANE MAKE_EPISODE LOCAL_MODEL_FAKE
"""
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_window import PanelWindow  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO, MAKE_EPISODE, FAKE = sys.argv[1:4]
MODEL = {}


def setUpModule():
    MODEL["server"] = subprocess.Popen([sys.executable, FAKE], stdout=subprocess.PIPE, text=True)
    MODEL["port"] = int(MODEL["server"].stdout.readline())


def tearDownModule():
    MODEL["server"].kill()
    MODEL["server"].wait()


class ProducerPanel(PanelWindow):
    STUDIO, MAKE_EPISODE = STUDIO, MAKE_EPISODE

    def brain_settings(self):
        # The built-in brain on the fake server.
        return ("producer.brain=builtIn\n"
                f"producer.localModel.url=http://127.0.0.1:{MODEL['port']}/v1\n"
                "producer.localModel.model=qwen2.5-7b\n")

    def test_a_turn_answers_changes_and_is_taken_back(self):
        studio = self.open("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Built-in model")), "the brain is not named")
            self.send(studio, "What is in this episode?")
            self.assertTrue(self.reads(studio, "What is in this episode?", "Hello world"), self.last)
            self.assertTrue(eventually(lambda: studio.shown("Send", "Button")), "the turn never ended")
            self.shot("producer-reply-dark-1512x982")

            # The model renames the episode through the studio tool: one undo step, on a card.
            self.send(studio, "TOOL rename it")
            self.assertTrue(eventually(lambda: self.title() == "Night trains", tries=200), self.title())
            self.assertTrue(self.reads(studio, "Renamed it"), self.last)
            self.assertTrue(eventually(lambda: studio.shown("Undo", "Button")), "the change has no Undo")
            self.shot("producer-change-dark-1512x982")
            studio.click("Undo", "Button")
            self.assertTrue(eventually(lambda: self.title() == "Kitchen radio"), self.title())
        finally:
            studio.close()

    def test_a_long_reply_is_stopped(self):
        studio = self.open("light", "1512x982")
        try:
            self.send(studio, "SLOW tell me everything")
            self.assertTrue(eventually(lambda: studio.shown("Stop", "Button"), tries=200), "no Stop while working")
            self.assertTrue(self.reads(studio, "Listening and listening"), self.last)
            self.shot("producer-working-light-1512x982")
            studio.click("Stop", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Send", "Button"), tries=200), "the turn never stopped")
            # A busy machine may draw the last words it had before Stop a moment later: the reading
            # is taken once two readings a second apart agree, and must then stay as it is.
            self.assertTrue(self.reads(studio, "Listening"), self.last)
            said = self.last.count("listening")
            settle = time.monotonic() + 30
            while time.monotonic() < settle:
                time.sleep(1)
                self.reads(studio, "Listening")
                if self.last.count("listening") == said:
                    break
                said = self.last.count("listening")
            time.sleep(1.5)
            self.reads(studio, "Listening")
            self.assertEqual(self.last.count("listening"), said, "the reply grew after Stop")
            self.shot("producer-stopped-light-1512x982")
        finally:
            studio.close()

    def test_a_suggestion_fills_the_draft_and_the_panel_hides(self):
        studio = self.open("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Take out the fillers", "Button")), "no suggestions")
            studio.click("Take out the fillers", "Button")
            # The chip fills the draft and gives the field the focus; it sends nothing itself.
            self.assertTrue(eventually(lambda: re.search(r"TextEdit key=true", studio.ask("focus"))), studio.ask("focus"))
            time.sleep(0.5)
            self.assertEqual(self.thread(), [])
            studio.click("Send", "Button")
            self.assertTrue(eventually(lambda: self.thread() == ["Take out the fillers"], tries=200), self.thread())
            # The toolbar's toggle hides the panel, and the choice is kept for the next start.
            studio.click("Hide Producer", "Button")
            self.assertTrue(eventually(lambda: not studio.shown("Message the Producer")), "the panel stayed")
        finally:
            studio.close()
        studio = self.start("--window", "1512x982", "--open", self.package, "--stage", "edit")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Show Producer", "Button"), tries=200), "not kept hidden")
            self.assertFalse(studio.shown("Message the Producer"))
            studio.click("Show Producer", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Message the Producer")), "the panel never came back")
        finally:
            studio.close()

    def test_the_panel_takes_a_column_or_lies_over_the_page(self):
        # The page beside the sidebar is about 1300 points wide in the first window, 1190 in the second.
        for size, beside in (("1512x900", True), ("1400x900", False)):
            studio = self.open("light", size)
            try:
                mix = centre(studio.control("Mix the sound", "Button"))[0]
                field = studio.control("Message the Producer")
                # The field spans the panel less its margins: its left edge is about 130 points
                # left of its centre.
                left = centre(field)[0] - 130
                self.assertEqual(mix < left, beside, f"{size}: Mix the sound at {mix}, the panel from {left}")
            finally:
                studio.close()

    def test_small_window(self):
        for appearance in ("light", "dark"):
            studio = self.open(appearance, "1180x700")
            try:
                self.send(studio, "Hello there")
                self.assertTrue(self.reads(studio, "Hello there", "Hello world"), self.last)
                self.shot(f"producer-reply-{appearance}-1180x700")
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
