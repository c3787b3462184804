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
import driven  # noqa: E402
from driven import centre, eventually, frames, overlap as overlaps  # noqa: E402

STUDIO, MAKE_EPISODE, FAKE = sys.argv[1:4]
MODEL = {}


def setUpModule():
    MODEL["server"] = subprocess.Popen([sys.executable, FAKE], stdout=subprocess.PIPE, text=True)
    MODEL["port"] = int(MODEL["server"].stdout.readline())


def tearDownModule():
    MODEL["server"].kill()
    MODEL["server"].wait()


STAGES = ["Plan", "Record", "Edit", "Mix", "Package", "Clips", "Publish"]
CONTROL_ROLES = {"Button", "CheckBox", "RadioButton", "Slider", "TextField", "PopUpButton", "MenuButton", "Link",
                 "ComboBox", "Incrementor", "MenuItem"}


def frame_of(studio, role, name):
    return next((box for r, n, box in frames(studio, "") if r == role and n == name), None)


def controls(studio):
    return [(name, box) for role, name, box in frames(studio, "") if role in CONTROL_ROLES]


def where(studio):
    """The stage the window shows, or its place."""
    words = studio.ask("where").split()
    return words[3] if len(words) > 3 and words[2] == "episode" else " ".join(words[2:])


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

    def test_the_panel_takes_a_column_or_lies_beside_every_stage(self):
        # The page beside the sidebar is about 1300 points wide in the first window: the panel
        # has a column of its own. In the smallest window the studio allows it lies over the
        # page's trailing edge, and every stage lays out in the room it leaves.
        studio = self.open("light", "1512x900")
        try:
            mix = centre(studio.control("Mix the sound", "Button"))[0]
            self.assertLess(mix, frame_of(studio, "Group", "Producer")[0])
        finally:
            studio.close()
        for appearance in ("light", "dark"):
            # Opened at the plan stage, the switch offers every stage.
            studio = self.open(appearance, "1180x700", "plan")
            try:
                stages = STAGES if appearance == "light" else ["Edit"]
                for stage in stages:
                    with self.subTest(stage=stage, appearance=appearance):
                        self.stage_beside_the_panel(studio, stage)
            finally:
                studio.close()

    def stage_beside_the_panel(self, studio, stage):
        studio.click(stage, "Button", exact=True)
        self.assertTrue(eventually(lambda: where(studio) == stage.lower(), tries=300), studio.ask("where"))
        time.sleep(1)  # the page's own parts come in
        self.shot(f"producer-over-{stage.lower()}-{self.appearance}-1180x700")
        panel = frame_of(studio, "Group", "Producer")
        self.assertIsNotNone(panel)
        shown = controls(studio)
        # The stage's controls are those it shows with the panel hidden.
        studio.click("Hide Producer", "Button")
        self.assertTrue(eventually(lambda: frame_of(studio, "Group", "Producer") is None), "the panel stayed")
        own = {name for name, _ in controls(studio)}
        studio.click("Show Producer", "Button")
        # It slides back in: until it stands where it stood, its parts are elsewhere.
        self.assertTrue(eventually(lambda: frame_of(studio, "Group", "Producer") == panel), "the panel never came back")
        under = [(name, box) for name, box in shown if name in own and overlaps(box, panel)]
        self.assertEqual(under, [], f"{stage}: under the panel at {panel}")
        # Nothing of the page or the panel lies over another part of them.
        self.assertEqual(driven.nothing_laid_over(studio), [], stage)
        # A click on the brain's chip in the panel's head stays in the panel.
        chip = max((box for role, name, box in frames(studio, "") if role == "StaticText"
                    and panel[1] <= box[1] and box[3] <= panel[1] + 44 and panel[0] <= box[0] and box[2] <= panel[2]),
                   key=lambda box: box[2])
        x, y = (chip[0] + chip[2]) // 2, (chip[1] + chip[3]) // 2
        studio.ask(f"drag {x} {y} {x} {y}")
        time.sleep(0.5)
        self.assertEqual(where(studio), stage.lower(), "a click on the panel reached the page")

    def test_small_window(self):
        for appearance in ("light", "dark"):
            studio = self.open(appearance, "1180x700")
            try:
                if appearance == "light":
                    # The empty field's prompt wraps in the narrow panel: a click on its last line
                    # reaches the field.
                    prompt = next(box for _, _, _, role, name, box in driven.layout(studio)
                                  if role == "Text" and name.startswith("Ask the Producer"))
                    x, y = prompt[0] + 6, prompt[3] - 4
                    studio.ask(f"drag {x} {y} {x} {y}")
                    self.assertTrue(eventually(lambda: re.search(r"TextEdit key=true", studio.ask("focus"))),
                                    (prompt, studio.ask("focus")))
                self.send(studio, "Hello there")
                self.assertTrue(self.reads(studio, "Hello there", "Hello world"), self.last)
                self.shot(f"producer-reply-{appearance}-1180x700")
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
