#!/usr/bin/env python3
"""The publish stage at 1280x800 beside the open Producer panel, used on this computer (no
account): the primary action, the destinations' tags and the account note lie left of the panel
(the checks before release go under the destinations there). The posting plan then says that
approving it needs an account, not how to approve. Screenshots light and dark in
$CORVANE_ARTIFACTS.

  under-xvfb.sh with-pipewire.sh python3 publish_beside_panel_test.py CORVANE MAKE_MIX_EPISODE
"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO, MAKE_EPISODE = sys.argv[1:3]
ARTIFACTS = driven.artifacts()


class PublishBesidePanel(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home(local_use="")
        self.env = driven.private_xdg(os.environ, self.home)
        raw, wav = os.path.join(self.home, "raw.wav"), os.path.join(self.home, "Ana.wav")
        subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", raw, "Welcome back to the show."], check=True)
        subprocess.run(["sox", raw, "-r", "48000", "-c", "1", "-b", "16", wav, "pad", "0.3", "0.3"], check=True)
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Night talk", wav], text=True).strip()

    def shown_x(self, reply):
        lines = [line for line in reply.split("\n") if line.startswith("drive ") and not line.endswith(" at 0 0")]
        self.assertTrue(lines, reply)
        return centre(lines[0])[0]

    def test_the_page_lies_left_of_the_panel(self):
        for appearance in ["light", "dark"]:
            studio = driven.start_studio(STUDIO, self.home, "--window", "1280x800", "--appearance", appearance,
                                         "--open", self.package, "--stage", "publish", env=self.env,
                                         errors="publish-beside-panel.log")
            try:
                self.assertTrue(eventually(lambda: studio.shown("Message the Producer"), tries=200),
                                studio.ask("controls"))
                self.assertTrue(eventually(lambda: studio.says("Hand-off"), tries=200), studio.ask("texts"))
                time.sleep(1)
                subprocess.run(["import", "-window", "root",
                                os.path.join(ARTIFACTS, f"publish-beside-panel-{appearance}-1280x800.png")],
                               check=False)
                # The composer spans the panel but for its margins: its middle less 170 points is
                # left of the panel's edge.
                panel = centre(studio.control("Message the Producer"))[0] - 170
                for reply in [studio.ask("controls Export the episode"), studio.ask("texts Hand-off"),
                              studio.ask("texts Connect in Settings"), studio.ask("texts Posting to Instagram")]:
                    self.assertLess(self.shown_x(reply), panel, reply)

                # Nobody is signed in: the plan's foot says what approving needs, and no hint
                # about an approve button that is not there.
                studio.click("Posting plan", "Button", exact=True)
                self.assertTrue(eventually(lambda: studio.says("Approving the posting plan needs a Corvane account"),
                                           tries=200), studio.ask("texts"))
                self.assertFalse(studio.says("Pick who sees each TikTok post"), studio.ask("texts Pick"))
                self.assertFalse(studio.shown("Approve posting plan", "Button"))
                time.sleep(1)
                subprocess.run(["import", "-window", "root",
                                os.path.join(ARTIFACTS, f"posting-plan-signed-out-{appearance}-1280x800.png")],
                               check=False)
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
