#!/usr/bin/env python3
"""The settings page's "Transcription on this computer" in the studio as built, used on this
computer, against the local stand-in for the Hugging Face hub (fake_hub.py, named by HF_ENDPOINT)
serving the models' tests' made-up model slowly: Download with the bar, its size and time left;
Cancel mid-way and Download again, which asks the hub only for the rest; the model installed and
used for English, the download going on while the page is closed; Remove with its question; a chosen folder taken in, and one picked in the real folder dialog; hearing recordings as they are brought in turned off and on. Screenshots light and dark
in $CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 speech_models_test.py CORVANE MAKE_MODEL_FOLDER FAKE_HUB
"""
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO, MAKE_FOLDER, FAKE_HUB = sys.argv[1:4]
ARTIFACTS = driven.artifacts()
SHARED = {}
TINY = "Tiny English"


def setUpModule():
    folder = driven.scratch()
    served = os.path.join(folder, "served")
    subprocess.run([MAKE_FOLDER, served], check=True)
    log = os.path.join(folder, "requests.log")
    # About 40 KB a second: the made-up model takes some seconds to come.
    hub = subprocess.Popen(["python3", FAKE_HUB, served, "--slow", "1024", "25", "--log", log],
                           stdout=subprocess.PIPE, text=True)
    SHARED.update(served=served, log=log, hub=hub, port=int(hub.stdout.readline()))
    env = dict(os.environ, HF_ENDPOINT=f"http://127.0.0.1:{SHARED['port']}")
    SHARED["env"] = driven.private_xdg(env, folder)


def tearDownModule():
    SHARED["hub"].kill()
    SHARED["hub"].wait()


def requests():
    if not os.path.exists(SHARED["log"]):
        return []
    with open(SHARED["log"]) as log:
        return log.read().splitlines()


def done_bytes(text):
    """The bytes done a progress line names ("24 KB of 256 KB · about 6 s left")."""
    match = re.search(r'"([\d.,]+) (bytes?|KB|MB) of ', text)
    if not match:
        return None
    return float(match.group(1).replace(",", "")) * {"byte": 1, "bytes": 1, "KB": 1e3, "MB": 1e6}[match.group(2)]


class SpeechModels(unittest.TestCase):
    def open(self, appearance, home):
        studio = driven.start_studio(STUDIO, home, "--window", "1512x982", "--appearance", appearance,
                                     env=SHARED["env"], errors=f"speech-models-{appearance}.log")
        self.assertTrue(eventually(lambda: studio.shown("Night Shift")), "the studio never showed")
        self.settings_page(studio)
        return studio

    def settings_page(self, studio):
        studio.ask("key 40 cmd")
        self.assertTrue(eventually(lambda: studio.shown("Settings, ")))
        studio.click("Settings, ")
        self.assertTrue(eventually(lambda: studio.shown("Open Sound check", "Button")), "no settings page")
        if studio.shown("Hide Producer", "Button"):
            studio.click("Hide Producer", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Show Producer", "Button")), "the Producer stayed open")
        # The card ends the page: scrolled into view as a person would.
        self.scroll_down(studio, 20)
        self.assertTrue(eventually(lambda: studio.shown("Show in Files", "Button")), "the card is not in view")

    def scroll_down(self, studio, clicks):
        """The page scrolled by the mouse wheel, as a person would."""
        subprocess.run(["xdotool", "mousemove", "900", "600", "click", "--repeat", str(clicks), "--delay", "40", "5"],
                       check=True)
        time.sleep(0.5)

    def shot(self, name):
        time.sleep(1.0)
        subprocess.run(["import", "-window", "root", "-crop", "1512x982+0+0", os.path.join(ARTIFACTS, name + ".png")],
                       check=False)

    def progress(self, studio):
        return "\n".join(line for line in studio.ask("texts left").split("\n") if " of " in line)

    def test_download_cancel_resume_remove(self):
        home = driven.studio_home(local_use="")[0]
        models = os.path.join(home, ".local", "share", "corvane", "models", "whisper")
        studio = self.open("light", home)
        try:
            self.assertTrue(studio.says("No speech model is on this computer yet"))
            self.assertTrue(studio.says("Speed here not measured yet"))
            self.shot("speech-models-light")

            studio.click("Download " + TINY, "Button")
            # The bar moves: its line names more bytes done, and the time left.
            first = eventually(lambda: done_bytes(self.progress(studio)), tries=200)
            self.assertTrue(first, studio.ask("texts of"))
            self.assertTrue(eventually(lambda: (done_bytes(self.progress(studio)) or 0) > first, tries=200),
                            "the download never moved")
            self.shot("speech-models-downloading-light")
            studio.click("Cancel " + TINY, "Button")
            self.assertTrue(eventually(lambda: studio.shown("Download again " + TINY, "Button"), tries=200),
                            "Cancel did not stop the download")
            self.assertTrue(studio.says("Stopped at"))
            self.assertFalse(os.path.exists(os.path.join(models, "whisper-tiny.en.bin")))
            before = len(requests())

            studio.click("Download again " + TINY, "Button")
            self.assertTrue(eventually(lambda: studio.shown("Cancel " + TINY, "Button")), "the download never started")
            # The download goes on while the page is closed, and shows again when it opens.
            studio.click("Studio")
            self.assertTrue(eventually(lambda: studio.status() == "drive status no-episode"), "home never showed")
            self.settings_page(studio)
            self.assertTrue(eventually(lambda: studio.shown("Remove " + TINY, "Button"), tries=400),
                            "the model was never installed")
            self.assertTrue(studio.says("Used for English"))
            self.assertTrue(os.path.exists(os.path.join(models, "whisper-tiny.en.bin")))
            # The stopped file went on from its bytes.
            self.assertTrue(any("bytes=" in line for line in requests()[before:]), requests())
            self.assertFalse(studio.says("No speech model is on this computer yet"))
            self.shot("speech-models-installed-light")

            # Remove asks once.
            studio.click("Remove " + TINY, "Button")
            self.assertTrue(eventually(lambda: studio.shown("Keep", "Button", exact=True)), "Remove asked nothing")
            self.assertTrue(os.path.exists(os.path.join(models, "whisper-tiny.en.bin")))
            self.shot("speech-models-remove-light")
            studio.click("Remove " + TINY, "Button")
            self.assertTrue(eventually(lambda: studio.shown("Download " + TINY, "Button")), "the model stayed")
            self.assertFalse(os.path.exists(os.path.join(models, "whisper-tiny.en.bin")))
            # Nothing is left of it; the partial downloads' folder may stay, empty.
            left = [name for name in os.listdir(models) if name != ".partial"]
            left += os.listdir(os.path.join(models, ".partial")) if os.path.isdir(os.path.join(models, ".partial")) else []
            self.assertEqual(left, [])
        finally:
            studio.close()

    def test_a_chosen_folder_in_the_dark(self):
        home = driven.studio_home(local_use="")[0]
        studio = self.open("dark", home)
        try:
            self.assertTrue(studio.ask("choose " + SHARED["served"]).startswith("drive chosen"))
            studio.click("Choose a folder", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Remove " + TINY, "Button"), tries=200),
                            "the chosen folder was not taken in")
            self.assertTrue(studio.says("Used for English"))
            self.shot("speech-models-dark")
            # Recordings brought in are heard at once unless this is turned off; the choice is kept.
            hear = "Transcribe recordings as soon as they are brought in"
            kept = lambda: open(driven.settings_file(home)).read() if os.path.exists(driven.settings_file(home)) else ""
            self.assertNotIn("hearOnImport=false", kept())
            studio.click(hear, "CheckBox")
            self.assertTrue(eventually(lambda: "hearOnImport=false" in kept()), kept())
            self.shot("speech-models-hear-off-dark")
            studio.click(hear, "CheckBox")
            self.assertTrue(eventually(lambda: "hearOnImport=true" in kept()), kept())
            models = os.path.join(home, ".local", "share", "corvane", "models", "whisper")
            self.assertTrue(studio.says(models), "the folder is not named")
            studio.click("Show in Files", "Button")
        finally:
            studio.close()

    def test_a_folder_picked_in_the_real_dialog(self):
        """"Choose a folder…" opens the real folder dialog: the folder above the served one typed into
        its path, the served folder picked in its list and opened is taken in."""
        home = driven.studio_home(local_use="")[0]
        studio = self.open("light", home)
        try:
            studio.click("Choose a folder…", "Button")
            self.assertTrue(eventually(studio.dialog_open), "no folder dialog\n" + studio.ask("controls"))
            self.assertEqual(studio.ask("key 37 cmd"), "drive pressed 37 cmd")
            self.assertTrue(eventually(lambda: studio.ask("focus").startswith("drive focus TextField")),
                            studio.ask("focus"))
            self.assertTrue(studio.ask("type " + os.path.dirname(SHARED["served"])).startswith("drive typed "))
            self.assertEqual(studio.ask("key 36"), "drive pressed 36")
            served = os.path.basename(SHARED["served"])
            listed = lambda: [line for line in studio.ask("texts " + served).split("\n")
                              if line.startswith(f'drive text "{served}" at ')]
            self.assertTrue(eventually(listed), "the folder is not listed\n" + studio.ask("controls"))
            x, y = centre(listed()[0])
            studio.ask(f"drag {x} {y} {x} {y}")
            self.shot("speech-models-folder-dialog-light")
            studio.click("Open", "Button", exact=True)
            self.assertTrue(eventually(lambda: studio.shown("Remove " + TINY, "Button"), tries=200),
                            "the picked folder was not taken in\n" + studio.ask("controls"))
            self.assertFalse(studio.dialog_open())
            self.assertTrue(studio.says("Used for English"))
            self.shot("speech-models-chosen-light")
        finally:
            studio.close()

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
