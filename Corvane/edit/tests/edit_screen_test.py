#!/usr/bin/env python3
"""The studio opened at the edit stage and driven from outside: the screen's parts on an empty
episode, on spoken voices without words and on voices with words and cuts; "Import a recording"
bringing two people's WAVs into an empty episode in one pass, each on a track of their own and both
heard in the background at once, and the track's menu a third person's afterwards, through the file chooser (the driver's answer, and the real
dialog with a path typed into it); the transport's play button; the Producer's field and the
tracks' names read whole at both sizes, and a name too long for its header elided there and whole
in the track's menu.
Screenshots light and dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 edit_screen_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually  # noqa: E402
from test_backend import signed_in  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN = {}
ARTIFACTS = driven.artifacts()
WORDS = ["Welcome back to the show. Today we talk about making radio at home.",
         "Thanks for having me. I started recording in a cupboard full of coats."]
SIZES = [("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]
VOICES = []


def setUpModule():
    SIGNED_IN["env"], SIGNED_IN["backend"] = signed_in(STUDIO, DOCUMENT, BACKEND)
    # Spoken once by festival's voice, which the dictation hears when the voices are transcribed here.
    folder = driven.scratch()
    for i, words in enumerate(WORDS):
        raw, wav = os.path.join(folder, f"v{i}-raw.wav"), os.path.join(folder, f"voice{i}.wav")
        subprocess.run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-o", raw], input=words,
                       text=True, check=True)
        subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", wav, "pad", "0.3", "0.3"], check=True)
        VOICES.append(wav)


def tearDownModule():
    SIGNED_IN["backend"].close()


def shown(studio, name, role="Button"):
    return studio.ask("controls " + name).startswith(f'drive control {role} "{name}"')


def whole(studio, words):
    """Whether the text that is exactly the words is shown, and nowhere cut short."""
    lines = [line for line in studio.ask("texts " + words).split("\n")
             if line.startswith(f'drive text "{words}" at ') and " at 0 0" not in line]
    return bool(lines) and not any(line.endswith(" cut") for line in lines)


# The Producer's field, empty, as every page shows it.
PROMPT = "Ask the Producer to research, write or edit\u2026"


class EditScreen(unittest.TestCase):
    def setUp(self):
        self.home, self.library = driven.studio_home()
        self.voices = []
        for wav in VOICES:
            self.voices.append(os.path.join(self.home, os.path.basename(wav)))
            shutil.copyfile(wav, self.voices[-1])

    def make(self, *arguments):
        return subprocess.check_output([MAKE_EPISODE, self.library, "Kitchen radio", *arguments], text=True).strip()

    def open(self, package, appearance="dark", size="1512x982"):
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", package, "--stage", "edit",
                                     "--appearance", appearance, env=SIGNED_IN["env"], errors="studio-errors.txt")
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
        self.assertTrue(eventually(lambda: shown(studio, "Mix the sound")), "the edit screen never showed")
        return studio

    def document(self, package):
        with open(os.path.join(package, "episode.json")) as file:
            return json.load(file)

    def shot(self, name):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def name_voices(self, package, names):
        """The package's voice tracks named, as voices brought in are named after their files."""
        document = self.document(package)
        for track, name in zip([t for t in document["tracks"] if t["kind"] == "voice"], names):
            track["name"] = name
        with open(os.path.join(package, "episode.json"), "w") as file:
            json.dump(document, file)

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def test_an_empty_episode_takes_a_recording_in(self):
        if not driven.install_whisper(self.home):
            self.skipTest("the smallest Whisper model is not in the build folder")
        package = self.make()
        studio = self.open(package)
        try:
            for name in ["Go to Record", "Import a recording", "Play", "Zoom in", "Zoom out"]:
                self.assertTrue(shown(studio, name), name)
            self.assertFalse(shown(studio, "Record here"), "no audio, no recording here")
            self.assertFalse(shown(studio, "Show cuts"), "no words, no transcript buttons")
            self.shot("edit-empty-dark-1512x982")
            # The chooser answers with the files the driver hands it: two people's, in one pass.
            self.assertEqual(studio.ask("choose " + "|".join(self.voices)), "drive chosen 2")
            self.assertEqual(studio.ask("press Import a recording"), "drive pressed Import a recording")
            self.assertTrue(eventually(lambda: re.search(r" sources=2 takes=2 ", studio.status())), studio.status())
            self.assertEqual(self.undo(studio), "bringIn")
            self.assertTrue(eventually(lambda: not shown(studio, "Import a recording")), "the empty state went")
            self.assertTrue(shown(studio, "Record here"))
            document = self.document(package)
            self.assertEqual(len({take["track"] for take in document["takes"]}), 2, "each person on a track")
            self.assertEqual([t["name"] for t in document["tracks"] if t["kind"] == "voice"], ["voice0", "voice1"])
            self.shot("edit-imported-dark-1512x982")
            # What came in is heard in the background, with nothing pressed: both people's words arrive.
            transcripts = os.path.join(package, "transcripts")
            heard = lambda: len([n for n in os.listdir(transcripts) if n.endswith(".json") and not n.endswith(".part.json")]) if os.path.isdir(transcripts) else 0
            self.assertTrue(eventually(lambda: heard() == 2, tries=1200), "the recordings brought in were never heard")
            self.assertTrue(eventually(lambda: shown(studio, "Show cuts") or shown(studio, "Hide cuts")), "no words shown")
            # With recordings in, the track's menu still brings in more: a third person's own track.
            studio.click("voice0", "Button", exact=True)
            person = "Add a person\u2019s recording\u2026"
            self.assertTrue(eventually(lambda: shown(studio, person, role="MenuItem")), studio.ask("controls Add"))
            self.assertTrue(shown(studio, "Add recordings to voice0\u2026", role="MenuItem"))
            self.shot("edit-track-menu-recordings-dark-1512x982")
            self.assertEqual(studio.ask("choose " + self.voices[1]), "drive chosen 1")
            self.assertEqual(studio.ask("press " + person), "drive pressed " + person)
            self.assertTrue(eventually(lambda: re.search(r" sources=3 takes=3 ", studio.status())), studio.status())
            voices = [t for t in self.document(package)["tracks"] if t["kind"] == "voice"]
            self.assertEqual(len(voices), 3, voices)
        finally:
            studio.close()

    def test_a_recording_typed_into_the_real_dialog_is_imported(self):
        package = self.make()
        studio = self.open(package, "light")
        try:
            studio.click("Import a recording", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Open", "Button", exact=True)
                                       and studio.shown("Cancel", "Button", exact=True)),
                            "no file dialog\n" + studio.ask("controls"))
            # It opens in the Music folder the first time.
            self.assertTrue(studio.shown("Music", "Button", exact=True), studio.ask("controls"))
            self.shot("edit-file-dialog-light-1512x982")
            self.assertEqual(studio.ask("key 37 cmd"), "drive pressed 37 cmd")
            self.assertTrue(eventually(lambda: studio.ask("focus").startswith("drive focus TextField")),
                            studio.ask("focus"))
            self.assertTrue(studio.ask("type " + self.voices[0]).startswith("drive typed "))
            self.assertEqual(studio.ask("key 36"), "drive pressed 36")
            self.assertTrue(eventually(lambda: self.undo(studio) == "bringIn"), studio.status())
            self.assertRegex(studio.status(), r" sources=1 takes=1 ")
            self.assertEqual(len(self.document(package)["takes"]), 1)
        finally:
            studio.close()

    def test_voices_without_words_are_transcribed_here(self):
        package = self.make(*self.voices)
        studio = self.open(package, "light")
        try:
            self.assertTrue(shown(studio, "Record here"))
            self.assertFalse(shown(studio, "Show cuts"), "no words, no transcript buttons")
            self.assertFalse(shown(studio, "Import a recording"))
            # Takes without words: the transcription's gate takes the main area.
            self.assertTrue(eventually(lambda: shown(studio, "Transcribe on this computer")), "no transcription gate")
            self.assertTrue(eventually(lambda: studio.ask("controls Studio sound").startswith("drive control")), "no Studio sound switch")
            # The bar's Studio sound switch is the mix stage's: a press is one step.
            before = self.undo(studio)
            self.assertEqual(studio.ask("press Studio sound"), "drive pressed Studio sound")
            self.assertTrue(eventually(lambda: self.undo(studio) != before), studio.status())
            self.shot("edit-voices-light-1512x982")
            # Transcribed on this computer: with no Whisper model here one is offered first, and the
            # rough built-in recogniser hears once chosen; the words arrive and the transcript page
            # takes its place.
            self.assertEqual(studio.ask("press Transcribe on this computer"), "drive pressed Transcribe on this computer")
            self.assertTrue(eventually(lambda: shown(studio, "Download and transcribe")), "no Whisper model offered")
            self.shot("edit-whisper-offer-light-1512x982")
            self.assertEqual(studio.ask("press Use the rough built-in recogniser"),
                             "drive pressed Use the rough built-in recogniser")
            self.assertTrue(eventually(lambda: shown(studio, "Show cuts") or shown(studio, "Hide cuts"), tries=1200),
                            "no words came")
            self.assertFalse(shown(studio, "Transcribe on this computer"), "the gate stayed")
            time.sleep(15)
            self.shot("edit-transcribed-light-1512x982")
        finally:
            studio.close()

    def test_the_whisper_offer_is_whole_in_the_smallest_window(self):
        """The offer of a Whisper model, in the smallest window with the sound line above the page:
        its buttons and the note on the built-in recogniser in view, or a scroll bar that says there
        is more; nothing laid over the transport row."""
        package = self.make(*self.voices)
        for appearance in ["light", "dark"]:
            studio = self.open(package, appearance, "1180x700")
            try:
                self.assertTrue(eventually(lambda: shown(studio, "Transcribe on this computer")),
                                "no transcription gate")
                studio.ask("press Transcribe on this computer")
                self.assertTrue(eventually(lambda: shown(studio, "Download and transcribe")), "no Whisper model offered")
                self.assertTrue(eventually(lambda: studio.says("rough built-in recogniser")), studio.ask("texts"))
                self.shot(f"edit-whisper-offer-{appearance}-1180x700")
                self.assertEqual(driven.nothing_laid_over(studio), [], appearance)
                self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [], appearance)
            finally:
                studio.close()

    def test_voices_are_heard_with_a_whisper_model(self):
        """With a Whisper model installed, the edit stage hears the voices with it: Stop part-way
        leaves the episode as it was, and heard to the end the transcript has sentences."""
        neural_voice = os.environ.get("CORVANE_NEURAL_VOICE")
        if not (neural_voice and driven.install_whisper(self.home)):
            self.skipTest("the smallest Whisper model or the neural voice is not in the build folder")
        # A minute of sentences in the neural voices, long enough to stop part-way, and a few with
        # spoken fillers.
        texts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "neural-voice",
                             "texts")
        script = os.path.join(self.home, "talk.txt")
        with open(os.path.join(texts, "timings.txt")) as timings, open(script, "w") as out:
            out.write(timings.read())
            out.write("A: So, um, how does a person end up with bees on a library?\n"
                      "B: Um, chaotic. I had one hive, a borrowed suit, and a book that I read every night.\n"
                      "A: Um, I have to ask, because someone always writes in. Do you get stung a lot?\n"
                      "B: Um, yes, in a sweet way. Every June the children come up in pairs.\n")
        talk = os.path.join(self.home, "talk.wav")
        subprocess.run([neural_voice, "episode", "--script", script, "--out", talk, "--truth",
                        os.path.join(self.home, "talk.json")], check=True, stdout=subprocess.DEVNULL)
        package = self.make(talk)
        before = self.document(package)
        transcripts = os.path.join(package, "transcripts")
        studio = self.open(package)
        try:
            self.assertTrue(eventually(lambda: shown(studio, "Transcribe on this computer")), "no transcription gate")
            self.assertEqual(studio.ask("press Transcribe on this computer"), "drive pressed Transcribe on this computer")
            self.assertTrue(eventually(lambda: shown(studio, "Stop")), "no Stop while hearing")
            self.assertEqual(studio.ask("press Stop"), "drive pressed Stop")
            self.assertTrue(eventually(lambda: shown(studio, "Try again")), "the stop was not shown")
            self.assertTrue(studio.says("Transcription stopped"))
            self.shot("edit-whisper-stopped-dark-1512x982")
            self.assertEqual(self.document(package)["tracks"], before["tracks"], "a stop changed the episode")
            # A stop keeps the parts heard so far for a try again, and stores no transcript.
            self.assertFalse(os.path.isdir(transcripts)
                             and [n for n in os.listdir(transcripts) if n.endswith(".json") and ".part." not in n],
                             "a stop stored a transcript")

            self.assertEqual(studio.ask("press Try again"), "drive pressed Try again")
            self.assertTrue(eventually(lambda: shown(studio, "Show cuts") or shown(studio, "Hide cuts"), tries=2400),
                            "no words came")
            self.assertTrue(eventually(lambda: os.path.isdir(transcripts) and os.listdir(transcripts)))
            time.sleep(2)
            heard = []
            for name in os.listdir(transcripts):
                if not name.endswith(".json") or name.endswith(".part.json"):
                    continue
                with open(os.path.join(transcripts, name)) as file:
                    heard += json.load(file)["words"]
            with open(os.path.join(ARTIFACTS, "edit-whisper-words.json"), "w") as file:
                json.dump(heard, file, indent=1)
            said = " ".join(word["text"] for word in heard)
            self.assertRegex(said, r"[A-Z][a-z]+ [a-z]+.*[.?!]", "no sentence with its capital and its end")
            # The spoken fillers are words, and the marks find them.
            self.assertRegex(said, r"\b[Uu]m\b", "no spoken filler was heard")
            self.assertTrue(eventually(lambda: re.search(r'"[1-9][0-9]* fillers?"', studio.ask("texts filler"))),
                            studio.ask("texts filler"))
            self.shot("edit-whisper-dark-1512x982")
            # The job heard to its end is this computer's measure of the model's speed: kept, and
            # shown in Settings.
            settings = driven.settings_file(self.home)
            kept = lambda: open(settings).read() if os.path.exists(settings) else ""
            self.assertTrue(eventually(lambda: re.search(r"whisper-tiny\.en\\wall=", kept())), kept())
            # Ctrl+K's palette, filtered to the settings as a person types.
            studio.ask("key 40 cmd")
            self.assertTrue(eventually(lambda: "TextInput" in studio.ask("focus")), studio.ask("focus"))
            studio.ask("type settings")
            self.assertTrue(eventually(lambda: studio.shown("Settings, ")), "no way to the settings")
            studio.click("Settings, ")
            self.assertTrue(eventually(lambda: studio.shown("Open Sound check", "Button")), "no settings page")
            # The speech models' card ends the page: scrolled into view as a person would.
            subprocess.run(["xdotool", "mousemove", "600", "600", "click", "--repeat", "20", "--delay", "40", "5"],
                           check=True)
            # Only a measured model's row says "N× real time here" (the others, "not measured yet").
            self.assertTrue(eventually(lambda: studio.says("real time here")), studio.ask("texts Speed"))
            self.shot("edit-whisper-speed-dark-1512x982")
        finally:
            studio.close()

    def test_words_and_cuts_bring_the_cleanup_buttons(self):
        package = self.make("--words", "--cut", "1", "2", *self.voices)
        long_name = "Balcony recording of the whole conversation"
        self.name_voices(package, ["Host", long_name])
        studio = self.open(package)
        try:
            # A name too long for its header ends elided; the track's menu, opened from the name,
            # shows it whole.
            def read(cut):
                return any(line.startswith(f'drive text "{long_name}" at ') and line.endswith(" cut") == cut
                           for line in studio.ask("texts Balcony recording").split("\n"))
            self.assertTrue(eventually(lambda: read(cut=True)), studio.ask("texts Balcony recording"))
            self.assertFalse(read(cut=False), "the header alone shows the name, and elided")
            studio.click(long_name, "Button", exact=True)
            self.assertTrue(eventually(lambda: read(cut=False)), studio.ask("texts Balcony recording"))
            self.assertTrue(shown(studio, "Hear only " + long_name, role="MenuItem"))
            # The menu shows the name whole; the pointer's tip is not laid over it.
            time.sleep(1.0)
            whole_lines = [line for line in studio.ask("texts Balcony recording").split("\n")
                           if line.startswith(f'drive text "{long_name}" at ') and not line.endswith(" cut")]
            self.assertEqual(len(whole_lines), 1, whole_lines)
            # The header alone elides it, by design: its menu and tip show it whole.
            self.assertEqual(driven.nothing_laid_over(studio, elided=[long_name]), [])
            self.shot("edit-track-menu-dark-1512x982")
            studio.ask("key 53")  # Escape closes the menu
            self.assertTrue(eventually(lambda: not shown(studio, "Hear only " + long_name, role="MenuItem")))
            # The pointer still rests on the elided name: its tip shows it whole.
            self.assertTrue(eventually(lambda: read(cut=False)), studio.ask("texts Balcony recording"))
            self.assertTrue(eventually(lambda: shown(studio, "Show cuts") or shown(studio, "Hide cuts")),
                            "the transcript's words were read")
            if shown(studio, "Hide cuts"):
                studio.ask("press Hide cuts")
                self.assertTrue(eventually(lambda: shown(studio, "Show cuts")))
            self.assertTrue(shown(studio, "Remove what's marked"))
            self.shot("edit-cuts-dark-1512x982")
            self.assertEqual(studio.ask("press Remove what's marked"), "drive pressed Remove what's marked")
            self.assertTrue(eventually(lambda: self.undo(studio) == "removeMarked"), studio.status())
            self.assertTrue(eventually(lambda: studio.ask("controls Undo the").startswith('drive control Button "Undo the')))
            self.assertFalse(shown(studio, "Remove what's marked"))
            self.assertEqual(studio.ask("press Show cuts"), "drive pressed Show cuts")
            self.assertTrue(eventually(lambda: shown(studio, "Hide cuts")))
            self.shot("edit-marked-removed-dark-1512x982")
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: shown(studio, "Remove what's marked")), "one step undone")
        finally:
            studio.close()

    def test_screenshots(self):
        empty = self.make()
        cuts = self.make("--words", "--cut", "1", "2", *self.voices)
        tracks = ["Balcony Gardens", "Second take"]
        self.name_voices(cuts, tracks)
        for appearance, size in SIZES:
            for name, package in [("empty", empty), ("cuts", cuts)]:
                studio = self.open(package, appearance, size)
                try:
                    # The Producer's field and the tracks' names read whole, at either size.
                    self.assertTrue(eventually(lambda: whole(studio, PROMPT)), studio.ask("texts Ask the Producer"))
                    for track in tracks if package == cuts else []:
                        self.assertTrue(eventually(lambda: whole(studio, track)), studio.ask("texts " + track))
                    self.shot(f"edit-{name}-{appearance}-{size}")
                    # Nothing of the stage or the Producer panel beside it lies over another.
                    self.assertEqual(driven.nothing_laid_over(studio), [], f"{name} {appearance} {size}")
                    if size == "1180x700":
                        self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [],
                                         f"{name} {appearance} {size} beside the Producer")
                finally:
                    studio.close()


# The cases that hear the voices take most of the time: CTest runs them as a part of their own
# ("hearing"), beside the others ("rest"), so that neither part takes the whole on a busy machine.
HEARING = {"test_voices_without_words_are_transcribed_here", "test_voices_are_heard_with_a_whisper_model"}


if __name__ == "__main__":
    part = sys.argv[5] if len(sys.argv) > 5 else "all"
    names = unittest.TestLoader().getTestCaseNames(EditScreen)
    chosen = [n for n in names if part == "all" or (n in HEARING) == (part == "hearing")]
    result = unittest.TextTestRunner(verbosity=2).run(unittest.TestSuite(EditScreen(n) for n in chosen))
    sys.exit(0 if result.wasSuccessful() else 1)
