#!/usr/bin/env python3
"""The studio as built on libraries made here, driven from outside: the home page's greeting at
hours either side of its bounds (faketime), the status line, the latest cards and the stages they
open, what happened while the user was away with the sizes, the numbers, "Record" pressed twice
(one package, the record stage), "New episode", the archive from the sidebar with its count, the
search in what was said and its rows opening the edit stage, "Back to the studio", the posts going
out while signed in (scripted test backend), the first day of an empty library, and the welcome's
sentence when the Corvane folder in Music is a file (no show can be set up there). Screenshots
light and dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 home_screen_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import datetime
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
from test_backend import answer, signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
ARTIFACTS = driven.artifacts()
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
NOW = int(time.time())
DAY = 86400
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
SHOWS = '{"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": []}]}'


def at_hour(hour, minute, second):
    """A faketime start today (UTC) at that time of day; the clock runs on from there."""
    today = datetime.datetime.now(datetime.timezone.utc).date()
    return "@%s %02d:%02d:%02d" % (today.isoformat(), hour, minute, second)


class Studio(driven.Studio):
    """A driven studio that does not outlive a start that failed."""

    def __init__(self, command, env, errors):
        try:
            super().__init__(command, env=env, errors=errors)
        except BaseException:
            if getattr(self, "process", None):
                self.process.kill()
                self.process.wait()
            raise


def write(path, size, when):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(b"x" * size)
    os.utime(path, (when, when))


class Home(unittest.TestCase):
    def library(self, episodes=True):
        """A home folder used on this computer, with the show Night Shift and, when asked, five
        episodes: 1 out with its host folder, 2 in edit (66 minutes, transcribed), 3 in clips with
        a clip in two sizes and the scene video, 4 being packaged (transcribed), 5 going out in
        three days."""
        self.home = driven.scratch()
        self.root = os.path.join(self.home, "Music", "Corvane")
        os.makedirs(self.root)
        with open(os.path.join(self.root, "Shows.json"), "w") as shows:
            shows.write(SHOWS)
        driven.use_locally(self.home)
        self.env = driven.private_xdg(dict(os.environ, FAKETIME_DONT_FAKE_MONOTONIC="1"), self.home)
        self.packages = []
        if not episodes:
            return
        spoken = {2: "so we made radio at home in a cupboard full of coats",
                  4: "making radio at home is the best thing we did"}
        rows = [("Pilot", "publishing", 0, NOW - 20 * DAY), ("Kitchen radio", "editing", 66 * 60, None),
                ("Night owls", "clips", 30, None), ("Cold open", "packaging", 30, None),
                ("Going live", "publishing", 0, NOW + 3 * DAY)]
        for number, (title, stage, seconds, release) in enumerate(rows, 1):
            words = spoken.get(number, "").split()
            package = subprocess.check_output(
                [MAKE_EPISODE, self.root, title, str(NOW - (40 - number) * DAY), stage, str(seconds),
                 str(release) if release else "-"] + words, text=True).strip()
            self.packages.append(package)
            os.utime(os.path.join(package, "episode.json"), (NOW - 60, NOW - 60))
            for name in os.listdir(os.path.join(package, "transcripts")) if words else []:
                os.utime(os.path.join(package, "transcripts", name), (NOW - 3 * 3600, NOW - 3 * 3600))
        movies = os.path.join(self.home, "Movies", "Corvane", "Night Shift", "Episode 3")
        write(os.path.join(movies, "Best bit (9x16).mp4"), 1_200_000, NOW - 2 * 3600)
        write(os.path.join(movies, "Best bit (1x1).mp4"), 800_000, NOW - 2 * 3600)
        write(os.path.join(movies, "Scene video (9x16).mp4"), 500_000, NOW - 1 * 3600)
        write(os.path.join(self.root, "Exports", "Night Shift", "Episode 1", "episode.mp3"), 2_400_000, NOW - 1800)

    def start(self, appearance, size, hour=None, env=None):
        command = [STUDIO, "--drive", "--window", size, "--home", self.home, "--appearance", appearance]
        env = dict(env or self.env)
        if hour:
            # libfaketime in the studio's own process (the faketime wrapper would stand between the
            # test and the studio, and a kill would leave the studio running).
            env.update(LD_PRELOAD=LIBFAKETIME, FAKETIME=at_hour(*hour), FAKETIME_DONT_FAKE_MONOTONIC="1")
        # A studio just closed may still hold its claim on the library for a moment: a start that
        # finds it goes at once, and is tried again.
        for attempt in range(3):
            try:
                return Studio(command, env=env,
                              errors=open(os.path.join(ARTIFACTS, "studio-errors.txt"), "a"))
            except (AssertionError, Exception):
                if attempt == 2:
                    raise
                time.sleep(2)

    def shot(self, name):
        """The window's part of the screen (the window stands at its top left)."""
        time.sleep(0.8)
        size = name.rsplit("-", 1)[1]
        subprocess.run(["import", "-window", "root", "-crop", size + "+0+0", "+repage",
                        os.path.join(ARTIFACTS, name + ".png")], check=False)

    def shown(self, studio, name, tries=100):
        return eventually(lambda: studio.shown(name), tries=tries)

    def click(self, studio, name, **how):
        """Clicks the control once it shows (the page reads its facts after it shows)."""
        self.assertTrue(eventually(lambda: studio.shown(name, **how), tries=200), name + "\n" + studio.ask("controls"))
        studio.click(name, **how)

    def header(self, studio, wanted="", tries=300):
        """The greeting and the status line, as the header reads (once it holds `wanted`: the facts
        are read after the page shows)."""
        line = eventually(lambda: (lambda found: found if found and wanted in found else None)(studio.control("Good ")),
                          tries=tries)
        self.assertTrue(line, studio.ask("controls"))
        return re.search(r'"(.*)" at ', line).group(1)

    def reads(self, studio, appearance, size, *texts, scale=200):
        """Whether the window, read by OCR, has shown each of the texts, tried for up to half a minute."""
        reader = driven.ScreenReader(os.path.join(self.home, "read.png"), appearance)
        found = reader.reads(*texts, scale=scale)
        self.last = reader.last
        return found

    def where(self, studio):
        return studio.ask("where")

    def test_an_episode_left_half_heard_is_not_called_transcribed(self):
        # A quit cut episode 4's hearing short: its words so far are there, and the mark of the
        # hearing to go on with.
        self.library()
        with open(os.path.join(self.packages[3], "transcripts", ".here"), "w") as mark:
            mark.write("here\n")
        studio = self.start("light", "1512x982")
        try:
            self.header(studio)
            line = "Made episode 1's folder for your host"
            self.assertTrue(self.shown(studio, line), studio.ask("controls"))
            self.assertFalse(studio.shown("Transcribed episode 4"), studio.ask("controls"))
        finally:
            studio.close()

    def test_the_busy_home_and_every_control(self):
        self.library()
        studio = self.start("dark", "1512x982", hour=(11, 59, 30))
        try:
            header = self.header(studio, "clip is ready")
            self.assertTrue(header.startswith("Good morning. Episode 5 goes out "), header)
            # The driver cuts long names; the clips sentence follows the stage's.
            self.assertIn("goes out", header)
            self.assertIn(". 1 clip is ready", header)
            # Five facts: the oldest (episode 2's transcript) is left out.
            self.assertFalse(studio.shown("Transcribed episode 2"))
            for line in ["Made episode 1's folder for your host, Ready to upload · 2.4 MB", "Transcribed episode 4, 0:30",
                         "Made 1 clip for episode 3, 2 MB, with captions burned in",
                         "Made episode 3's scene video, 38 s · vertical", "Open posting plan", "All 5 episodes"]:
                self.assertTrue(self.shown(studio, line, tries=60), line + "\n" + studio.ask("controls"))
            self.assertTrue(self.reads(studio, "dark", "1512x982", "While you were away", "Going out this week",
                                       "Episodes out", "1 h 7 m", "3 episodes", "Clips ready", "from episode 3",
                                       scale=300),
                            self.last)
            self.shot("home-busy-dark-1512x982")
            # The status line opens its episode at the stage it reached.
            self.click(studio, "Good morning")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode publish ")))
            self.assertIn(os.path.basename(self.packages[4]), self.where(studio))
            self.home_again(studio)

            # A card opens its episode at the stage it reached; a fact at the stage it belongs to.
            self.click(studio, "Going live, Scheduled")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode publish ")))
            self.assertIn(os.path.basename(self.packages[4]), self.where(studio))
            self.home_again(studio)
            self.click(studio, "Transcribed episode 4")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode edit ")))
            self.assertIn(os.path.basename(self.packages[3]), self.where(studio))
            self.home_again(studio)
            self.click(studio, "Made episode 1's folder for your host")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode publish ")))
            self.assertIn(os.path.basename(self.packages[0]), self.where(studio))
            self.home_again(studio)
            self.click(studio, "Made episode 3's scene video")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode clips ")))
            self.home_again(studio)

            # "Record" twice quickly makes one episode and opens its record stage.
            before = len([n for n in os.listdir(self.root) if n.endswith(".corvane")])
            studio.send("press Record")
            studio.send("press Record")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode record "), tries=200))
            time.sleep(1)
            after = len([n for n in os.listdir(self.root) if n.endswith(".corvane")])
            self.assertEqual(after, before + 1)
            self.home_again(studio)
            self.assertEqual(studio.ask("press New episode"), "drive pressed New episode")
            self.assertTrue(eventually(lambda: self.where(studio) == "drive where newEpisode"))
        finally:
            studio.close()

    def home_again(self, studio):
        self.click(studio, "Studio", role="Button", exact=True)
        self.assertTrue(eventually(lambda: self.where(studio) == "drive where home"), self.where(studio))
        self.assertTrue(eventually(lambda: studio.control("Good "), tries=200), studio.ask("controls"))

    def open_archive(self, studio):
        self.click(studio, "All episodes", role="Button", exact=True)
        self.assertTrue(self.shown(studio, "Back to the studio"), studio.ask("controls"))

    def archive_count(self, studio):
        """The text shown between the archive's title and its way back to the studio, on their row
        (the sidebar's row of the same name stands to the left of the page), or None."""
        def centres(words):
            return [tuple(map(int, line.rsplit(" at ", 1)[1].split()[:2]))
                    for line in studio.ask("texts " + words).split("\n")
                    if line.startswith(f'drive text "{words}" at ') and not line.endswith(" at 0 0")]
        titles, backs = centres("All episodes"), centres("Back to the studio")
        if not titles or not backs:
            return None
        (tx, ty), (bx, _) = max(titles), backs[0]
        for line in studio.ask("texts").split("\n"):
            found = re.fullmatch(r'drive text "(.*)" at (\d+) (\d+)', line)
            if found and tx < int(found[2]) < bx and abs(int(found[3]) - ty) <= 12:
                return found[1]
        return None

    def search(self, studio, text):
        field = eventually(lambda: studio.control("Search episodes", "TextField"))
        self.assertTrue(field, studio.ask("controls"))
        x, y = driven.centre(field)
        studio.ask(f"drag {x} {y} {x} {y}")
        self.assertTrue(studio.ask("type " + text).startswith("drive typed"))

    def test_the_archive_and_its_search_in_what_was_said(self):
        self.library()
        studio = self.start("light", "1512x982", hour=(12, 0, 5))
        try:
            self.assertTrue(self.header(studio).startswith("Good afternoon. "))
            self.shot("home-busy-light-1512x982")
            # The sidebar's row opens the archive with the show's count.
            self.open_archive(studio)
            # The screen reads the title; the count's badge, a lone digit in a pill, is one OCR
            # misreads (tesseract 5.5 reads this "5" as "ul"), so the window's texts give it.
            self.assertTrue(self.reads(studio, "light", "1512x982", "All episodes"), self.last)
            self.assertEqual(eventually(lambda: self.archive_count(studio)), "5", studio.ask("texts"))
            # Two letters filter the titles but say nothing of what was said.
            self.search(studio, "co")
            self.assertTrue(self.shown(studio, "Cold open"))
            time.sleep(0.5)
            self.assertFalse(studio.shown("\u201c"))
            for _ in range(2):
                studio.ask("key 51")
            self.search(studio, "radio at home")
            self.assertTrue(self.shown(studio, "2 · Kitchen radio · 0:03", tries=200), studio.ask("controls"))
            self.assertTrue(self.shown(studio, "4 · Cold open · 0:01"))
            self.shot("home-archive-light-1512x982")
            # A hit opens its episode's edit stage at the hit.
            self.click(studio, "4 · Cold open · 0:01")
            self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode edit ")))
            self.assertIn(os.path.basename(self.packages[3]), self.where(studio))
            self.home_again(studio)
            # "Back to the studio" leaves the archive with its search cleared.
            self.open_archive(studio)
            self.search(studio, "coats")
            self.assertTrue(self.shown(studio, "2 · Kitchen radio · 0:11", tries=200), studio.ask("controls"))
            self.assertEqual(studio.ask("press Back to the studio"), "drive pressed Back to the studio")
            self.assertTrue(self.shown(studio, "Open posting plan"))
            self.click(studio, "All 5 episodes")
            self.assertTrue(self.shown(studio, "Back to the studio"))
            self.assertTrue(self.shown(studio, "Pilot"))
            self.shot("home-archive-rows-light-1512x982")
            self.assertFalse(studio.shown("\u201c"))
            self.assertFalse(studio.shown("coats"))
        finally:
            studio.close()

    def test_the_greeting_and_screenshots_at_the_small_size(self):
        self.library()
        for appearance, hour, greeting in [("dark", (17, 59, 30), "Good afternoon"), ("light", (18, 0, 5), "Good evening"),
                                           ("dark", (4, 59, 30), "Good evening"), ("light", (5, 0, 5), "Good morning")]:
            studio = self.start(appearance, "1180x700", hour=hour)
            try:
                self.assertTrue(self.header(studio).startswith(greeting + ". "), greeting)
                if hour[0] in (17, 18):
                    # The board lays out left of the Producer panel lying over the page.
                    self.assertTrue(self.reads(studio, appearance, "1180x700", "Record"), self.last)
                    self.shot(f"home-busy-{appearance}-1180x700")
                    # Nothing of the board, the sidebar or the panel lies over another.
                    self.assertEqual(driven.nothing_laid_over(studio), [], appearance)
                    self.open_archive(studio)
                    self.search(studio, "radio at home")
                    self.assertTrue(self.shown(studio, "4 · Cold open · 0:01", tries=200))
                    self.assertEqual(driven.nothing_laid_over(studio), [], appearance)
                    self.shot(f"home-archive-{appearance}-1180x700")
            finally:
                studio.close()
        studio = self.start("dark", "1512x982")
        try:
            self.open_archive(studio)
            self.search(studio, "radio at home")
            self.assertTrue(self.shown(studio, "4 · Cold open · 0:01", tries=300))
            self.shot("home-archive-dark-1512x982")
        finally:
            studio.close()

    def test_posts_going_out_when_signed_in(self):
        self.library()
        backend = SIGNED_IN["backend"]
        soon = datetime.datetime.fromtimestamp(NOW + DAY, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")

        def post(id, platform, state="scheduled", audience=None):
            row = {"id": id, "title": "Clip " + id, "caption": "", "platform": platform, "palette": "forest",
                   "scheduledAt": soon, "state": state, "dayLabel": "Day 1", "episodeId": "e_1"}
            if audience:
                row["tiktokAudience"] = audience
            return row
        backend.answer(answer(200, [post("a", "tiktok"), post("b", "youtube", "cancelled"),
                                    post("c", "tiktok", audience="friends"), post("d", "vine")], "/social/posts", "GET"))
        env = dict(SIGNED_IN["env"])
        studio = Studio([STUDIO, "--drive", "--home", self.home, "--window", "1512x982", "--appearance", "dark"],
                               env=env, errors=open(os.path.join(ARTIFACTS, "studio-errors.txt"), "a"))
        try:
            self.assertTrue(self.shown(studio, "All 5 episodes", tries=300), studio.ask("controls"))
            # Which platform each row names is the model's test: OCR misreads the small caption.
            self.assertTrue(self.reads(studio, "dark", "1512x982", "Clip a", "Needs your OK", "Queued", "Clip d"),
                            self.last)
            self.assertNotIn("Clip b", self.last)
            self.assertNotIn("Open posting plan", studio.ask("controls"))
            self.shot("home-posts-dark-1512x982")
        finally:
            studio.close()

    def test_the_first_day(self):
        self.library(episodes=False)
        for appearance, size in [("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]:
            studio = self.start(appearance, size)
            try:
                self.assertTrue(self.shown(studio, "Start your first episode", tries=300), studio.ask("controls"))
                self.shot(f"home-first-day-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
                if size == "1180x700" and appearance == "light":
                    self.assertEqual(studio.ask("press Start your first episode"), "drive pressed Start your first episode")
                    self.assertTrue(eventually(lambda: self.where(studio) == "drive where newEpisode"))
            finally:
                studio.close()

    def test_the_first_show_made_here_leads_to_the_first_day(self):
        # No show yet: the welcome's show card, then the sound check skipped. The library was read
        # before home was first shown, and home still shows what it holds.
        self.library(episodes=False)
        os.remove(os.path.join(self.root, "Shows.json"))
        studio = self.start("dark", "1512x982")
        try:
            field = eventually(lambda: studio.control("Show name", role="TextField"), tries=200)
            self.assertTrue(field, studio.ask("controls"))
            x, y = driven.centre(field)
            studio.ask(f"drag {x} {y} {x} {y}")
            studio.ask("type Night Shift")
            # The card's choices come in after its field, on a loaded machine a moment later.
            self.assertTrue(eventually(lambda: studio.shown("Just me", "RadioButton"), tries=200), studio.ask("controls"))
            studio.click("Just me", role="RadioButton")
            studio.click("Continue", role="Button", exact=True)
            self.click(studio, "Skip for now", role="Button")
            self.assertTrue(self.shown(studio, "Start your first episode", tries=300), studio.ask("controls"))
        finally:
            studio.close()

    def test_the_welcome_says_so_when_the_corvane_folder_in_music_is_a_file(self):
        # The shows live in the folder too, so no show can be kept there: the welcome says the
        # folder can't be opened, offers another, and offers no show to set up.
        self.library(episodes=False)
        shutil.rmtree(self.root)
        with open(self.root, "w") as file:
            file.write("a file where the folder goes")
        for appearance, size in [("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")]:
            studio = self.start(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.shown("Choose another folder…", role="Button"), tries=200),
                                studio.ask("controls"))
                self.assertFalse(studio.shown("Show name", role="TextField"))
                name = f"home-problem-{appearance}-{size}"
                self.assertTrue(eventually(lambda: self.shot_reads(name, appearance, "The Corvane folder in Music"),
                                           tries=20, pause=1), self.last)
                self.assertNotIn("who's on your show", self.last.lower())
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
            finally:
                studio.close()

    def shot_reads(self, name, appearance, text):
        """Whether the window's screenshot, read by OCR, holds the text (the page's middle, which a
        read of the whole screen misses)."""
        self.shot(name)
        read = os.path.join(self.home, "shot-read.png")
        subprocess.run(["convert", os.path.join(ARTIFACTS, name + ".png"), "-colorspace", "Gray", "-resize", "200%"]
                       + (["-negate"] if appearance == "dark" else []) + [read], check=True)
        self.last = " ".join(subprocess.run(["tesseract", read, "-", "--psm", "3"], capture_output=True,
                                            text=True).stdout.split())
        return text.lower() in self.last.lower()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
