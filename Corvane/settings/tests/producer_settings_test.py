#!/usr/bin/env python3
"""The settings page's "What powers the Producer" in the studio as built, signed in against the
scripted test backend and driven from outside: the four brain rows, a brain that cannot run
refused, the local model named by its address (a Python fake of an OpenAI-compatible server on
127.0.0.1) and then chosen, and "file:///x" refused. Screenshots light and dark at 1512x982 and
1180x700 in $CORVANE_ARTIFACTS.

  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 producer_settings_test.py \
      CORVANE LOCAL_MODEL_FAKE DOCUMENT BACKEND
"""
import glob
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402
from test_backend import click_until_focused, signed_in  # noqa: E402

STUDIO, FAKE, DOCUMENT, BACKEND = sys.argv[1:5]
ARTIFACTS = driven.artifacts()
SHARED = {}


def setUpModule():
    SHARED["env"], SHARED["backend"] = signed_in(STUDIO, DOCUMENT, BACKEND)
    SHARED["model"] = subprocess.Popen(["python3", FAKE], stdout=subprocess.PIPE, text=True)
    SHARED["port"] = int(SHARED["model"].stdout.readline())


def tearDownModule():
    SHARED["backend"].close()
    SHARED["model"].kill()
    SHARED["model"].wait()


class Studio(driven.Studio):
    def fill(self, name, text):
        line = self.control(name, "TextField")
        assert line, f"no field {name} in\n" + self.ask("controls")
        click_until_focused(self, line)
        # What the field held goes first.
        for _ in range(60):
            self.ask("key 51")
        assert self.ask("type " + text).startswith("drive typed"), text


# The studios' --home folders: with --home the user settings lie under it.
HOMES = []


def stored(env, key):
    """The value the studio keeps under a settings key, or None."""
    roots = [env["XDG_CONFIG_HOME"]] + [os.path.join(home, ".config") for home in HOMES]
    paths = [p for root in roots for p in glob.glob(os.path.join(root, "**", "*.conf"), recursive=True)]
    for path in paths:
        with open(path) as conf:
            for line in conf:
                if line.startswith(key + "="):
                    return line.split("=", 1)[1].strip()
    return None


class ProducerSettings(unittest.TestCase):
    def open(self, appearance, size, panel=False):
        home = driven.studio_home()[0]
        HOMES.append(home)
        studio = Studio([STUDIO, "--drive", "--window", size, "--home", home, "--appearance", appearance],
                        env=SHARED["env"])
        self.assertTrue(eventually(lambda: studio.shown("Night Shift")), "the studio never showed")
        studio.ask("key 40 cmd")
        self.assertTrue(eventually(lambda: studio.shown("Settings, ")))
        studio.click("Settings, ")
        self.assertTrue(eventually(lambda: studio.shown("Built-in model", "Button")), "no brain rows")
        # Clicked at once after the palette's choice, while the palette fades out: the click
        # reaches the toggle beneath.
        if not panel and studio.shown("Hide Producer", "Button"):
            studio.click("Hide Producer", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Show Producer", "Button")), "the Producer stayed open")
        return studio

    def shot(self, name, size):
        time.sleep(0.8)
        subprocess.run(["import", "-window", "root", "-crop", size + "+0+0", os.path.join(ARTIFACTS, name + ".png")],
                       check=False)

    def test_rows_choosing_and_the_local_model(self):
        env = SHARED["env"]
        studio = self.open("light", "1512x982")
        try:
            # The rows are drawn anew when the brains' state changes: a row may be between two drawings.
            for name in ("Built-in model", "Claude Code", "Codex", "Hosted Producer"):
                self.assertTrue(eventually(lambda: studio.shown(name, "Button")), name)
            self.shot("producer-settings-light-1512", "1512x982")
            # Claude Code is not on this machine: choosing it is refused.
            studio.click("Claude Code", "Button")
            time.sleep(0.3)
            self.assertNotEqual(stored(env, "producer.brain"), "claudeCode")
            # The built-in brain cannot run before a local model is named (the rows may be drawn anew
            # after the refusal).
            self.assertTrue(eventually(lambda: studio.shown("Built-in model", "Button")), "Built-in model")
            studio.click("Built-in model", "Button")
            time.sleep(0.3)
            self.assertNotEqual(stored(env, "producer.brain"), "builtIn")

            # An address that may not be named is refused, saying why, and nothing is kept.
            studio.fill("Local model", "file:///x")
            studio.click("Use", "Button", exact=True)
            time.sleep(0.5)
            self.assertIsNone(stored(env, "producer.localModel.url"))
            self.shot("producer-settings-refused-light", "1512x982")

            # The fake server on this computer is named: the built-in brain becomes ready and is chosen.
            studio.fill("Local model", f"http://127.0.0.1:{SHARED['port']}/v1")
            studio.fill("Model name", "qwen2.5-7b")
            studio.click("Use", "Button", exact=True)
            self.assertTrue(eventually(lambda: stored(env, "producer.localModel.url") is not None))
            self.assertEqual(stored(env, "producer.localModel.model"), "qwen2.5-7b")
            # Chosen once its models list answers: a brain that cannot run is never chosen.
            def choose():
                line = studio.control("Built-in model", "Button")
                if line:
                    x, y = centre(line)
                    studio.ask(f"drag {x} {y} {x} {y}")
                return stored(env, "producer.brain") == "builtIn"
            self.assertTrue(eventually(choose, tries=40, pause=0.25), stored(env, "producer.brain"))
            self.shot("producer-settings-local-light-1512", "1512x982")
        finally:
            studio.close()

    def test_dark_and_narrow(self):
        for appearance, size in (("dark", "1512x982"), ("dark", "1180x700"), ("light", "1180x700")):
            studio = self.open(appearance, size)
            try:
                self.assertTrue(eventually(lambda: studio.shown("Hosted Producer", "Button")))
                self.shot(f"producer-settings-{appearance}-{size.split('x')[0]}", size)
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if (appearance, size) == ("dark", "1180x700"):
                    # Beside the Producer panel too, in the room it leaves.
                    studio.click("Show Producer", "Button")
                    self.assertTrue(eventually(lambda: studio.shown("Message the Producer")), "the panel is closed")
                    self.assertEqual(driven.nothing_laid_over(studio), [], "beside the Producer")
                    self.shot("producer-settings-beside-panel-dark-1180", size)
            finally:
                studio.close()
        # With the Producer panel lying over the page at 1180x700, the page's controls stand left of it.
        studio = self.open("light", "1180x700", panel=True)
        try:
            self.assertTrue(eventually(lambda: studio.shown("Message the Producer")), "the panel is closed")
            panel = centre(studio.control("Message the Producer"))[0] - 170
            for name in ("Look again", "Use"):
                line = studio.control(name, "Button", exact=True)
                self.assertTrue(line, name + "\n" + studio.ask("controls"))
                self.assertLess(centre(line)[0], panel, name + " lies under the Producer panel")
            self.shot("producer-settings-beside-panel-light-1180", "1180x700")
            self.assertEqual(driven.nothing_laid_over(studio), [])
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
