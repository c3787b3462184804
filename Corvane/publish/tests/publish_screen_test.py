#!/usr/bin/env python3
"""The publish stage of an episode made here, in the studio as built, signed in against the
scripted test backend and driven from outside as a person would: "Export the episode" showing
"Making the files… N%" rising and then the folder revealed ("drive shown in the file manager" under
--drive), the stage reopened finding the files made; the release capsule opening the choices, a
choice setting the release time as one undo step, Return in the typed field with a good and a bad
phrase (the alert sounds, "drive beeped"); the explicit switch and the look chips as undo steps;
the preview tile playing and stopping; the host's site through an xdg-open stand-in. With TikTok
connected and YouTube asking for a new sign-in: the attention banner, "Publish now" dimmed until
TikTok's audience is chosen, a failed export under the head, and the scheduled banner with the
posting plan behind it. The release times are read at a fixed moment (faketime) in New York.
Screenshots light and dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.

  own-network.sh HOST... -- under-xvfb.sh with-pipewire.sh python3 publish_screen_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import base64
import json
import re
import shutil
import os
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually, lines_written, settled  # noqa: E402
from test_backend import answer, signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
ARTIFACTS = driven.artifacts()
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
SHOWS = '{"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": []}]}'
LOOKS = (("dark", "1512x982"), ("light", "1512x982"), ("dark", "1180x700"), ("light", "1180x700"))
# Tuesday 15 December 2026, 10:00 in New York, and the times offered and typed from there.
TUESDAY = "2026-12-15 15:00:00"
EVENING = 1797375600     # Tuesday 18:00
FRIDAY_SEVEN = 1797595200  # Friday 18 December 07:00
POSTED = {"id": "p1", "dayLabel": "Now", "title": "Night talk", "caption": "", "platform": "tiktok",
          "palette": "midnight", "episodeId": "e", "state": "scheduled", "scheduledAt": "2026-12-19T00:00:00Z",
          "tiktokAudience": "only_me"}
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
ACCOUNTS = {"accounts": [{"id": "t1", "platform": "tiktok", "handle": "@nightshift", "detail": "1.2K followers",
                          "status": "connected"},
                         {"id": "y1", "platform": "youtube", "handle": "Night Shift", "detail": "300 subscribers",
                          "status": "reauth"}]}


class PublishScreen(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.home = os.path.join(self.folder, "home")
        self.library = os.path.join(self.home, "Music", "Corvane")
        os.makedirs(self.library)
        with open(os.path.join(self.library, "Shows.json"), "w") as shows:
            shows.write(SHOWS)
        voice = os.path.join(self.folder, "voice.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", voice, "synth", "8", "sine", "220",
                        "vol", "0.3"], check=True)
        self.package = subprocess.check_output([MAKE_EPISODE, self.library, "Night talk", voice, "--words"],
                                               text=True).strip()
        self.release_folder = os.path.join(self.library, "Exports", "Night Shift", "Episode 1")
        # The host's site opens through xdg-open: a stand-in writes what it was given.
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.bin)
        self.opened = os.path.join(self.folder, "opened.txt")
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\necho "$@" >> "{self.opened}"\n')
        os.chmod(opener, stat.S_IRWXU)
        self.backend = SIGNED_IN["backend"]

    def open(self, appearance, size, accounts=None, frozen=False):
        self.look = f"{size}-{appearance}"
        self.size = size
        # The accounts as the backend lists them, however often they are asked for.
        self.backend.command({"cmd": "reset"})
        listed = answer(200, accounts or {"accounts": []}, "/social/accounts", "GET")
        listed["sticky"] = True
        taken = answer(200, POSTED, "/social/posts")
        taken["sticky"] = True
        self.backend.answer(listed, taken)
        env = dict(SIGNED_IN["env"], TZ="America/New_York", PATH=self.bin + ":" + os.environ["PATH"])
        command = [STUDIO, "--drive", "--window", size, "--home", self.home, "--open", self.package,
                   "--stage", "publish", "--appearance", appearance]
        if frozen:
            # The clock starts at the fixed moment and runs on from there (faketime's library
            # loaded into the studio itself, so that closing the studio ends it).
            env.update({"LD_PRELOAD": FAKETIME, "FAKETIME": "@" + TUESDAY, "FAKETIME_DONT_FAKE_MONOTONIC": "1"})
        studio = driven.Studio(command, env=env, errors=open(os.path.join(ARTIFACTS, "publish-studio-errors.txt"), "a"))
        # Every line the studio answers is kept: the reveal and the alert come between answers.
        self.heard = []
        read = studio.next

        def next_line(timeout=90):
            line = read(timeout)
            self.heard.append(line)
            return line
        studio.next = next_line
        try:
            self.assertTrue(eventually(lambda: "no-episode" not in studio.status(), tries=200), "never opened")
            self.assertTrue(eventually(lambda: self.has(studio, "Your podcast host"), tries=200), studio.ask("controls"))
            if studio.shown("Hide Producer", "Button"):
                studio.click("Hide Producer", "Button")
        except BaseException:
            studio.close()
            raise
        return studio

    def names(self, studio):
        return [line.split('"')[1] for line in studio.ask("controls").split("\n")
                if '"' in line and not line.endswith(" at 0 0")]

    def has(self, studio, name, role="Button"):
        return studio.control(name, role, exact=True) is not None

    def steady(self, studio, name, role=None):
        """Waits until the control stands still (a panel closing above moves what lies below, one
        that opens slides in)."""
        def still():
            first = studio.control(name, role, exact=True)
            time.sleep(0.4)
            return first is not None and first == studio.control(name, role, exact=True)
        self.assertTrue(eventually(still, tries=50), name)

    def press(self, studio, name):
        self.assertTrue(eventually(lambda: self.has(studio, name, None), tries=100), name + "\n" + studio.ask("controls"))
        self.assertEqual(studio.ask("press " + name), "drive pressed " + name, studio.ask("controls"))

    def click(self, studio, name, role="Button"):
        """A real click on the shown control of that exact name, once it stands where it is drawn."""
        self.assertTrue(eventually(lambda: self.has(studio, name, role), tries=100), name + "\n" + studio.ask("controls"))
        self.steady(studio, name, role)
        x, y = centre(studio.control(name, role, exact=True))
        studio.ask(f"drag {x} {y} {x} {y}")

    def release(self):
        with open(os.path.join(self.package, "episode.json")) as document:
            return json.load(document).get("release", {})

    def undo(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def posts(self):
        made = []
        for request in self.backend.command({"cmd": "requests"})["requests"]:
            if request["target"] == "/social/posts":
                made.append(json.loads(base64.b64decode(request["body_b64"]).decode()))
        return made

    def shot(self, name):
        time.sleep(1.2)  # entrances settle
        width, height = self.size.split("x")
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                        os.path.join(ARTIFACTS, f"publish-{name}-{self.look}.png")], check=False)

    def reads(self, *texts):
        """Whether the window shows each of the texts, read by OCR; `last` holds the latest read."""
        reader = driven.ScreenReader(os.path.join(self.folder, "read.png"), self.look.split("-")[1])
        found = reader.reads(*texts)
        self.last = reader.last
        return found

    def ticked(self, studio, chip):
        """Whether the host files card draws the chip of that label ticked, in the green of the
        success tone (a chip not ready is grey): how much greener than red and blue its text's
        middle is, on average."""
        line = studio.text_line(chip)
        self.assertTrue(line, chip + "\n" + studio.ask("texts"))
        x, y = centre(line)
        crop = os.path.join(self.folder, "chip.png")
        subprocess.run(["import", "-window", "root", "-crop", f"40x8+{x - 20}+{y - 4}", "+repage", crop], check=True)
        green = subprocess.run(["convert", crop, "-fx", "g-(r+b)/2", "-colorspace", "Gray", "-format", "%[fx:mean]",
                                "info:"], capture_output=True, text=True, check=True).stdout
        # The mean is the last line: ImageMagick 7.1's -fx (Debian 13's) prints a line of its own first.
        return float(green.split()[-1]) > 0.05

    def frames_until(self, done, limit=600):
        """Screenshots of the window taken one after another until `done` holds; their paths."""
        frames = []
        width, height = self.size.split("x")
        deadline = time.monotonic() + limit
        while not done() and time.monotonic() < deadline:
            frames.append(os.path.join(self.folder, f"frame-{len(frames)}.png"))
            subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage", frames[-1]],
                           check=True)
        return frames

    def percentages(self, frame):
        """The percentages "Making the files… N%" reads in the head of one screenshot."""
        width = int(self.size.split("x")[0])
        head = frame[:-4] + "-head.png"
        subprocess.run(["convert", frame, "-crop", f"520x260+{width - 520}+40", "+repage", "-colorspace", "Gray",
                        "-resize", "300%", *(["-negate"] if self.look.endswith("dark") else []), head], check=True)
        said = subprocess.run(["tesseract", head, "-", "--psm", "6"], capture_output=True, text=True).stdout
        return [int(n) for n in re.findall(r"Making the files\S*\s*(\d+)\s*%", said)]

    def test_export_release_time_switches_looks_and_preview(self):
        studio = self.open("dark", "1512x982", frozen=True)
        try:
            names = self.names(studio)
            for wanted in ("Export the episode", "Now", "Mark the episode explicit", "Cover and waveform",
                           "Play the episode video preview", "Show the folder", "Open Spotify for Creators",
                           "Your podcast host", "TikTok"):
                self.assertIn(wanted, names)
            self.assertNotIn("Publish now", names)
            self.shot("no-accounts")
            self.assertTrue(self.reads("Checks before release", "Files for your", "Episode 1"), self.last)
            # No clip is made: Instagram and TikTok say what goes out instead of a first clip.
            self.assertTrue(studio.text_line("A post about the episode at release \u00b7 no clip made yet"),
                            studio.ask("texts"))
            self.assertTrue(studio.text_line("A post about the episode \u00b7 you choose who can see it"))
            self.assertFalse(studio.says("Clip 1"), studio.ask("texts Clip 1"))
            # Nothing is made yet, so nothing is ticked ready.
            for chip in ("Episode audio: MP3, M4A and WAV", "Show notes", "Video version"):
                self.assertFalse(self.ticked(studio, chip), chip)

            # The capsule opens the choices; a choice is one undo step and closes them.
            self.click(studio, "Now")
            self.assertTrue(eventually(lambda: self.has(studio, "Today \u00b7 6:00\u202fPM")), studio.ask("controls"))
            names = self.names(studio)
            self.assertIn("Thursday, Dec 17 \u00b7 6:00\u202fAM", names)
            self.assertIn("Monday, Dec 21 \u00b7 6:00\u202fAM", names)
            self.click(studio, "Today \u00b7 6:00\u202fPM")
            self.assertTrue(eventually(lambda: self.release().get("at") == EVENING), self.release())
            self.assertEqual(self.undo(studio), "release")
            self.assertTrue(eventually(lambda: not self.has(studio, "Monday, Dec 21 \u00b7 6:00\u202fAM")),
                            "the choices stay open")

            # Return in the typed field: a past time beeps and stays; a future one is chosen.
            self.click(studio, "Today \u00b7 6:00\u202fPM")
            self.click(studio, "Typed", "TextField")
            self.assertTrue(studio.ask("type yesterday at noon").startswith("drive typed"))
            studio.ask("key 36")
            self.assertTrue(eventually(lambda: "drive beeped" in self.heard), self.heard[-5:])
            self.assertEqual(self.release().get("at"), EVENING)
            self.assertTrue(self.has(studio, "Typed", "TextField"), "a refused text keeps the field open")
            for _ in "yesterday at noon":  # the cursor stands after the text
                studio.ask("key 51")
            self.assertTrue(studio.ask("type Friday 7 am").startswith("drive typed"))
            studio.ask("key 36")
            self.assertTrue(eventually(lambda: self.release().get("at") == FRIDAY_SEVEN), self.release())
            self.assertTrue(eventually(lambda: self.has(studio, "Friday, Dec 18 \u00b7 7:00\u202fAM")),
                            studio.ask("controls"))

            # The explicit switch and the look chips, each one undo step.
            self.press(studio, "Mark the episode explicit")
            self.assertTrue(eventually(lambda: self.release().get("explicit") is True), self.release())
            self.assertTrue(eventually(lambda: self.has(studio, "Mark the episode clean")))
            studio.ask("drag 1250 900 1250 900")  # a press on the page's empty foot takes the keys from the field
            studio.ask("key 6 cmd")  # the Edit menu's Undo
            self.assertTrue(eventually(lambda: not self.release().get("explicit")), self.release())
            self.assertTrue(eventually(lambda: self.has(studio, "Mark the episode explicit")))
            self.press(studio, "Cover and captions")
            self.assertTrue(eventually(lambda: self.release().get("look") == "captions"), self.release())
            self.assertEqual(self.undo(studio), "release")

            # The tile plays the preview on the episode's player and stops it.
            self.press(studio, "Play the episode video preview")
            self.assertTrue(eventually(lambda: " playing=yes" in studio.status()), studio.status())
            self.assertTrue(eventually(lambda: self.has(studio, "Stop the episode video preview")))
            self.press(studio, "Stop the episode video preview")
            self.assertTrue(eventually(lambda: " playing=no" in studio.status()), studio.status())

            # The host's site opens in the browser, only as https.
            self.press(studio, "Open Spotify for Creators")
            self.assertEqual(settled(lambda: lines_written(self.opened), lambda lines: lines),
                             ["https://creators.spotify.com/"], "xdg-open was not run")

            # Export: the percentage rises, then the folder is revealed and the button says so.
            self.press(studio, "Export the episode")
            frames = self.frames_until(lambda: any(line.startswith("drive shown in the file manager 1") for line in self.heard)
                                       or self.has(studio, "Episode exported"))
            self.assertTrue(eventually(lambda: "drive shown in the file manager 1" in self.heard), self.heard[-5:])
            seen = [n for frame in frames[:12] for n in self.percentages(frame)]
            self.assertTrue(seen, "no progress was read")
            self.assertEqual(seen, sorted(seen), seen)
            self.assertGreater(seen[-1], seen[0], seen)
            self.assertTrue(eventually(lambda: self.has(studio, "Episode exported")), studio.ask("controls"))
            self.assertTrue(eventually(lambda: self.has(studio, "Opened in Files")), studio.ask("controls"))
            # Made: the files are ticked ready, but for the show notes, which hold no notes.
            self.assertTrue(eventually(lambda: self.ticked(studio, "Video version")), "the video is not ticked")
            self.assertTrue(self.ticked(studio, "Episode audio: MP3, M4A and WAV"))
            self.assertFalse(self.ticked(studio, "Show notes"))
            self.shot("exported")
            made = sorted(os.listdir(self.release_folder))
            for file in ("Cover.jpg", "Show notes.txt", "YouTube thumbnail.jpg"):
                self.assertIn(file, made)
            self.assertEqual(len([f for f in made if f.endswith((".mp3", ".m4a", ".wav", ".mp4", ".srt"))]), 5, made)
        finally:
            studio.close()

        # Reopened, the stage finds the files made: the host row shows them without making them again.
        written = {f: os.stat(os.path.join(self.release_folder, f)).st_mtime_ns for f in made}
        studio = self.open("light", "1180x700")
        try:
            self.assertTrue(self.has(studio, "Export the episode"), "not yet shown in Files")
            self.press(studio, "Your podcast host")
            self.assertTrue(eventually(lambda: "drive shown in the file manager 1" in self.heard), self.heard[-5:])
            self.assertTrue(eventually(lambda: self.has(studio, "Episode exported")), studio.ask("controls"))
            self.assertEqual({f: os.stat(os.path.join(self.release_folder, f)).st_mtime_ns for f in made}, written)
        finally:
            studio.close()

    def folder_bytes(self, folder):
        """Every file under the folder, by its path there, with its bytes and modification time."""
        found = {}
        for root, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(root, name)
                with open(path, "rb") as file:
                    found[os.path.relpath(path, folder)] = (file.read(), os.stat(path).st_mtime_ns)
        return found

    def test_the_newer_of_two_episodes_opened_at_start_is_episode_2(self):
        # An older episode of the show, an hour before the one made in setUp, with its release
        # folder "Episode 1" as an earlier studio made it (its files named after it, no mark).
        older = subprocess.check_output([MAKE_EPISODE, self.library, "Older talk",
                                         os.path.join(self.folder, "voice.wav")], text=True).strip()
        document = os.path.join(older, "episode.json")
        with open(document) as text:
            episode = json.load(text)
        with open(os.path.join(self.package, "episode.json")) as text:
            episode["created"] = json.load(text)["created"] - 3600
        with open(document, "w") as text:
            json.dump(episode, text, indent=2, sort_keys=True)
        os.makedirs(self.release_folder)
        for name, content in (("Older talk.mp3", b"ID3 the older episode"), ("Older talk.m4a", b"older sound"),
                              ("Show notes.txt", "Older talk\nNight Shift \u00b7 Episode 1\n".encode())):
            with open(os.path.join(self.release_folder, name), "wb") as file:
                file.write(content)
        before = self.folder_bytes(self.release_folder)
        newer_folder = os.path.join(os.path.dirname(self.release_folder), "Episode 2")

        studio = self.open("dark", "1512x982")
        try:
            self.shot("newer-of-two")
            shows_two = self.reads("Episode 2")
            read = self.last
            self.press(studio, "Export the episode")
            self.assertTrue(eventually(lambda: self.has(studio, "Episode exported") or "drive shown in the file manager 1"
                                       in self.heard, tries=1500), studio.ask("controls"))
            self.assertEqual(self.folder_bytes(self.release_folder), before, "the older episode's folder changed")
            made = sorted(os.listdir(newer_folder)) if os.path.isdir(newer_folder) else []
            self.assertIn("Night talk.mp3", made)
            self.assertTrue(shows_two, read)
            self.shot("newer-of-two-exported")
        finally:
            studio.close()

        # A folder of that number holding another episode's files stops the export and says so.
        shutil.rmtree(newer_folder)
        os.makedirs(newer_folder)
        with open(os.path.join(newer_folder, "Someone else.mp3"), "wb") as file:
            file.write(b"not this episode")
        studio = self.open("light", "1512x982")
        try:
            self.press(studio, "Export the episode")
            self.assertTrue(eventually(lambda: self.reads("holds another episode"), tries=100), self.last)
            self.shot("another-episodes-folder")
            self.assertEqual(os.listdir(newer_folder), ["Someone else.mp3"])
            self.assertEqual(self.folder_bytes(self.release_folder), before)
        finally:
            studio.close()

    def test_accounts_audience_failure_and_scheduled_posts_in_every_look(self):
        for number, (appearance, size) in enumerate(LOOKS):
            if number:
                self.setUp()
            studio = self.open(appearance, size, accounts=ACCOUNTS)
            try:
                self.assertTrue(eventually(lambda: self.has(studio, "Publish now"), tries=200), studio.ask("controls"))
                self.assertTrue(eventually(lambda: self.has(studio, "Open Settings")), studio.ask("controls"))
                if number == 0:  # the small tags are read in one look; the rows' texts are tables elsewhere
                    self.assertTrue(self.reads("YouTube asked you to sign in again", "Choose who sees it", "Reconnect"),
                                    self.last)
                self.shot("before-export")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if size == "1180x700":
                    # Beside the Producer panel too, in the room it leaves.
                    studio.click("Show Producer", "Button")
                    self.assertTrue(eventually(lambda: studio.shown("Hide Producer", "Button")))
                    self.assertEqual(driven.nothing_laid_over(studio), [], f"{size} beside the Producer")
                    self.shot("before-export-producer")
                    studio.click("Hide Producer", "Button")
                    self.assertTrue(eventually(lambda: studio.shown("Show Producer", "Button")))
                before = len(self.posts())
                if number == 0:
                    # Dimmed until TikTok's audience is chosen: a press sends nothing.
                    self.press(studio, "Publish now")
                    time.sleep(1)
                    self.assertEqual(len(self.posts()), before)
                    self.assertTrue(self.has(studio, "Publish now"), "nothing started")
                self.click(studio, "Now")
                self.assertTrue(eventually(lambda: self.has(studio, "Typed", "TextField")))
                self.shot("choices-open")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                self.click(studio, "Now", "Button")  # the row closes them again
                self.assertTrue(eventually(lambda: not self.has(studio, "Typed", "TextField")))

                # The files cannot be made where a file stands in the show's folder.
                os.makedirs(os.path.dirname(os.path.dirname(self.release_folder)), exist_ok=True)
                with open(os.path.dirname(self.release_folder), "w") as blocker:
                    blocker.write("in the way")
                self.steady(studio, "Only me")
                self.press(studio, "Only me")
                self.assertTrue(eventually(lambda: self.has(studio, "Publish now")), studio.ask("controls"))
                if number == 0:
                    self.assertTrue(self.reads("Ready"), self.last)
                self.press(studio, "Publish now")
                self.assertTrue(eventually(lambda: len(self.posts()) > before, tries=200), "no post was sent")
                self.assertEqual(self.posts()[-1]["platform"], "tiktok")
                self.assertEqual(self.posts()[-1]["tiktokAudience"], "only_me")
                self.assertTrue(eventually(lambda: self.has(studio, "Open the posting plan"), tries=300),
                                studio.ask("controls"))
                self.shot("failure")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if number == 0:
                    self.assertTrue(self.reads("The files couldn't be made", "Posts are scheduled."), self.last)
                    self.assertNotIn("host folder is ready", self.last)

                # Made after all from the host row: "Making the files…", then the folder is ready.
                os.remove(os.path.dirname(self.release_folder))
                self.press(studio, "Your podcast host")
                # (asking for the controls reads what the studio said meanwhile)
                frames = self.frames_until(lambda: self.has(studio, "Publish now")
                                           and "drive shown in the file manager 1" in self.heard)
                self.assertTrue(eventually(lambda: "drive shown in the file manager 1" in self.heard), self.heard[-5:])
                making = next((f for f in frames[:10] if self.percentages(f)), None)
                self.assertTrue(making, "no progress was read")
                shutil.copy(making, os.path.join(ARTIFACTS, f"publish-exporting-{self.look}.png"))
                if number == 0:
                    self.assertTrue(self.reads("your host folder is ready"), self.last)
                self.shot("exported-scheduled")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if number == 0:
                    self.press(studio, "Open the posting plan")
                    self.assertTrue(eventually(lambda: studio.shown("Weekly", "Button"), tries=200),
                                    studio.ask("controls"))
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[5:]])
