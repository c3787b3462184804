#!/usr/bin/env python3
"""The posting plan page of the studio as built, signed in against the scripted test backend and
driven from outside: the stored plan asked for when the page shows, the rhythm chips rebuilding the
queue, the audience chips of the TikTok posts, "Approve posting plan" refused until every audience
is chosen, a failed approval and its sentence beside the approve button, which stays in view,
"Scheduling…" then the approval tag, and "Pause"
storing the plan as not approved before the approve button comes back; a stored approved plan
shown as approved. The episode has one picked clip and a recorded scene video: the clip, the
episode and the scene video are posted and ready, the key takeaway is not made yet, and no day
repeats the day before it. Screenshots light at 1512x982 and dark at 1180x700 of the plan before
approval, after a failure and approved, in $CORVANE_ARTIFACTS.

Run inside a private session bus and a display, in a network of its own where the studio signs in
against the scripted test backend (test_backend.py):
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 posting_plan_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import base64
import json
import os
import subprocess
import sys
import time
import unittest
from urllib.parse import quote

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402
from test_backend import answer, signed_in_module  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
ARTIFACTS = driven.artifacts()
SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)
NOW = int(time.time())
SHOWS = '{"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": []}]}'


def plan_answer(approved, posts=()):
    return {"approved": approved, "cadence": "Every 2\u20133 days", "episodeId": "e", "hour": "6:00 PM",
            "posts": list(posts)}


class PostingPlan(unittest.TestCase):
    def setUp(self):
        self.home = driven.scratch()
        root = os.path.join(self.home, "Music", "Corvane")
        os.makedirs(root)
        with open(os.path.join(root, "Shows.json"), "w") as shows:
            shows.write(SHOWS)
        package = subprocess.check_output([MAKE_EPISODE, root, "Night owls", str(NOW - 3 * 86400), "clips", "30", "-"],
                                          text=True).strip()
        # One moment of the take picked as a clip.
        with open(os.path.join(package, "episode.json")) as text:
            episode = json.load(text)
        episode["moments"] = [{"id": "v_0123456789ab", "start": 0, "end": 4 * 48000, "title": "Cold open",
                               "picked": True, "behind": "cover", "captions": "word", "sizes": ["vertical"]}]
        with open(os.path.join(package, "episode.json"), "w") as text:
            json.dump(episode, text, indent=2, sort_keys=True)
        self.key = quote(os.path.basename(package), safe="")
        self.backend = SIGNED_IN["backend"]

    def social(self):
        """The social requests so far, as (method, path, JSON body)."""
        made = []
        for request in self.backend.command({"cmd": "requests"})["requests"]:
            if request["target"].startswith("/social/plans/"):
                body = base64.b64decode(request["body_b64"]).decode()
                made.append((request["method"], request["target"], json.loads(body) if body else None))
        return made

    def start(self, appearance, size):
        self.appearance, self.size = appearance, size
        studio = driven.start_studio(STUDIO, self.home, "--window", size, "--appearance", appearance,
                                     env=dict(SIGNED_IN["env"]), errors="studio-errors.txt")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Posting plan", role="Button"), tries=300),
                            studio.ask("controls"))
            self.click(studio, "Posting plan", role="Button")
            self.assertTrue(eventually(lambda: self.count(studio, "Weekly"), tries=300), studio.ask("controls"))
            if self.count(studio, "Hide Producer"):
                self.click(studio, "Hide Producer")
                self.assertTrue(eventually(lambda: self.count(studio, "Show Producer"), tries=100), studio.ask("controls"))
        except BaseException:
            studio.close()
            raise
        return studio

    def lines(self, studio, name, role="Button"):
        return [line for line in studio.ask("controls " + name).split("\n")
                if line.startswith("drive control " + role + ' "' + name + '" at ') and not line.endswith(" at 0 0")]

    def click(self, studio, name, role="Button", nth=0):
        """A real click on the nth shown control of that exact name and role."""
        found = eventually(lambda: len(self.lines(studio, name, role)) > nth, tries=200)
        self.assertTrue(found, name + "\n" + studio.ask("controls"))
        x, y = centre(self.lines(studio, name, role)[nth])
        studio.ask(f"drag {x} {y} {x} {y}")

    def scroll(self, studio, down=True):
        """Drags the page's scroll bar (at the window's right edge once the Producer is hidden) to
        the page's end, where the audience chips are, or back to its top; a mouse does not flick a
        scroll view. The approval's bar stays below the page, in view either way."""
        width, height = (int(n) for n in self.size.split("x"))
        wanted = (lambda: self.count(studio, "Pause") or self.count(studio, "Only me") >= 2) if down else (
            lambda: self.count(studio, "Weekly"))
        for x in range(width - 8, width - 48, -4):
            # The bar ends above the approval's bar at the foot of the page.
            y0, y1 = (110, height - 4) if down else (height // 2, 40)
            studio.ask(f"drag {x} {y0} {x} {y1}")
            if eventually(wanted, tries=10):
                return
        self.fail("the page did not scroll\n" + studio.ask("controls"))

    def row(self, studio, day):
        """The title and the status tag of the queue's row of that day label, as the window shows
        them: the texts drawn level with the label, right of it."""
        def at(words):
            return [centre(line) for line in studio.ask("texts " + words).split("\n")
                    if line.startswith(f'drive text "{words}" at ') and not line.endswith(" at 0 0")]
        found = at(day)
        self.assertTrue(found, day + "\n" + studio.ask("texts"))
        # The queue stands above the audience chips, whose rows bear the TikTok days' labels too.
        x, y = min(found, key=lambda point: point[1])
        level = []
        for line in studio.ask("texts").split("\n"):
            if line.startswith("drive text ") and not line.endswith(" at 0 0"):
                tx, ty = centre(line)
                if tx > x + 40 and abs(ty - y) < 20:
                    level.append(line.split('"')[1])
        return level

    def count(self, studio, name):
        return len(self.lines(studio, name))

    def reads(self, *texts, absent=(), appearance=None):
        """Whether the window, read by OCR, has shown each of the texts and shows none of `absent`,
        tried for up to half a minute."""
        reader = driven.ScreenReader(os.path.join(self.home, "read.png"), appearance or self.appearance)
        found = reader.reads(*texts, absent=absent)
        self.last = reader.last
        return found

    def shot(self, name):
        time.sleep(0.8)
        size = name.rsplit("-", 1)[1]
        subprocess.run(["import", "-window", "root", "-crop", size + "+0+0", "+repage",
                        os.path.join(ARTIFACTS, name + ".png")], check=False)

    def choose_every_audience(self, studio):
        # Two TikTok posts (days 7 and 16): Friends for the first, Only me for the second.
        self.click(studio, "Friends", nth=0)
        self.click(studio, "Only me", nth=1)

    def puts(self):
        return [r for r in self.social() if r[0] == "PUT"]

    def test_rhythm_audiences_approval_failure_and_pause(self):
        plans = "/social/plans/" + self.key
        self.backend.answer(answer(200, plan_answer(False), plans, "GET"))
        studio = self.start("dark", "1512x982")
        try:
            self.assertTrue(self.reads("For Night owls: three weeks of clips and captions", "Day 19", "Needs your OK",
                                       "Scene video", "Not made yet"), self.last)
            self.assertEqual(self.count(studio, "Friends"), 2, studio.ask("controls"))
            # The clip, the episode, its scene video and a key takeaway take turns, each ready
            # only once it is made; a TikTok post waits for its audience, or says that what it posts
            # is not made yet.
            rows = {"Day 0": ["Episode out + first clip", "Ready"], "Day 2": ["Night owls", "Ready"],
                    "Day 4": ["Scene video", "Ready"], "Day 7": ["Key takeaway", "Not made yet"],
                    "Day 9": ["First clip again", "Ready"], "Day 12": ["Night owls", "Ready"],
                    "Day 16": ["Scene video", "Needs your OK"], "Day 19": ["Key takeaway", "Not made yet"]}
            for day, (title, tag) in rows.items():
                shown = self.row(studio, day)
                self.assertIn(title, shown, day)
                self.assertIn(tag, shown, day)
            # The rhythm chips rebuild the queue; the same chip again changes nothing.
            self.click(studio, "Weekly")
            self.assertTrue(eventually(lambda: self.count(studio, "Friends") == 1), studio.ask("controls"))
            self.assertTrue(self.reads("Day 21", absent=["Day 19"]), self.last)
            self.click(studio, "Weekly")
            self.assertEqual(self.count(studio, "Friends"), 1)
            self.click(studio, "Twice a week")
            self.assertTrue(self.reads("Day 17", absent=["Day 19"]), self.last)
            self.assertEqual(self.count(studio, "Friends"), 2)
            self.click(studio, "9:00 PM")
            self.click(studio, "Every 2\u20133 days")
            self.assertTrue(self.reads("Day 19"), self.last)
            # Approve refuses while an audience is missing: nothing is sent.
            self.scroll(studio)
            self.assertTrue(self.reads("Pick who sees each TikTok post above to approve"), self.last)
            self.click(studio, "Friends", nth=0)
            self.click(studio, "Approve posting plan")
            time.sleep(1)
            self.assertEqual(self.puts(), [])
            self.click(studio, "Only me", nth=1)
            self.assertTrue(self.reads("Approve posting plan", absent=["Pick who sees", "Needs your OK"]), self.last)

            # A failed approval says so and the plan stays unapproved.
            self.backend.answer(answer(500, {"error": "server_error"}, plans, "PUT"))
            self.click(studio, "Approve posting plan")
            self.assertTrue(eventually(lambda: len(self.puts()) >= 1, tries=100))
            # The sentence stands by the approve button, which stays in the window.
            self.assertTrue(self.reads("Could not save your posting plan"), self.last)
            self.assertEqual(self.count(studio, "Approve posting plan"), 1, studio.ask("controls"))

            # "Scheduling…" while the backend takes its time, then the approval tag and "Pause".
            slow = answer(200, plan_answer(True), plans, "PUT")
            slow["delay_ms"] = 4000
            self.backend.answer(slow)
            self.click(studio, "Approve posting plan")
            self.assertTrue(eventually(lambda: self.count(studio, "Scheduling\u2026"), tries=100), studio.ask("controls"))
            self.assertTrue(eventually(lambda: self.count(studio, "Pause"), tries=200), studio.ask("controls"))
            self.assertEqual(self.count(studio, "Friends"), 0, "the audience chips hide once approved")
            self.scroll(studio, down=False)
            self.assertTrue(self.reads("Plan approved", "8 posts scheduled", "Scheduled",
                                       absent=["Could not save"]), self.last)
            put = self.puts()[-1]
            self.assertEqual(put[1], plans)
            self.assertEqual(put[2]["approved"], True)
            self.assertEqual(put[2]["hour"], "9:00 PM")
            self.assertEqual([p.get("tiktokAudience") for p in put[2]["posts"] if p["platform"] == "tiktok"],
                             ["friends", "only_me"])

            # Pause is stored before the plan shows paused: a failure keeps it approved.
            self.backend.answer(answer(500, {"error": "server_error"}, plans, "PUT"))
            self.scroll(studio)
            before = len(self.puts())
            self.click(studio, "Pause")
            self.assertTrue(eventually(lambda: len(self.puts()) > before, tries=100))
            self.scroll(studio, down=False)
            self.assertTrue(self.reads("Could not save your posting plan", "Plan approved"), self.last)
            self.backend.answer(answer(200, plan_answer(False), plans, "PUT"))
            self.scroll(studio)
            self.assertEqual(self.count(studio, "Pause"), 1)
            self.click(studio, "Pause")
            self.assertTrue(eventually(lambda: self.count(studio, "Approve posting plan"), tries=200))
            self.assertEqual([r[2]["approved"] for r in self.puts()[-2:]], [False, False])
            self.assertEqual(self.count(studio, "Friends"), 2, "the chips are back with their audiences")
            self.scroll(studio, down=False)
            self.assertTrue(self.reads("Ready", absent=["Plan approved", "Could not save"]), self.last)
        finally:
            studio.close()

    def test_a_stored_approved_plan_shows_approved(self):
        plans = "/social/plans/" + self.key
        post = {"id": "s1", "dayLabel": "Day 0", "title": "Stored clip", "caption": "c", "platform": "tiktok",
                "palette": "forest", "episodeId": "e", "state": "scheduled", "scheduledAt": "2027-01-15T23:00:00Z",
                "tiktokAudience": "everyone"}
        self.backend.answer(answer(200, plan_answer(True, [post]), plans, "GET"))
        studio = self.start("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: self.count(studio, "Pause"), tries=200), studio.ask("controls"))
            self.assertTrue(self.reads("Plan approved", "1 posts scheduled", "Scheduled"), self.last)
            self.assertEqual(self.count(studio, "Friends"), 0)
            self.assertEqual(self.social()[-1][:2], ("GET", plans))
        finally:
            studio.close()

    def test_screenshots(self):
        plans = "/social/plans/" + self.key
        # Each appearance once and each size once: what lies over what follows the size alone, and
        # the colours the appearance alone.
        for appearance, size in [("light", "1512x982"), ("dark", "1180x700")]:
            studio = self.start(appearance, size)
            try:
                self.assertTrue(self.reads("Day 12"), self.last)
                self.shot(f"posting-plan-unapproved-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
                if size == "1180x700":
                    # Beside the Producer panel too, in the room it leaves.
                    self.click(studio, "Show Producer")
                    self.assertTrue(eventually(lambda: self.count(studio, "Hide Producer")), studio.ask("controls"))
                    self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size} beside the Producer")
                    self.shot(f"posting-plan-producer-{appearance}-{size}")
                    self.click(studio, "Hide Producer")
                    self.assertTrue(eventually(lambda: self.count(studio, "Show Producer")), studio.ask("controls"))
                self.scroll(studio)
                self.choose_every_audience(studio)
                self.backend.answer(answer(409, {"error": "conflict"}, plans, "PUT"))
                before = len(self.puts())
                self.click(studio, "Approve posting plan")
                self.assertTrue(eventually(lambda: len(self.puts()) > before, tries=100))
                self.scroll(studio, down=False)
                self.assertTrue(self.reads("Choose who can see every TikTok post"), self.last)
                self.shot(f"posting-plan-failure-{appearance}-{size}")
                self.backend.answer(answer(200, plan_answer(True), plans, "PUT"))
                self.scroll(studio)
                self.click(studio, "Approve posting plan")
                self.assertTrue(eventually(lambda: self.count(studio, "Pause"), tries=200), studio.ask("controls"))
                self.scroll(studio, down=False)
                self.shot(f"posting-plan-approved-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[5:]])
