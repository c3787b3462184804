#!/usr/bin/env python3
"""The transcript a person edits by stays theirs, driven from outside as a person would: an episode
whose words are stored shows them again, unheard, when it is reopened from the sidebar, after a
visit home and after a restart, signed in with the transcript service agreed to and on this
computer alike; and a transcription on this computer goes on while the person is home (the home
card says so) and after the studio was quit part-way, from the parts it had heard.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 transcript_kept_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
import os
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
TITLE = "Kitchen radio"
# What the job's area says while a job works, and when one ended short.
WORKING, STOPPED = "Transcribing", "Transcription stopped"


def words_shown(studio):
    """The transcript page is what the edit stage shows (its cut buttons come with it)."""
    return studio.shown("Show cuts") or studio.shown("Hide cuts")


class TranscriptKept(unittest.TestCase):
    def voice(self, home, name, text):
        raw, wav = os.path.join(home, name + "-raw.wav"), os.path.join(home, name + ".wav")
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", raw, text], check=True)
        subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", wav, "pad", "0.3", "0.3"], check=True)
        return wav

    def make(self, library, *arguments):
        return subprocess.check_output([MAKE_EPISODE, library, TITLE, *arguments], text=True).strip()

    def transcripts(self, package):
        folder = os.path.join(package, "transcripts")
        if not os.path.isdir(folder):
            return {}
        return {name: os.stat(os.path.join(folder, name)).st_mtime_ns for name in os.listdir(folder)
                if name.endswith(".json") and not name.endswith(".part.json")}

    def hosted_asks(self):
        """The transcript service's requests the backend had so far."""
        made = SIGNED_IN["backend"].command({"cmd": "requests"})["requests"]
        return [request["target"] for request in made if "transcript" in request["target"]]

    def start(self, home, env, package, log):
        studio = driven.start_studio(STUDIO, home, "--window", "1512x982", "--open", package, "--stage", "edit",
                                     env=env, errors=log)
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status(), tries=400), "the episode never opened")
        return studio

    def shot(self, name):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def reopen(self, studio):
        """Home from the sidebar, then the episode again from its row, at the edit stage."""
        studio.click("Studio", "Button", exact=True)
        self.assertTrue(eventually(lambda: "no-episode" in studio.status(), tries=400), "home never showed")
        studio.click(TITLE, "Button", exact=True)
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status(), tries=400), "never reopened")
        if not studio.shown("Mix the sound"):
            studio.click("Edit", "Button", exact=True)

    def shows_the_stored_words(self, studio, where):
        self.assertTrue(eventually(lambda: words_shown(studio), tries=400),
                        f"{where}: the stored words were not shown\n" + studio.ask("texts"))
        # Given time to begin a job, none begins: the words stay and nothing is heard again.
        time.sleep(3)
        self.assertTrue(words_shown(studio), where)
        for text in (WORKING, STOPPED, "Transcribe on this computer"):
            self.assertFalse(studio.says(text), f"{where}: {text}")

    def test_stored_words_are_shown_again_and_never_heard_again(self):
        for signed in (True, False):
            with self.subTest(signed=signed):
                home, library = driven.studio_home(local_use=None if signed else "")
                if signed:
                    # The transcript service agreed to: a job would be sent there at once.
                    os.makedirs(os.path.dirname(driven.settings_file(home)), exist_ok=True)
                    with open(driven.settings_file(home), "w") as conf:
                        conf.write("[General]\ntranscriptConsent=true\n")
                env = SIGNED_IN["env"] if signed else driven.private_xdg(os.environ, home)
                voices = [self.voice(home, "lee", "Welcome back to the show. Today we talk about radio."),
                          self.voice(home, "sam", "Thanks for having me. I started in a cupboard.")]
                package = self.make(library, "--words", *voices)
                stored = self.transcripts(package)
                self.assertEqual(len(stored), 2)
                asked = len(self.hosted_asks())
                log = "kept-signed.log" if signed else "kept-here.log"
                studio = self.start(home, env, package, log)
                try:
                    self.shows_the_stored_words(studio, "opened")
                    self.reopen(studio)
                    self.shows_the_stored_words(studio, "reopened from home")
                    self.shot("kept-reopened-signed" if signed else "kept-reopened-here")
                finally:
                    studio.close()
                studio = self.start(home, env, package, log)
                try:
                    self.shows_the_stored_words(studio, "after a restart")
                finally:
                    studio.close()
                self.assertEqual(self.transcripts(package), stored, "a stored transcript was written again")
                self.assertEqual(self.hosted_asks()[asked:], [], "the service was asked again")

    def test_hearing_here_goes_on_at_home_and_after_a_quit(self):
        home, library = driven.studio_home(local_use="")
        env = driven.private_xdg(os.environ, home)
        neural_voice = os.environ.get("CORVANE_NEURAL_VOICE")
        if not (neural_voice and driven.install_whisper(home)):
            self.skipTest("the smallest Whisper model or the neural voice is not in the build folder")
        texts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "neural-voice",
                             "texts")
        talk = os.path.join(home, "talk.wav")
        subprocess.run([neural_voice, "episode", "--script", os.path.join(texts, "timings.txt"), "--out", talk,
                        "--truth", os.path.join(home, "talk.json")], check=True, stdout=subprocess.DEVNULL)
        package = self.make(library, talk)
        folder = os.path.join(package, "transcripts")

        def parts():
            return [n for n in os.listdir(folder) if n.endswith(".part.json")] if os.path.isdir(folder) else []

        # Quit part-way: the parts heard so far are kept, and the next start goes on from them.
        studio = self.start(home, env, package, "kept-quit.log")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Transcribe on this computer"), tries=400))
            studio.ask("press Transcribe on this computer")
            self.assertTrue(eventually(lambda: parts(), tries=2400), "no part was kept while hearing")
        finally:
            studio.close()
        self.assertEqual(self.transcripts(package), {}, "heard whole before the quit: the test's talk is too short")
        with open(os.path.join(folder, parts()[0])) as file:
            kept = json.load(file)
        self.assertTrue(kept["words"], kept)

        studio = self.start(home, env, package, "kept-quit.log")
        try:
            # It goes on by itself; the person goes home meanwhile, where the card says so.
            self.assertTrue(eventually(lambda: studio.says(WORKING), tries=400), "the job did not go on")
            studio.click("Studio", "Button", exact=True)
            self.assertTrue(eventually(lambda: "no-episode" in studio.status(), tries=400))
            self.assertTrue(eventually(lambda: studio.says(WORKING) or self.transcripts(package), tries=400),
                            "home did not say it is being transcribed\n" + studio.ask("texts"))
            self.shot("kept-home-transcribing")
            self.assertTrue(eventually(lambda: self.transcripts(package), tries=2400), "never heard to its end at home")
            self.assertEqual(parts(), [], "the kept part stayed beside the transcript")
            studio.click(TITLE, "Button", exact=True)
            self.assertTrue(eventually(lambda: "no-episode" not in studio.status(), tries=400))
            if not studio.shown("Mix the sound"):
                studio.click("Edit", "Button", exact=True)
            self.shows_the_stored_words(studio, "back from home")
        finally:
            studio.close()
        with open(os.path.join(folder, next(iter(self.transcripts(package))))) as file:
            heard = [word["text"] for word in json.load(file)["words"]]
        # The words kept before the quit begin the transcript, each heard once.
        first = [word["text"] for word in kept["words"]]
        self.assertEqual(heard[:len(first)], first)
        self.assertGreater(len(heard), len(first))

    def test_transcribe_again_is_one_undo_step(self):
        home, library = driven.studio_home(local_use="")
        env = driven.private_xdg(os.environ, home)
        if not driven.install_whisper(home):
            self.skipTest("the smallest Whisper model is not in the build folder")
        voice = self.voice(home, "lee", "Welcome back to the show. Today we talk about radio at home.")
        package = self.make(library, "--words", voice)
        folder = os.path.join(package, "transcripts")
        [name] = self.transcripts(package)

        def said():
            with open(os.path.join(folder, name)) as file:
                return " ".join(word["text"] for word in json.load(file)["words"])

        before = said()
        studio = self.start(home, env, package, "kept-again.log")
        try:
            self.assertTrue(eventually(lambda: words_shown(studio), tries=400))
            # Offered in the command palette, and in the track's menu, which asks it.
            self.assertEqual(studio.ask("key 40 cmd"), "drive pressed 40 cmd")
            self.assertTrue(eventually(lambda: "key=true" in studio.ask("focus")), studio.ask("focus"))
            self.assertTrue(studio.ask("type Transcribe again").startswith("drive typed"))
            self.assertTrue(eventually(lambda: studio.says("Transcribe again")), studio.ask("texts Transcribe"))
            # A command, under its own heading: nowhere to go to.
            self.assertTrue(studio.text_line("Commands"), studio.ask("texts"))
            self.assertIsNone(studio.text_line("Go to"), studio.ask("texts"))
            self.shot("kept-transcribe-again-palette")
            self.assertEqual(studio.ask("key 53"), "drive pressed 53")
            studio.click("Voice 1", "Button", exact=True)
            item = "Transcribe Voice 1 again"
            self.assertTrue(eventually(lambda: studio.shown(item, "MenuItem")), studio.ask("controls"))
            self.shot("kept-transcribe-again-menu")
            self.assertEqual(studio.ask("press " + item), "drive pressed " + item)
            self.assertTrue(eventually(lambda: "undo=transcribeAgain" in studio.status(), tries=1200), studio.status())
            self.assertTrue(eventually(lambda: said() != before, tries=400), "the new words were not written")
            again = said()
            self.assertIn("welcome back", again.lower())
            self.assertTrue(eventually(lambda: words_shown(studio), tries=400))
            # One step: undone, the words before come back, on the disk too; redone, the new ones.
            self.assertEqual(studio.ask("key 6 cmd"), "drive pressed 6 cmd")
            self.assertTrue(eventually(lambda: said() == before, tries=400), said())
            self.assertEqual(studio.ask("key 6 cmd shift"), "drive pressed 6 cmd shift")
            self.assertTrue(eventually(lambda: said() == again, tries=400), said())
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[5:])
