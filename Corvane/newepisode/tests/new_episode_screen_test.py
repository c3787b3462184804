#!/usr/bin/env python3
"""The studio's new-episode page driven from outside, as a test script would: the page and its
doors, recordings handed over by the driver's "bring" (as a drop hands them) or chosen in the real
file dialog opening the new episode's edit stage (two of them picked with real clicks, Ctrl held,
through the X server), notes chosen in it for a research (kept for the show across pages and
restarts), and the import's progress card in the page meanwhile. Screenshots of the page and the
card, dark and light, in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 new_episode_screen_test.py CORVANE \
      DOCUMENT BACKEND [TEST...]
"""
import math
import os
import struct
import subprocess
import sys
import time
import unittest
import wave


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre  # noqa: E402
from test_backend import signed_in_module  # noqa: E402

STUDIO, DOCUMENT, BACKEND = sys.argv[1:4]
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
ARTIFACTS = driven.artifacts()

RECORD = "Record now, Talk from your notes. Record it in parts if you like."
BRING = "Bring a recording, From another app, your phone or Zoom. Go straight to the edit."
RESEARCH = "Research a topic, The Producer finds sources and drafts your talking points."


class Driven(driven.Studio):
    def click(self, name):
        """A click in the middle of the first control of that name."""
        x, y = centre(self.ask("controls " + name).split("\n")[0])
        return self.ask(f"drag {x} {y} {x} {y}")

    def shown(self, name):
        """Whether a control of that name is in sight: hidden ones are listed without a place."""
        return any(line.startswith("drive control ") and not line.endswith(" at 0 0")
                   for line in self.ask("controls " + name).split("\n"))


def x_click(x, y, ctrl=False):
    """A real click of the X server's pointer at the window's point, with Ctrl held if asked."""
    window = subprocess.check_output(["xdotool", "search", "--onlyvisible", "--name", "^Corvane$"],
                                     text=True).split()[0]
    held = (["keydown", "ctrl"], ["keyup", "ctrl"]) if ctrl else ([], [])
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "sleep", "0.1", *held[0],
                    "click", "1", *held[1]], check=True)
    time.sleep(0.4)


def eventually(check, tries=200):
    return driven.eventually(check, tries)


def recording(path, seconds, hum=False):
    """A mono 48 kHz WAV: tone bursts like speech, or a steady low hum that shares nothing with them."""
    rate = 48000
    frames = bytearray()
    for i in range(int(seconds * rate)):
        t = i / rate
        if hum:
            value = 0.1 * math.sin(2 * math.pi * 50 * t)
        else:
            value = (0.4 if math.fmod(t, 0.7) < 0.25 else 0.02) * math.sin(2 * math.pi * (200 + 40 * t) * t)
        frames += struct.pack("<h", int(value * 32767))
    with wave.open(path, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(rate)
        file.writeframes(bytes(frames))
    return path


class NewEpisodeScreen(unittest.TestCase):
    def setUp(self):
        # A show exists, so the studio opens on its pages rather than the welcome.
        self.home, self.library = driven.studio_home(
            shows=[dict(driven.NIGHT_SHIFT, ideas=["Why we dream", "The night bus"])])
        self.files = driven.scratch()

    def open(self, appearance, size="1560x900"):
        return Driven([STUDIO, "--drive", "--window", size, "--home", self.home, "--appearance", appearance],
                      env=SIGNED_IN["env"])

    def packages(self):
        return sorted(name for name in os.listdir(self.library) if name.endswith(".corvane"))

    def shot(self, name):
        time.sleep(0.4)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def new_episode_page(self, studio):
        """Ctrl+N opens the page; its three doors are there."""
        eventually(lambda: studio.ask("controls New episode") != "drive controls none")
        self.assertEqual(studio.ask("key 45 cmd"), "drive pressed 45 cmd")
        self.assertTrue(eventually(lambda: studio.ask("controls " + RECORD).startswith("drive control Button")),
                        "the new-episode page never showed")
        for door in (BRING, RESEARCH):
            self.assertTrue(studio.ask("controls " + door).startswith("drive control Button"), door)

    def recordings_dialog(self, studio):
        """The bring door's "Choose a file" opens the file dialog."""
        self.new_episode_page(studio)
        studio.click(BRING)
        self.assertTrue(eventually(lambda: studio.shown("Choose a file")), "the bring door did not open")
        studio.click("Choose a file")
        self.assertTrue(eventually(lambda: studio.dialog_open()), "no file dialog\n" + studio.ask("controls"))

    def test_a_recording_chosen_in_the_file_dialog_opens_its_edit_stage(self):
        talk = recording(os.path.join(self.files, "Chosen talk.wav"), 2)
        for appearance in ("dark", "light"):
            studio = self.open(appearance)
            try:
                # The real dialog: it opens in the Music folder the first time, then where the
                # last recording came from (its path bar ends in the folder's name).
                self.recordings_dialog(studio)
                folder = "Music" if appearance == "dark" else os.path.basename(self.files)
                self.assertTrue(eventually(lambda: studio.control(folder, "Button", exact=True)), studio.ask("controls"))
                self.shot("new-episode-file-dialog-" + appearance)
                if appearance == "light":
                    # Cancelled, it brings nothing and the page stays.
                    driven.Studio.click(studio, "Cancel", "Button", exact=True)
                    self.assertTrue(eventually(lambda: not studio.dialog_open()))
                    self.assertEqual(studio.status(), "drive status no-episode")
                    studio.click("Choose a file")
                    self.assertTrue(eventually(lambda: studio.dialog_open()), "no file dialog the second time")
                studio.answer_dialog(talk)
                self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=1 takes=1 ")),
                                studio.status())
                self.assertTrue(studio.ask("controls Edit").startswith('drive control Button "Edit"'))
            finally:
                studio.close()
        self.assertEqual(len(self.packages()), 2)

    def test_two_recordings_picked_in_qt_quick_s_dialog_come_in_together(self):
        """Where no desktop portal answers, Qt Quick's own dialog takes one file per person: a click
        picks one file, another click picks another instead, Ctrl+click adds one; Open brings both in."""
        music = os.path.join(self.home, "Music")
        recording(os.path.join(music, "Ana.wav"), 2)
        recording(os.path.join(music, "Ben.wav"), 2, hum=True)
        for appearance in ("dark", "light"):
            studio = self.open(appearance)
            try:
                self.recordings_dialog(studio)
                rows = {}
                for name in ("Ana.wav", "Ben.wav"):
                    self.assertTrue(eventually(lambda: studio.says(name)), studio.ask("texts"))
                    rows[name] = centre(studio.ask("texts " + name).split("\n")[0])
                x_click(*rows["Ana.wav"])
                x_click(*rows["Ben.wav"])
                x_click(*rows["Ana.wav"], ctrl=True)
                self.shot("new-episode-dialog-two-picked-" + appearance)
                driven.Studio.click(studio, "Open", "Button", exact=True)
                self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=2 takes=2 ")),
                                studio.status())
            finally:
                studio.close()
        self.assertEqual(len(self.packages()), 2)

    def test_where_the_desktop_portal_answers_its_dialog_is_used(self):
        talk = recording(os.path.join(self.files, "Portal talk.wav"), 2)
        portal = subprocess.Popen(["/usr/bin/python3", os.path.join(driven.__file__.rsplit("/", 1)[0], "fake_portal.py"),
                                   talk], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(portal.stdout.readline().strip(), "ready")
            studio = self.open("dark")
            try:
                self.new_episode_page(studio)
                studio.click(BRING)
                self.assertTrue(eventually(lambda: studio.shown("Choose a file")), "the bring door did not open")
                studio.click("Choose a file")
                # The desktop's dialog is asked for, for several files; Qt Quick's own does not
                # show. (Qt 6.4 tells the portal no folder to open files in: there the desktop's
                # dialog opens where the desktop keeps it.)
                title, folder, several = portal.stdout.readline().strip().removeprefix("open ").split("|")
                self.assertEqual(several, "True")
                self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=1 takes=1 ")),
                                studio.status())
                self.assertFalse(studio.dialog_open())
            finally:
                studio.close()
        finally:
            portal.kill()
            portal.wait()
        self.assertEqual(len(self.packages()), 1)

    def test_notes_chosen_in_the_file_dialog_join_the_research(self):
        notes = os.path.join(self.files, "Sleep notes.txt")
        with open(notes, "w") as file:
            file.write("People dream in every stage of sleep.\n")
        studio = self.open("dark", "1560x1000")
        try:
            self.new_episode_page(studio)
            studio.click(RESEARCH)
            self.assertTrue(eventually(lambda: studio.shown("My notes and files")), "the research door did not open")
            # Notes are asked for once the research is to read them.
            studio.click("My notes and files")
            self.assertTrue(eventually(lambda: studio.shown("Add files")), studio.ask("controls"))
            self.assertFalse(studio.shown("Remove"), "a notes file before any was chosen")
            studio.click("Add files")
            self.assertTrue(eventually(lambda: studio.dialog_open()), "no file dialog\n" + studio.ask("controls"))
            # Notes are looked for in the home folder.
            self.assertTrue(studio.control(os.path.basename(self.home), "Button", exact=True), studio.ask("controls"))
            studio.answer_dialog(notes)
            self.assertTrue(eventually(lambda: not studio.dialog_open()))
            # The file's chip, with its way to take it off, is on the form.
            self.assertTrue(eventually(lambda: studio.shown("Remove")), studio.ask("controls"))
            self.shot("new-episode-notes-chosen-dark")
        finally:
            studio.close()

    def research_door(self, studio):
        """The research door, open."""
        self.new_episode_page(studio)
        studio.click(RESEARCH)
        self.assertTrue(eventually(lambda: studio.shown("My notes and files")), "the research door did not open")

    def assert_kept(self, studio, appearance, topic, *notes):
        """The research door shows the notes' chips and, read off the screen, the topic."""
        for note in notes:
            self.assertTrue(eventually(lambda: studio.says(note)), note + "\n" + studio.ask("texts"))
        reader = driven.ScreenReader(os.path.join(self.files, "read.png"), appearance)
        self.assertTrue(reader.reads(topic), reader.last)

    def test_notes_chosen_for_a_research_are_kept_until_an_episode_is_made(self):
        """Until a research starts, what was asked for and the notes chosen through the real dialog
        are there again after leaving the page and after a restart, also when the chosen file has
        gone since, and a note taken off stays off."""
        notes = []
        for name, text in (("Sleep notes.rtf", r"{\rtf1\ansi People dream in every stage of sleep.}"),
                           ("Dream diary.txt", "Flying again, over the night bus.\n")):
            notes.append(os.path.join(self.files, name))
            with open(notes[-1], "w") as file:
                file.write(text)
        topic = "Night trains and sleep"
        studio = self.open("dark", "1560x1000")
        try:
            self.research_door(studio)
            driven.Studio.click(studio, "Topic", exact=True)
            self.assertTrue(studio.ask("type " + topic).startswith("drive typed "))
            studio.click("My notes and files")
            for note in notes:
                self.assertTrue(eventually(lambda: studio.shown("Add files")), studio.ask("controls"))
                studio.click("Add files")
                self.assertTrue(eventually(lambda: studio.dialog_open()), "no file dialog\n" + studio.ask("controls"))
                studio.answer_dialog(note)
                self.assertTrue(eventually(lambda: not studio.dialog_open()))
                self.assertTrue(eventually(lambda: studio.says(os.path.basename(note))), studio.ask("texts"))
            self.shot("new-episode-research-chosen-dark")
            # Away to another page and back: the request is as it was left.
            studio.click("Brand kit")
            self.assertTrue(eventually(lambda: not studio.shown(RECORD)), "the new-episode page stayed")
            self.research_door(studio)
            self.assert_kept(studio, "dark", topic, "Sleep notes.rtf", "Dream diary.txt")
            self.shot("new-episode-research-kept-dark")
        finally:
            studio.close()
        # No episode was made; the notes are copies the studio keeps for the show.
        self.assertEqual(self.packages(), [])
        kept = [os.path.join(root, name) for root, _, names in os.walk(os.path.join(self.library, ".research"))
                for name in names if os.path.basename(root) == "notes"]
        self.assertEqual(len(kept), 2, kept)
        os.remove(notes[0])

        studio = self.open("light", "1560x1000")
        try:
            self.research_door(studio)
            self.assert_kept(studio, "light", topic, "Sleep notes.rtf", "Dream diary.txt")
            self.shot("new-episode-research-kept-light")
            studio.click("Remove")  # the first chip's mark
            self.assertTrue(eventually(lambda: not studio.says("Sleep notes.rtf")), studio.ask("texts"))
        finally:
            studio.close()
        studio = self.open("dark", "1560x1000")
        try:
            self.research_door(studio)
            self.assertTrue(eventually(lambda: studio.says("Dream diary.txt")), studio.ask("texts"))
            self.assertFalse(studio.says("Sleep notes.rtf"))
        finally:
            studio.close()
        kept = [name for root, _, names in os.walk(os.path.join(self.library, ".research"))
                for name in names if os.path.basename(root) == "notes"]
        self.assertEqual(len(kept), 1, kept)

    def test_bringing_one_recording_opens_its_edit_stage(self):
        talk = recording(os.path.join(self.files, "Night talk.wav"), 2)
        studio = self.open("dark")
        try:
            # Away from the new-episode page there is nothing to bring files into.
            eventually(lambda: studio.ask("controls New episode") != "drive controls none")
            self.assertEqual(studio.ask("bring " + talk), "drive refused bring " + talk)
            self.new_episode_page(studio)
            self.shot("new-episode-dark")
            studio.click(BRING)
            self.assertTrue(eventually(lambda: studio.ask("controls Choose a file").startswith("drive control Button")),
                            "the bring door did not open")
            self.shot("new-episode-bring-dark")

            # A missing file is refused by the driver and starts nothing.
            missing = os.path.join(self.files, "gone.wav")
            self.assertEqual(studio.ask("bring " + missing), "drive refused bring " + missing)
            self.assertEqual(studio.ask("bring " + talk), "drive bringing 1")
            # The new episode opens at its edit stage with the recording on it: one source, one take.
            self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=1 takes=1 ")),
                            studio.status())
            self.assertTrue(studio.ask("controls Edit").startswith('drive control Button "Edit"'))
            # No stage button "Record" (the edit stage's "Record here" is another control).
            self.assertFalse([line for line in studio.ask("controls Record").split("\n")
                              if line.startswith('drive control Button "Record" ')],
                             "an imported episode starts at the edit")
            self.assertEqual(len(self.packages()), 1)
            self.assertFalse(os.listdir(os.path.join(self.library, ".drafts")))
            self.shot("new-episode-opened-dark")
            # The page is gone, and with it the way in for files.
            self.assertEqual(studio.ask("bring " + talk), "drive refused bring " + talk)
        finally:
            studio.close()

    def test_two_recordings_show_their_progress_then_open(self):
        host = recording(os.path.join(self.files, "host.wav"), 3)
        guest = recording(os.path.join(self.files, "guest.wav"), 3, hum=True)
        studio = self.open("light", "1560x1000")
        try:
            self.new_episode_page(studio)
            self.shot("new-episode-light")
            studio.click(RESEARCH)
            self.assertTrue(eventually(lambda: studio.ask("controls Research this").startswith("drive control Button")),
                            "the research door did not open")
            self.shot("new-episode-research-light")
            # The show's ideas are offered under the form (in sight in a window this tall; only
            # what is in sight is listed).
            for idea in ("Why we dream", "The night bus"):
                self.assertTrue(eventually(lambda: studio.ask("controls " + idea).startswith(f'drive control Button "{idea}"')),
                                idea)

            # The two recordings share no sound, so the finished card stays three seconds with its
            # warning before the episode opens.
            studio.click(BRING)
            self.assertTrue(eventually(lambda: studio.ask("controls Choose a file").startswith("drive control Button")))
            self.assertEqual(studio.ask(f"bring {host}|{guest}"), "drive bringing 2")
            self.assertTrue(eventually(lambda: studio.ask("controls Cancel").startswith('drive control Button "Cancel"')),
                            "no progress card")
            self.shot("new-episode-progress-light")
            self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=2 takes=2 "), tries=400),
                            studio.status())
            self.assertEqual(len(self.packages()), 1)
            self.shot("new-episode-two-opened-light")
        finally:
            studio.close()

    def test_bringing_from_another_door_opens_the_bring_door(self):
        talk = recording(os.path.join(self.files, "talk.wav"), 8)
        other = recording(os.path.join(self.files, "room.wav"), 8, hum=True)
        # At 1180x700 the Producer panel lies over the page's trailing edge: every door stands left of it.
        studio = self.open("light", "1180x700")
        try:
            self.new_episode_page(studio)
            self.assertTrue(eventually(lambda: studio.shown("Message the Producer")), "the panel is closed")
            panel = driven.centre(studio.control("Message the Producer"))[0] - 170
            for door in (RECORD, BRING, RESEARCH):
                self.assertLess(driven.centre(studio.control(door))[0], panel, door + " lies under the Producer panel")
            self.assertEqual(driven.nothing_laid_over(studio), [])
            self.shot("new-episode-doors-beside-panel-light-1180x700")
        finally:
            studio.close()
        studio = self.open("light")
        try:
            self.new_episode_page(studio)
            studio.click(RESEARCH)
            self.assertTrue(eventually(lambda: studio.ask("controls Research this").startswith("drive control Button")))
            # Files handed in while the research door is open bring their progress card into sight.
            self.assertEqual(studio.ask(f"bring {talk}|{other}"), "drive bringing 2")
            self.assertTrue(eventually(lambda: studio.shown("Cancel")), "no progress card in sight")
            self.shot("new-episode-brought-from-research-light")
            self.assertFalse(studio.shown("Research this"), "the research door stayed open")
            studio.click("Cancel")
            self.assertTrue(eventually(lambda: studio.shown("Choose a file")),
                            "the bring door did not stay open after the import")
            self.assertEqual(self.packages(), [])
        finally:
            studio.close()

    def test_cancelling_leaves_nothing(self):
        long_talk = recording(os.path.join(self.files, "long talk.wav"), 8, hum=True)
        other = recording(os.path.join(self.files, "other.wav"), 8)
        # At the smallest size, beside the Producer panel: nothing of the page or the progress card
        # lies over another.
        studio = self.open("dark", "1180x700")
        try:
            self.new_episode_page(studio)
            self.assertEqual(driven.nothing_laid_over(studio), [])
            studio.click(BRING)
            self.assertTrue(eventually(lambda: studio.ask("controls Choose a file").startswith("drive control Button")))
            self.assertEqual(studio.ask(f"bring {long_talk}|{other}"), "drive bringing 2")
            self.assertTrue(eventually(lambda: studio.ask("controls Cancel").startswith('drive control Button "Cancel"')))
            self.assertEqual(driven.nothing_laid_over(studio), [])
            self.shot("new-episode-progress-dark-1180x700")
            studio.click("Cancel")
            # Longer than the finished card's pause: the draft is thrown away and nothing is added.
            time.sleep(4)
            self.shot("new-episode-cancelled-dark-1180x700")
            self.assertEqual(self.packages(), [])
            drafts = os.path.join(self.library, ".drafts")
            self.assertFalse(os.path.isdir(drafts) and os.listdir(drafts))
            self.assertTrue(studio.ask("controls " + RECORD).startswith("drive control Button"), "the page stays")
            self.assertEqual(studio.status(), "drive status no-episode")

            # Record now makes the one episode and opens its record stage; the plan page opened
            # from there before anything is written stands in the stage switch, marked.
            studio.click(RECORD)
            self.assertTrue(eventually(lambda: studio.ask("where").startswith("drive where episode record ")))
            self.assertEqual(len(self.packages()), 1)
            def plan_stage():
                return driven.Studio.control(studio, "Plan", "Button", exact=True)
            self.assertTrue(eventually(lambda: studio.shown("Write talking points")))
            self.assertIsNone(plan_stage(), "the plan stage is offered before it has anything")
            studio.click("Write talking points")
            self.assertTrue(eventually(lambda: studio.ask("where").startswith("drive where episode plan ")))
            self.assertTrue(eventually(plan_stage), "the plan stage shown is missing from the stage switch\n"
                            + studio.ask("controls"))
            self.shot("new-episode-record-now-plan-dark-1180x700")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
