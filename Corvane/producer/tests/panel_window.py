"""What the Producer panel's window tests share: a home of their own with a show and a fixture
episode at its edit stage, used on this computer; the studio started driven on it; the composer
pressed, typed into and sent; the panel read by OCR (tesseract); screenshots in $CORVANE_ARTIFACTS."""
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
from driven import centre, eventually  # noqa: E402

ARTIFACTS = driven.artifacts()


class PanelWindow(unittest.TestCase):
    """A studio and episode of the test's own. Subclasses name the studio and episode maker
    (`STUDIO`, `MAKE_EPISODE`) and the settings lines of the brain (`brain_settings`)."""

    STUDIO = MAKE_EPISODE = None

    def brain_settings(self):
        return ""

    def setUp(self):
        self.folder = driven.scratch()
        self.home, self.library = driven.studio_home(os.path.join(self.folder, "home"))
        driven.use_locally(self.home, self.brain_settings())
        self.env = driven.private_xdg(os.environ, self.folder)
        self.package = subprocess.check_output([self.MAKE_EPISODE, self.library, "Kitchen radio"], text=True).strip()

    def start(self, *arguments):
        return driven.start_studio(self.STUDIO, self.home, *arguments, env=self.env, errors="studio-errors.txt")

    def open(self, appearance, size, stage="edit"):
        self.appearance, self.size = appearance, size
        studio = self.start("--window", size, "--open", self.package, "--stage", stage, "--appearance", appearance)
        self.assertTrue(eventually(lambda: "no-episode" not in studio.status()), "the episode never opened")
        self.assertTrue(eventually(lambda: studio.shown("Message the Producer"), tries=200), "no composer")
        return studio

    def episode_file(self):
        with open(os.path.join(self.package, "episode.json"), "rb") as file:
            return file.read()

    def title(self):
        return json.loads(self.episode_file())["title"]

    def use_fake_claude(self, agent, mcp, ostrel, **env):
        """The fake program as `claude`, beside the MCP client it uses, in a folder the agent engine
        looks in (and nothing else is looked up); `env` adds to the studio's environment."""
        bin = os.path.join(self.folder, "bin")
        os.makedirs(bin)
        shutil.copy(agent, os.path.join(bin, "claude"))
        os.chmod(os.path.join(bin, "claude"), 0o755)
        shutil.copy(mcp, os.path.join(bin, "mcp.py"))
        self.env.update({"OSTREL_BIN": ostrel, "OSTREL_CLI_PATH": bin, **env})
        return bin

    def read_screen(self, crop, psm, scale):
        """The words tesseract reads in `crop` (an ImageMagick geometry) of the screen: grey,
        enlarged and with dark text on light, as it reads best, in both appearances."""
        image = os.path.join(self.folder, "read.png")
        subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", "-colorspace", "Gray", "-resize", scale,
                        image], check=True)
        if self.appearance == "dark":
            subprocess.run(["mogrify", "-negate", image], check=True)
        said = subprocess.run(["tesseract", image, "-", "--psm", psm], capture_output=True, text=True).stdout
        return " ".join(said.split())

    def shot(self, name):
        time.sleep(0.8)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def reads(self, studio, *texts, pattern=None):
        """Whether the panel, read by OCR, shows each of the texts (and matches the pattern), tried
        for up to half a minute."""
        left = max(0, centre(studio.control("Message the Producer"))[0] - 260)
        width, height = (int(n) for n in self.size.split("x"))

        def read():
            # The panel is the window's last column: from a little left of its composer to the edge.
            self.last = self.read_screen(f"{width - left}x{height}+{left}+0", psm="4", scale="200%")
            return all(text.lower() in self.last.lower() for text in texts) and (
                pattern is None or re.search(pattern, self.last) is not None)
        return eventually(read, tries=30, pause=1)

    def send(self, studio, text):
        line = studio.control("Message the Producer")
        self.assertTrue(line, studio.ask("controls"))
        x, y = centre(line)
        for _ in range(10):
            studio.ask(f"drag {x} {y} {x} {y}")
            if eventually(lambda: re.search(r"key=true", studio.ask("focus")), tries=10):
                break
        self.assertTrue(studio.ask("type " + text).startswith("drive typed"), text)
        self.assertTrue(eventually(lambda: studio.shown("Send", "Button")), "no Send")
        studio.click("Send", "Button")

    def thread(self):
        """The person's messages in the stored threads."""
        folder = os.path.join(self.home, ".local", "share", "corvane", "Producer")
        said = []
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if not name.endswith(".json"):
                continue
            with open(os.path.join(folder, name)) as file:
                said += [item["kind"]["mine"]["_0"] for item in json.load(file).get("items", [])
                         if "mine" in item["kind"]]
        return said
