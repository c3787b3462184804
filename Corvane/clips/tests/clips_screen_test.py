#!/usr/bin/env python3
"""The clips stage of episodes made here, used on this computer without an account and driven from
outside as a person would: the bar's counts and button through picks and unpicks (each one undo
step, the Edit menu's Undo taking it back), the trim a word at a time, the sizes and captions, the
note under "Behind the words"; the empty states and "Open Edit"; a real render of two clips, one
of which cannot be saved, with its strip, summary and "Show in Files"; the Producer ranking the
moments through a fake agent. Screenshots light and dark at 1512x982 and 1180x700 in
$CORVANE_ARTIFACTS.

  under-xvfb.sh with-pipewire.sh python3 clips_screen_test.py CORVANE MAKE_EPISODE OSTREL STUDIO_AGENT MCP
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO, MAKE_EPISODE, OSTREL, AGENT, MCP = sys.argv[1:6]
ARTIFACTS = os.environ.get("CORVANE_ARTIFACTS") or tempfile.mkdtemp()
os.makedirs(ARTIFACTS, exist_ok=True)
LOOKS = (("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700"))
RANKING = ("Find this episode's best moments for short clips: read the transcript, then call propose_clips once "
           "with six to ten moments of 15 to 60 seconds that each stand alone (a strong first line, a clear "
           "ending, no context needed), titled in the language the episode is spoken in and scored. Then tell the "
           "person in one or two sentences what you ranked and why the first is first.")


class ClipsScreen(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.home, self.library = driven.studio_home(os.path.join(self.folder, "home"))
        self.env = driven.private_xdg(os.environ, self.folder)
        self.settings("")
        self.voice = os.path.join(self.folder, "voice.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", self.voice, "synth", "24", "sine", "220",
                        "vol", "0.3"], check=True)

    def settings(self, general):
        driven.use_locally(self.home, general)

    def make(self, *options):
        self.package = subprocess.check_output([MAKE_EPISODE, self.library, "Night talk", self.voice, *options],
                                               text=True).strip()
        return self.package

    def open(self, appearance, size):
        self.look = f"{size}-{appearance}"
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "clips",
                                     "--appearance", appearance, env=self.env, errors="clips-studio-errors.txt")
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status(), tries=200), "the episode never opened")
        self.assertTrue(eventually(lambda: studio.shown("Best moments", "Button"), tries=200),
                        studio.ask("controls"))
        # At the smaller width the Producer lies over the page's trailing side.
        if studio.shown("Hide Producer", "Button"):
            studio.click("Hide Producer", "Button")
        return studio

    def shot(self, name):
        time.sleep(1.2)  # entrances and pops settle
        width, height = self.look.split("-")[0].split("x")
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                        os.path.join(ARTIFACTS, f"clips-{name}-{self.look}.png")], check=False)

    def words(self, name):
        """The words tesseract reads in a screenshot of the window, on one line; the screenshot is
        kept as `name`."""
        path = os.path.join(self.folder, name + ".png")
        width, height = self.look.split("-")[0].split("x")
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage", path], check=True)
        return self.ocr(path)

    def ocr(self, path):
        larger = path[:-4] + "-ocr.png"
        # Grey and enlarged, then dark text on light as tesseract reads best: light pages sharpened
        # to black on white, dark ones turned over.
        sharpen = ["-normalize", "-threshold", "60%"] if self.look.endswith("light") else ["-negate"]
        subprocess.run(["convert", path, "-colorspace", "Gray", "-resize", "200%", *sharpen, larger], check=True)
        read = subprocess.run(["tesseract", larger, "-", "--psm", "11"], capture_output=True, text=True)
        return " ".join(read.stdout.split())

    def reads(self, *texts, keep=None):
        """Whether the window showed each of the texts, read by OCR, tried for up to half a minute (a
        text read once counts); the screenshot of the last reading is kept as `keep`."""
        self.last = ""
        unread = set(texts)

        def read():
            self.last = self.words("ocr")
            seen = driven.ocr_fold(self.last)
            unread.difference_update({text for text in unread if driven.ocr_fold(text) in seen})
            return not unread
        found = eventually(read, tries=30, pause=0.5)
        if found and keep:
            shutil.copy(os.path.join(self.folder, "ocr.png"), os.path.join(ARTIFACTS, f"clips-{keep}-{self.look}.png"))
        return found

    def moments(self):
        with open(os.path.join(self.package, "episode.json")) as document:
            return json.load(document).get("moments", [])

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def press(self, studio, name):
        # A button can stay dimmed a while after it shows (the episode's clips still being read on
        # a busy machine): a refused press is asked again until it is taken.
        pressed = "drive pressed " + name
        self.assertTrue(eventually(lambda: studio.ask("press " + name) == pressed, tries=100, pause=0.1),
                        studio.ask("controls"))

    def fake_agent(self, pause=0):
        """The Producer on Claude Code, the fake agent standing in for it (`pause` seconds before
        it offers moments); the path of the file its prompts are written to."""
        self.settings("producer.brain=claudeCode\n")
        bin = os.path.join(self.folder, "bin")
        os.makedirs(bin)
        shutil.copy(AGENT, os.path.join(bin, "claude"))
        os.chmod(os.path.join(bin, "claude"), 0o755)
        shutil.copy(MCP, os.path.join(bin, "mcp.py"))
        prompts = os.path.join(self.folder, "prompts.jsonl")
        self.env.update({"OSTREL_BIN": OSTREL, "OSTREL_CLI_PATH": bin, "FAKE_PROMPTS": prompts,
                         "FAKE_PAUSE": str(pause)})
        return prompts

    def sent(self, prompts):
        """The prompts the fake agent was given, each whole line of its file."""
        if not os.path.exists(prompts):
            return []
        with open(prompts) as lines:
            return [json.loads(line) for line in lines.read().split("\n")[:-1]]

    def names(self, studio):
        return [line.split('"')[1] for line in studio.ask("controls").split("\n") if '"' in line]

    def test_picking_trimming_and_the_settings(self):
        self.make("--words", "--moments", "4")
        studio = self.open("dark", "1512x982")
        try:
            # Four clips, none picked, the second made from a sentence; the render button dimmed. The
            # cards come once the words are read, which a busy machine takes a while over.
            wanted = {"Render 0 clips", "Radio from parts", "The night news", "Moving waveform", "Full line"}
            self.assertTrue(eventually(lambda: wanted <= set(self.names(studio)), tries=200), self.names(studio))
            # The counts, the headings and the note, read off the screen.
            self.assertTrue(self.reads("of 4 picked", "from a sentence you picked", "BEHIND THE WORDS",
                                       "This recording has"), self.last)
            step = self.undo(studio)
            self.press(studio, "Render 0 clips")
            self.assertEqual(self.undo(studio), step, "a dimmed render changed something")
            # The start of the first clip is the episode's first word: it cannot move earlier.
            self.press(studio, "Start one word earlier")
            self.assertEqual(self.undo(studio), step)

            # A click on the selected card picks it, one undo step; the bar follows.
            self.click_card(studio, "Radio from parts")
            self.assertTrue(eventually(lambda: studio.shown("Render 1 clip", "Button")), self.names(studio))
            self.assertTrue(eventually(lambda: self.undo(studio) == "clip"), studio.status())
            self.assertTrue(eventually(lambda: self.moments()[0]["picked"]), self.moments()[0])
            studio.ask("key 6 cmd")  # the Edit menu's Undo
            self.assertTrue(eventually(lambda: not self.moments()[0]["picked"]), self.moments()[0])
            self.assertTrue(eventually(lambda: studio.shown("Render 0 clips", "Button")))
            self.click_card(studio, "Radio from parts")
            self.assertTrue(eventually(lambda: self.moments()[0]["picked"]))

            # Another card is only selected; a second click picks it and a third unpicks it.
            self.click_card(studio, "Everyone listened")
            self.assertFalse(self.moments()[2]["picked"])
            self.click_card(studio, "Everyone listened")
            self.assertTrue(eventually(lambda: self.moments()[2]["picked"]))
            self.assertTrue(eventually(lambda: studio.shown("Render 2 clips", "Button")))
            self.click_card(studio, "Everyone listened")
            self.assertTrue(eventually(lambda: not self.moments()[2]["picked"]))
            self.click_card(studio, "Radio from parts")  # selected again: the trim acts on it

            # A word at a time: the start moves to the next word, and back.
            start = self.moments()[0]["start"]
            self.press(studio, "Start one word later")
            self.assertTrue(eventually(lambda: self.moments()[0]["start"] > start), self.moments()[0])
            self.assertEqual(self.moments()[0]["start"] - start, 24000, "one word is half a second")
            self.press(studio, "Start one word earlier")
            self.assertTrue(eventually(lambda: self.moments()[0]["start"] == start), self.moments()[0])
            end = self.moments()[0]["end"]
            self.press(studio, "End one word later")
            self.assertTrue(eventually(lambda: self.moments()[0]["end"] > end), self.moments()[0])

            # Sizes toggle in order, the last one kept; captions and what stands behind the words.
            self.press(studio, "16:9")
            self.assertTrue(eventually(lambda: self.moments()[0]["sizes"] == ["vertical", "wide"]), self.moments()[0])
            self.press(studio, "9:16")
            self.assertTrue(eventually(lambda: self.moments()[0]["sizes"] == ["wide"]), self.moments()[0])
            self.press(studio, "16:9")
            time.sleep(0.5)
            self.assertEqual(self.moments()[0]["sizes"], ["wide"])
            self.press(studio, "9:16")
            self.press(studio, "Full line")
            self.assertTrue(eventually(lambda: self.moments()[0]["captions"] == "line"), self.moments()[0])
            self.press(studio, "Moving waveform")
            self.assertTrue(eventually(lambda: self.moments()[0]["behind"] == "waveform"), self.moments()[0])
            self.assertNotIn("My recording's video", self.names(studio))

            # The play tile previews the clip through the episode's player; a second press stops it.
            self.press(studio, "Play the selected clip")
            self.assertTrue(eventually(lambda: " playing=yes" in studio.status()), studio.status())
            self.press(studio, "Play the selected clip")
            self.assertTrue(eventually(lambda: " playing=no" in studio.status()), studio.status())
            self.shot("row")
        finally:
            studio.close()

    def click_card(self, studio, title):
        line = studio.control(title, "Button", exact=True)
        self.assertTrue(line, studio.ask("controls"))
        x, y = centre(line)
        studio.ask(f"drag {x} {y} {x} {y}")

    def brand_font(self, font):
        """The show's brand kit set in the font, as the brand kit page keeps it."""
        path = os.path.join(self.library, "Shows.json")
        with open(path) as file:
            shows = json.load(file)
        shows["shows"][0]["brand"] = {"palette": "midnight", "font": font, "names": []}
        with open(path, "w") as file:
            json.dump(shows, file)

    def card_picture(self, studio):
        """The first card's preview inside its border, grey, as bytes (the card is one button named
        by its title, its caption under the picture)."""
        line = studio.control(self.moments()[0]["title"], "Button")
        self.assertIsNotNone(line, self.names(studio))
        x, y = centre(line)
        time.sleep(1.2)  # entrances and pops settle
        grab = subprocess.run(["import", "-window", "root", "-crop", f"150x270+{x - 75}+{y - 160}", "+repage",
                               "-colorspace", "Gray", "-depth", "8", "gray:-"], capture_output=True, check=True)
        return grab.stdout

    def test_the_row_in_every_look(self):
        self.make("--words", "--moments", "6", "--picked", "2")
        pictures = {}
        for appearance, size in LOOKS[1:]:
            # The last look's show is set in Anton: its cards' words follow the brand kit's family.
            if (appearance, size) == LOOKS[-1]:
                self.brand_font("Anton")
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.shown("Render 2 clips", "Button")), self.names(studio))
                # Nothing of the bar lies over its button, at the smallest size with the Producer
                # shown too.
                shown = size == "1180x700" and studio.shown("Show Producer", "Button")
                if shown:
                    studio.click("Show Producer", "Button")
                    self.assertTrue(eventually(lambda: studio.shown("Hide Producer", "Button")))
                time.sleep(1.0)
                button = driven.frames(studio, "Render 2 clips")
                self.assertTrue(button, studio.whole("frames Render"))
                for role, name, box in driven.frames(studio, "picked"):
                    self.assertFalse(driven.overlap(box, button[0][2]), f"{name} {box} lies over {button[0]}")
                if shown:
                    self.shot("row-producer")
                    # Nor does anything else of the stage or the panel lie over another part.
                    self.assertEqual(driven.nothing_laid_over(studio), [], appearance)
                    studio.click("Hide Producer", "Button")
                    self.assertTrue(eventually(lambda: studio.shown("Show Producer", "Button")))
                self.shot("row")
                if appearance == "light":
                    pictures[size] = self.card_picture(studio)
            finally:
                studio.close()
        # A card's picture is drawn on the palette alone, whatever the window's look and size: only
        # the family of its words sets the two apart.
        inter, anton = pictures[LOOKS[1][1]], pictures[LOOKS[-1][1]]
        self.assertEqual(len(inter), len(anton))
        apart = sum(1 for a, b in zip(inter, anton) if abs(a - b) > 60)
        self.assertGreater(apart, 300, f"the cards' words are not in the brand's family ({apart} pixels apart)")

    def test_the_empty_states(self):
        for appearance, size in LOOKS:
            self.setUp()
            # Without a transcript: only "Open Edit", which leads to the edit stage.
            self.make()
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.shown("Open Edit", "Button")), self.names(studio))
                self.assertTrue(self.reads("No clips yet", "Transcribe the episode on Edit first"), self.last)
                self.assertNotIn("picked", self.last, "the bar shows no counts without clips")
                self.assertFalse(studio.shown("Find the best moments", "Button"))
                self.assertFalse(studio.shown("Render", "Button"))
                self.shot("empty-no-transcript")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
                if size == "1180x700":
                    self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [],
                                     f"{appearance} {size} beside the Producer")
                self.press(studio, "Scene video")
                self.assertTrue(self.reads("No script yet"), self.last)
                if (appearance, size) == LOOKS[0]:
                    self.shot("scene-empty")
                if (appearance, size) == LOOKS[1]:
                    # The scene's own "Open Edit" leads to the edit stage as well.
                    self.press(studio, "Open Edit")
                    self.assertTrue(eventually(lambda: studio.ask("where").startswith("drive where episode edit")),
                                    studio.ask("where"))
                else:
                    self.press(studio, "Best moments")
                    self.assertTrue(self.reads("No clips yet"), self.last)
                if (appearance, size) == LOOKS[0]:
                    self.press(studio, "Open Edit")
                    self.assertTrue(eventually(lambda: studio.ask("where").startswith("drive where episode edit")),
                                    studio.ask("where"))
            finally:
                studio.close()
            # Words but no moments, and no brain ready: "Find the best moments" is dimmed.
            self.make("--words")
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.shown("Find the best moments", "Button")), self.names(studio))
                self.assertTrue(self.reads("No clips yet", "ask the Producer"), self.last)
                step = self.undo(studio)
                self.press(studio, "Find the best moments")
                time.sleep(0.5)
                self.assertNotIn("ranking the moments", self.words("ocr"))
                self.assertEqual(self.undo(studio), step)
                self.shot("empty-nothing")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
            finally:
                studio.close()

    def test_rendering_two_clips_one_of_which_cannot_be_saved(self):
        # Two looks, the large dark and the small light: each render takes minutes on a small machine.
        for appearance, size in (LOOKS[0], LOOKS[3]):
            self.setUp()  # a home of its own: the episode is number 1 there
            self.make("--words", "--moments", "3", "--picked", "2")
            # Where the second clip's video goes stands a folder that holds a file: it cannot be
            # replaced, so that clip fails and the other is saved.
            folder = os.path.join(self.home, "Movies", "Corvane", "Night Shift", "Episode 1")
            shutil.rmtree(folder, ignore_errors=True)
            blocked = os.path.join(folder, "2 The night news (9x16).mp4")
            os.makedirs(blocked)
            open(os.path.join(blocked, "keep"), "w").close()
            studio = self.open(appearance, size)
            try:
                self.press(studio, "Render 2 clips")
                # Pictures taken while it works, read afterwards: the strip counts the videos.
                frames = []
                deadline = time.monotonic() + 600
                while not studio.shown("Show in Files", "Button") and time.monotonic() < deadline:
                    frames.append(os.path.join(self.folder, f"frame-{len(frames)}.png"))
                    width, height = size.split("x")
                    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                                    frames[-1]], check=True)
                self.assertTrue(studio.shown("Show in Files", "Button"), self.names(studio))
                strip = next((f for f in frames[:8] if "Rendering video" in self.ocr(f)), None)
                self.assertTrue(strip, [self.ocr(f) for f in frames[:2]])
                shutil.copy(strip, os.path.join(ARTIFACTS, f"clips-rendering-{self.look}.png"))
                names = self.names(studio)
                self.assertTrue(self.reads("clip saved in Movies", "Night Shift", "Episode 1: 1 file,",
                                           "The night news", "couldn't be rendered"), self.last)
                # A failure keeps the render button in place of "Plan the release".
                self.assertIn("Render 2 clips", names)
                self.assertNotIn("Plan the release", names)
                saved = os.path.join(folder, "1 Radio from parts (9x16).mp4")
                self.assertTrue(os.path.isfile(saved))
                probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                                        "-of", "json", saved], capture_output=True, text=True, check=True)
                streams = json.loads(probe.stdout)["streams"]
                self.assertIn({"codec_name": "h264", "width": 1080, "height": 1920}, streams)
                # The failed clip left nothing of its own.
                self.assertEqual(sorted(os.listdir(folder)), ["1 Radio from parts (9x16).mp4",
                                                               "2 The night news (9x16).mp4"])
                self.assertEqual(os.listdir(blocked), ["keep"])
                self.shot("saved-failure")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
                studio.send("press Show in Files")
                answers = [studio.next() for _ in range(2)]
                self.assertIn("drive shown in the file manager 1", answers)
                self.assertTrue(eventually(lambda: studio.shown("Opened in Files", "Button")), self.names(studio))
            finally:
                studio.close()

    def test_the_producer_ranks_the_moments(self):
        self.make("--words")
        # The fake agent takes its time, so the strip is seen while the turn runs.
        prompts = self.fake_agent(pause=15)
        studio = self.open("dark", "1512x982")
        try:
            # Once the brain is found ready the stage asks; the strip shows while the turn runs.
            self.assertTrue(eventually(lambda: self.sent(prompts), tries=1200, pause=0.1))
            self.assertTrue(self.reads("ranking the moments", keep="ranking"), self.last)
            # Shown with words and no scored moment, the stage asks the Producer on its own; its
            # propose_clips lands as one undo step and the cards come.
            self.assertTrue(eventually(lambda: len(self.moments()) == 3, tries=600), self.moments())
            self.assertTrue(eventually(lambda: self.undo(studio) == "clips"), studio.status())
            # The offered moments come picked.
            self.assertTrue(eventually(lambda: studio.shown("Render 3 clips", "Button")), self.names(studio))
            self.assertTrue(eventually(lambda: "ranking the moments" not in self.words("ocr"), tries=60, pause=0.5))
            self.assertEqual([m["title"] for m in self.moments()], ["The night news", "Radio from parts",
                                                                    "Everyone listened"])
            sent = self.sent(prompts)
            self.assertEqual(len(sent), 1, sent)
            self.assertIn(RANKING, sent[0])
            self.shot("ranked")
            studio.ask("key 6 cmd")
            self.assertTrue(eventually(lambda: self.moments() == []), self.moments())
            self.assertTrue(eventually(lambda: studio.shown("Find the best moments", "Button")), self.names(studio))
        finally:
            studio.close()

    def test_the_scene_bar_asks_again_makes_the_video_and_plans_the_release(self):
        # A written, recorded scene script; moments ranked already, so the stage asks nothing itself.
        reading = os.path.join(self.folder, "reading.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", reading, "synth", "3", "sine", "260",
                        "vol", "0.3"], check=True)
        self.make("--words", "--moments", "2", "--scene", reading)
        prompts = self.fake_agent()
        studio = self.open("dark", "1512x982")
        try:
            self.press(studio, "Scene video")
            self.assertTrue(eventually(lambda: studio.shown("Another angle", "Button"), tries=200), self.names(studio))
            # "Another angle" asks the Producer for a new script as a turn of its own; dimmed (the
            # press refused) until the brain is found ready.
            self.assertTrue(eventually(lambda: studio.ask("press Another angle") == "drive pressed Another angle",
                                       tries=200, pause=0.1), self.names(studio))
            self.assertTrue(eventually(lambda: len(self.sent(prompts)) == 1, tries=600), self.sent(prompts))
            self.assertIn("Take another angle than the script there is", self.sent(prompts)[0])
            # "Make the video" renders the recorded reading; then "Plan the release" leads to Publish.
            self.assertTrue(eventually(lambda: studio.shown("Make the video", "Button"), tries=400), self.names(studio))
            self.press(studio, "Make the video")
            self.assertTrue(eventually(lambda: studio.shown("Plan the release", "Button"), tries=3000, pause=0.1),
                            self.names(studio))
            self.press(studio, "Plan the release")
            self.assertTrue(eventually(lambda: studio.ask("where").startswith("drive where episode publish")),
                            studio.ask("where"))
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[6:]])
