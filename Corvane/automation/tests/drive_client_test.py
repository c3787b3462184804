#!/usr/bin/env python3
"""Drives a window from outside, as a test script would: command lines sent as the session-bus
signal app.corvane.Corvane.drive, answers read from the program's standard output.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 drive_client_test.py DRIVE_TEST_WINDOW \
      CORVANE DOCUMENT BACKEND [TEST...]
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from driven import Driven, centre, eventually, laid_over, layout, scratch, studio_home  # noqa: E402
from test_backend import signed_in_module  # noqa: E402

WINDOW, STUDIO, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)


class TestWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.window = Driven([WINDOW])
        # Wait until the window is up and its controls are listed.
        eventually(lambda: cls.window.ask("controls Counts").startswith("drive control"))

    @classmethod
    def tearDownClass(cls):
        cls.window.close()

    def ask(self, line, count=1):
        return self.window.ask(line, count)

    def counts(self):
        return self.ask("controls Counts").split('"')[1]

    def test_refusals(self):
        for line in ["Status", "", "   ", "status!", "zoom 2", "where 1", "seek 1", "swipe 10", "hit 1 2 3",
                     "drag 1 2 3", "key cmd 6", "key 65536", "type", "bring |||", "press Play#3", "press Play#0",
                     "press Play ", "press Nothing", "bring /no/such/file.wav"]:
            with self.subTest(line=line):
                self.assertEqual(self.ask(line), "drive refused " + line)
        self.window.send(dbus.Int32(7))
        self.assertEqual(self.window.next(), "drive refused ")

    def test_dbus_send_is_answered_every_time(self):
        # dbus-send leaves the bus as soon as its signal is out; on this user's private bus (its
        # socket closed to others, or its daemon this user's, as dbus-run-session's is) no command
        # is lost for that.
        for _ in range(10):
            subprocess.run(["dbus-send", "--session", "--type=signal", "/app/corvane/drive", "app.corvane.Corvane.drive",
                            "string:status"], check=True)
        self.assertEqual([self.window.next() for _ in range(10)], ["drive status no-episode"] * 10)

    def test_only_shown_controls_are_listed_and_pressed(self):
        listed = self.window.whole("controls").split("\n")
        names = [line.split('"')[1].split()[0] for line in listed]
        self.assertEqual(names, ["Play", "Play", "Counts", "Title", "Loop", "Fixed", "Open", "Open", "Knob"])
        for name in ["Hidden", "Faded", "Clipped", "Nested"]:
            with self.subTest(name=name):
                self.assertEqual(self.ask("controls " + name), "drive controls none")
                self.assertEqual(self.ask("press " + name), "drive refused press " + name)
        self.assertNotIn("0 0", [line.split(" at ")[1] for line in listed])

    def test_only_shown_texts_are_listed(self):
        self.assertRegex(self.ask("texts to read"), r'^drive text "Words to read" at \d+ \d+$')
        self.assertEqual(self.ask("texts Faded words"), "drive texts none")
        self.assertRegex(self.ask("texts too long"), r'^drive text "Words far too long for the room" at \d+ \d+ cut$')
        self.assertEqual(self.ask("controls Words to read"), "drive controls none")

    def test_a_menu_in_a_popup_is_listed_and_pressed(self):
        self.assertEqual(self.ask("controls Pick"), "drive controls none")
        self.assertEqual(self.ask("press Open menu"), "drive pressed Open menu")
        self.assertRegex(self.ask("controls Pick"), r'^drive control MenuItem "Pick" at \d+ \d+$')
        before = int(self.counts().split()[5])
        self.assertEqual(self.ask("press Pick"), "drive pressed Pick")
        self.assertEqual(int(self.counts().split()[5]), before + 1)
        self.assertEqual(self.ask("controls Pick"), "drive controls none")

    def test_layout_finds_the_parts_laid_over_one_another(self):
        self.assertEqual(self.ask("press Open menu"), "drive pressed Open menu")
        self.assertTrue(eventually(lambda: self.ask("controls Pick").startswith("drive control")))
        parts = layout(self.window)
        try:
            # Labels lie in their buttons, the menu over the page: neither is laid over another.
            self.assertEqual([(one, other) for one, _, other, _ in laid_over(parts)],
                             [("Words laid over", "words beneath")], parts)
            # A text stands where it draws its words, within the item that holds it.
            words = next(box for _, _, _, role, name, box in parts if role == "Text" and name == "Words to read")
            self.assertLess(words[2] - words[0], 120)
            # Each button's label is listed as lying in it; the menu shows in a layer of its own.
            buttons = {number: layer for number, _, layer, role, name, _ in parts if (role, name) == ("Button", "Play")}
            labels = [within for _, within, _, role, name, _ in parts if (role, name) == ("Text", "Play")]
            self.assertEqual(sorted(labels), sorted(buttons), parts)
            pick = next(layer for _, _, layer, _, name, _ in parts if name == "Pick")
            self.assertEqual(set(buttons.values()), {0})
            self.assertNotEqual(pick, 0)
        finally:
            self.assertEqual(self.ask("press Pick"), "drive pressed Pick")
        # Two popups shown at once are checked against each other.
        self.assertEqual(self.ask("press Open note"), "drive pressed Open note")
        self.assertTrue(eventually(lambda: "A note over the menu" in self.window.whole("texts note")))
        try:
            pairs = {frozenset((one, other)) for one, _, other, _ in laid_over(layout(self.window))}
            self.assertIn(frozenset(("Pick", "A note over the menu")), pairs)
        finally:
            self.assertEqual(self.ask("press Pick"), "drive pressed Pick")

    def test_layout_tells_a_text_cut_from_one_that_fits(self):
        cut = []
        layout(self.window, cut)
        self.assertEqual(sorted(name for name, _ in cut),
                         ["Cut after two lines of words that go on and on", "Runs past its clip",
                          "Words far too long for the room"])

    def test_status_without_an_episode(self):
        self.assertEqual(self.ask("status"), "drive status no-episode")
        self.assertEqual(self.ask("status please"), "drive status no-episode")

    def test_controls_are_listed_in_walk_order(self):
        every = self.window.whole("controls").split("\n")
        self.assertTrue(all(line.startswith("drive control ") for line in every), every)
        plays = self.ask("controls play", 2).split("\n")
        self.assertRegex(plays[0], r'^drive control Button "Play" at \d+ \d+$')
        self.assertNotEqual(centre(plays[0]), centre(plays[1]))
        self.assertRegex(self.ask("controls Title"), r'^drive control TextField "Title" at \d+ \d+$')
        # Its frame holds the centre the list names.
        frames = self.window.whole("frames Title")
        frame = re.search(r'^drive frame TextField "Title" from (\d+) (\d+) to (\d+) (\d+)$', frames, re.M)
        self.assertTrue(frame, frames)
        left, top, right, bottom = map(int, frame.groups())
        x, y = centre(self.ask("controls Title"))
        self.assertTrue(left < x < right and top < y < bottom, (frame.group(0), x, y))
        self.assertRegex(self.ask("controls loop"), r'^drive control CheckBox "Loop" at \d+ \d+$')
        self.assertEqual(self.ask("press Title"), "drive refused press Title")  # a field is not pressed
        self.assertEqual(self.ask("controls no such thing"), "drive controls none")

    def test_press_takes_the_ordinal(self):
        before = self.counts().split()
        self.assertEqual(self.ask("press Play#2"), "drive pressed Play#2")
        self.assertEqual(self.ask("press play"), "drive pressed play")
        after = self.counts().split()
        self.assertEqual(int(after[1]), int(before[1]) + 1)
        self.assertEqual(int(after[2]), int(before[2]) + 1)
        self.assertEqual(self.ask("press Play#3"), "drive refused press Play#3")
        self.assertEqual(self.ask("press loop"), "drive pressed loop")

    def test_keys_reach_the_window_and_its_shortcuts(self):
        # A click on a button takes the focus out of the text field, whose undo would take Ctrl+Z.
        x, y = centre(self.ask("controls Counts"))
        self.ask(f"drag {x} {y} {x} {y}")
        before = self.counts().split()
        self.assertEqual(self.ask("key 6 cmd"), "drive pressed 6 cmd")
        self.assertEqual(self.ask("key 53"), "drive pressed 53")
        self.assertEqual(self.ask("key 777"), "drive pressed 777")
        after = self.counts().split()
        self.assertEqual(int(after[3]), int(before[3]) + 1, "the shortcut did not fire")
        self.assertEqual(int(after[4]), int(before[4]) + 1, "escape did not arrive")

    def test_hit_names_the_views_under_a_point(self):
        x, y = centre(self.ask("controls Counts"))
        reply = self.ask(f"hit {x} nope {y}")
        self.assertTrue(reply.startswith("drive hit "), reply)
        self.assertIn("Button", reply)
        self.assertLessEqual(reply.count(" < "), 3)
        self.assertEqual(self.ask("hit -500 -500"), "drive hit nothing")

    def test_drag_moves_the_knob_and_a_click_focuses_the_field(self):
        x, y = centre(self.ask("controls Knob"))
        self.assertEqual(self.ask(f"drag {x} {y} {x + 120} {y + 60}"), f"drive dragged {x} {y} {x + 120} {y + 60}")
        # The knob follows from the first move on, so it lands within one step of the end.
        nx, ny = centre(self.ask("controls Knob"))
        self.assertLessEqual(abs(nx - (x + 120)), 6)
        self.assertLessEqual(abs(ny - (y + 60)), 4)

        tx, ty = centre(self.ask("controls Title"))
        self.ask(f"drag {tx} {ty} {tx} {ty}")
        self.assertRegex(self.ask("focus"), r"^drive focus TextField key=true active=(true|false) selected=\{\d+, 0\}$")
        self.assertEqual(self.ask("type héllo wörld"), "drive typed 11")
        self.assertRegex(self.ask("focus"), r"selected=\{11, 0\}$")

        fx, fy = centre(self.ask("controls Fixed"))
        self.ask(f"drag {fx} {fy} {fx} {fy}")
        self.assertRegex(self.ask("focus"), r"^drive focus TextField ")
        self.assertEqual(self.ask("type no"), "drive refused type no")

    def test_focus_reads_the_selection_an_undo_puts_back(self):
        tx, ty = centre(self.ask("controls Title"))
        self.ask(f"drag {tx} {ty} {tx} {ty}")
        self.assertEqual(self.ask("type abc"), "drive typed 3")
        # Everything in the field selected with the pointer, then typed over and the typing undone:
        # the field puts the selection back, and the focus line reads it so.
        self.ask(f"drag {tx - 118} {ty} {tx + 118} {ty}")
        chosen = self.ask("focus").split(" selected=")[1]
        self.assertRegex(chosen, r"^\{0, [1-9]\d*\}$")
        self.assertEqual(self.ask("type x"), "drive typed 1")
        self.assertTrue(self.ask("focus").endswith(" selected={1, 0}"))
        self.assertEqual(self.ask("key 6 cmd"), "drive pressed 6 cmd")
        self.assertTrue(eventually(lambda: self.ask("focus").endswith(" selected=" + chosen)), self.ask("focus"))

    def test_bring_hands_readable_files_to_the_screen(self):
        with tempfile.NamedTemporaryFile(suffix=".wav") as one, tempfile.NamedTemporaryFile(suffix=".wav") as two:
            # The screen's own line and the reply, in either order.
            self.assertEqual(sorted(self.ask(f"bring {one.name}||{two.name}", 2).split("\n")),
                             ["drive bringing 2", "window brought 2"])
            unreadable = tempfile.mkdtemp()
            self.assertEqual(self.ask(f"bring {one.name}|{unreadable}"), f"drive refused bring {one.name}|{unreadable}")
            os.rmdir(unreadable)

    def test_a_command_during_a_drag_is_answered_first(self):
        x, y = centre(self.ask("controls Knob"))
        self.window.send(dbus.String(f"drag {x} {y} {x} {y + 5}"))
        self.window.send(dbus.String("status"))
        self.assertEqual(self.window.next(), "drive status no-episode")
        self.assertTrue(self.window.next().startswith("drive dragged "))


def home_with_a_show():
    """A home whose library holds a show, so that the studio opens on its pages, not the welcome."""
    home, library = studio_home()
    return home


class TestStudio(unittest.TestCase):
    def test_the_studio_answers_when_launched_to_be_driven(self):
        studio = Driven([STUDIO, "--drive", "--window", "1280x800", "--home", home_with_a_show()], env=SIGNED_IN["env"])
        try:
            self.assertEqual(studio.ask("status"), "drive status no-episode")
            self.assertEqual(studio.ask("zoom 2"), "drive refused zoom 2")
            eventually(lambda: "key=true" in studio.ask("focus"))
            focus = studio.ask("focus")
            self.assertTrue(focus.startswith("drive focus "), focus)
            # The sidebar's places and the page frame's palette button.
            self.assertTrue(studio.ask("controls New episode").startswith('drive control Button "New episode"'))
            self.assertTrue(studio.ask("controls Ask or jump to…").startswith('drive control Button "Ask or jump to…"'))
            # The application's menu: its items are listed while it is open, and Escape closes it.
            self.assertEqual(studio.ask("controls Check for Updates"), "drive controls none")
            self.assertEqual(studio.ask("press Menu"), "drive pressed Menu")
            eventually(lambda: studio.ask("controls Check for Updates").startswith("drive control MenuItem"))
            self.assertRegex(studio.ask("controls Check for Updates"), r'^drive control MenuItem "Check for Updates…" at \d+ \d+$')
            studio.ask("key 53")
            eventually(lambda: studio.ask("controls Check for Updates") == "drive controls none")
            self.assertEqual(studio.ask("controls Check for Updates"), "drive controls none")
        finally:
            studio.close()

    def test_the_palette_and_the_menu_keys(self):
        studio = Driven([STUDIO, "--drive", "--window", "1280x800", "--home", home_with_a_show()], env=SIGNED_IN["env"])

        def listed(name):
            return studio.ask("controls " + name).startswith('drive control Button "' + name)

        def appears(name):
            # The palette fades in: its rows are listed once they show.
            return eventually(lambda: listed(name))

        def gone(name):
            # The palette fades out before it goes.
            return eventually(lambda: not listed(name))

        try:
            eventually(lambda: "key=true" in studio.ask("focus"))
            # Ctrl+K opens the palette with the caret in its field.
            self.assertEqual(studio.ask("key 40 cmd"), "drive pressed 40 cmd")
            eventually(lambda: listed("Posting plan, Three weeks"))
            self.assertRegex(studio.ask("focus"), r"^drive focus \S*TextInput\S* key=true")
            # It filters as typed; Ctrl+Z there undoes the typing, Ctrl+Shift+Z brings it back.
            self.assertEqual(studio.ask("type brand"), "drive typed 5")
            self.assertTrue(appears("Brand kit, Colours"))
            self.assertFalse(listed("Posting plan, Three weeks"))
            studio.ask("key 6 cmd")
            self.assertTrue(appears("Posting plan, Three weeks"))
            studio.ask("key 6 cmd shift")
            self.assertFalse(listed("Posting plan, Three weeks"))
            # Return opens the highlighted place and closes the palette.
            studio.ask("key 36")
            self.assertTrue(gone("Brand kit, Colours"))
            # Reopened on the brand kit it no longer offers the brand kit; Escape closes it.
            studio.ask("key 40 cmd")
            self.assertTrue(appears("Studio, Every episode"))
            self.assertFalse(listed("Brand kit, Colours"))
            studio.ask("key 53")
            self.assertTrue(gone("Studio, Every episode"))
            # Opened again while it fades out, it has the keys again: Escape closes it.
            studio.ask("key 40 cmd")
            self.assertTrue(appears("Studio, Every episode"))
            studio.ask("key 53")
            studio.ask("key 40 cmd")
            self.assertRegex(studio.ask("focus"), r"^drive focus \S*TextInput\S* key=true")
            studio.ask("key 53")
            self.assertTrue(gone("Studio, Every episode"))
            # Ctrl+N goes to the new episode from anywhere; Ctrl+K twice opens and closes.
            studio.ask("key 45 cmd")
            studio.ask("key 40 cmd")
            self.assertTrue(appears("Brand kit, Colours"))
            self.assertFalse(listed("New episode, Record"))
            studio.ask("key 40 cmd")
            self.assertTrue(gone("Brand kit, Colours"))
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[5:])
