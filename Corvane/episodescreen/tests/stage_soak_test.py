#!/usr/bin/env python3
"""The studio under QML's most eager garbage collector (QV4_MM_AGGRESSIVE_GC=1), driven by clicks as
a person would: a transcribed episode's stages switched in a shuffled order, every stage the switch
shows visited many times, and the episode left (the sidebar's "Studio" and "New episode") and
opened again from home between runs of switches. At the end the studio still runs and answers, and
its output holds no QML TypeError or ReferenceError, no binding loop and no QString::arg with a
missing argument (the driven studio's own gate). The studio's standard error is kept in
$CORVANE_ARTIFACTS/soak-studio-errors.txt. SWITCHES and LEAVES in the environment set the counts:
6 and 2 in the test suite, which visit every stage the switch shows once and leave by each way once
(a studio whose models fell to the collector died at its first switch), 100 and 20 for the full soak
of scripts/soak and scripts/soak-asan.

  under-xvfb.sh dbus-run-session -- python3 stage_soak_test.py CORVANE MAKE_EPISODE
"""
import os
import random
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually  # noqa: E402

STUDIO, MAKE_EPISODE = sys.argv[1:3]
SWITCHES = int(os.environ.get("SWITCHES", "6"))
LEAVES = int(os.environ.get("LEAVES", "2"))
STAGES = ("Plan", "Record", "Edit", "Mix", "Package", "Clips", "Publish")
TITLE = "Night talk"


class StageSoak(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.home, library = driven.studio_home(os.path.join(self.folder, "home"), local_use="")
        voice = os.path.join(self.folder, "voice.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", voice, "synth", "8", "sine", "220",
                        "vol", "0.3"], check=True)
        self.package = subprocess.check_output(
            [MAKE_EPISODE, library, TITLE, voice, "--words", "--moments", "2"], text=True).strip()
        self.env = driven.private_xdg(os.environ, self.folder)
        self.env["QV4_MM_AGGRESSIVE_GC"] = "1"

    def where(self, studio):
        return studio.ask("where")

    def shown_stages(self, studio):
        return [stage for stage in STAGES if studio.shown(stage, role="Button", exact=True)]

    def leave_and_open(self, studio, by):
        studio.click(by, role="Button", exact=True)
        place = "drive where home" if by == "Studio" else "drive where newEpisode"
        self.assertTrue(eventually(lambda: self.where(studio) == place, tries=200), self.where(studio))
        self.stages.alive()
        if by != "Studio":
            studio.click("Studio", role="Button", exact=True)
            self.assertTrue(eventually(lambda: self.where(studio) == "drive where home", tries=200))
        card = eventually(lambda: studio.control(TITLE + ", ", role="Button"), tries=200)
        self.assertTrue(card, studio.ask("controls"))
        x, y = driven.centre(card)
        studio.ask(f"drag {x} {y} {x} {y}")
        self.assertTrue(eventually(lambda: self.where(studio).startswith("drive where episode "), tries=200),
                        self.where(studio))
        # The new screen's stage switch stands where the last one stood once it shows.
        self.assertTrue(eventually(lambda: studio.shown("Edit", role="Button", exact=True), tries=200),
                        studio.ask("controls"))
        self.stages.alive()

    def test_stages_switched_and_the_episode_left_under_an_eager_collector(self):
        started = time.monotonic()
        studio = driven.start_studio(STUDIO, self.home, "--window", "1180x700", "--open", self.package,
                                     "--stage", "edit", env=self.env, errors="soak-studio-errors.txt")
        # Under the eager collector on a loaded machine a page can take minutes to come.
        studio.wait = 300
        self.stages = driven.Stages(studio, self)
        try:
            self.stages.reach("Edit")
            # The Producer panel stays closed: less to draw at every switch.
            if eventually(lambda: studio.shown("Hide Producer", "Button"), tries=50):
                studio.click("Hide Producer", "Button")
            stages = eventually(lambda: len(self.shown_stages(studio)) > 2 and self.shown_stages(studio), tries=200)
            self.assertTrue(stages, studio.ask("controls"))
            # A fixed shuffle: every stage in turn once, then stages drawn at random, never the
            # one shown, with the episode left and opened again at even steps between them.
            draw = random.Random(149)
            order = [stage for stage in stages if stage != "Edit"]
            draw.shuffle(order)
            current = "Edit"
            while len(order) < SWITCHES:
                order.append(draw.choice([stage for stage in stages if stage != (order[-1] if order else current)]))
            every = max(1, SWITCHES // max(1, LEAVES))
            left = 0
            for step, stage in enumerate(order, 1):
                if stage == current:
                    continue
                print(f"soak: {step} {stage}", file=sys.stderr, flush=True)
                self.stages.switch(stage)
                current = stage
                if left < LEAVES and step % every == 0:
                    print(f"soak: leaving by {('Studio', 'New episode')[left % 2]}", file=sys.stderr, flush=True)
                    self.leave_and_open(studio, ("Studio", "New episode")[left % 2])
                    left += 1
                    current = self.where(studio).split()[3].capitalize()
            self.assertEqual(left, LEAVES)
            self.stages.alive()
            self.assertTrue(studio.status().startswith("drive status "), "the studio stopped answering")
            print(f"soak: {len(order)} switches over {', '.join(stages)}, {left} leaves, "
                  f"{time.monotonic() - started:.0f} s", file=sys.stderr)
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
