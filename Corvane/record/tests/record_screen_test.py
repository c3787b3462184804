#!/usr/bin/env python3
"""The studio opened at the record stage of an episode with a plan of two parts (talking points,
then a script), beside a private PipeWire whose virtual source hears a 440 Hz tone, driven from
outside: one source shows; "Record" (or R) starts a take, the button then reads "Stop recording"
and the clock runs; M and "Mark a retake" land in the part's counts; pressing again stops, and the
episode holds one more take under the undo step "record", whose file carries the tone (read with
ffprobe and ffmpeg's level meter). Space ticks a point; the script part follows; recording the
last part moves the window to the edit stage. The keys keep working after a click on the page, and
SIGTERM or SIGINT during a take quit as the window's close button does: the take is kept. Screenshots light and dark at 1512x982 and 1180x700
in $CORVANE_ARTIFACTS.

Run inside a display, in a network of its own where the studio signs in against the scripted test
backend (test_backend.py), beside a private PipeWire (with-pipewire.sh, which gives the session bus):
  own-network.sh HOST... -- under-xvfb.sh with-pipewire.sh python3 record_screen_test.py CORVANE \
      MAKE_EPISODE DOCUMENT BACKEND
"""
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import eventually, settled  # noqa: E402
from test_backend import signed_in  # noqa: E402

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND = sys.argv[1:5]
SIGNED_IN = {}
ARTIFACTS = driven.artifacts()
PLAN = {"parts": [
    {"id": "p1", "title": "Welcome", "note": "", "script": "", "points": [
        {"id": "o1", "text": "Say hello and name the show", "detail": "Night Shift, episode one", "said": False},
        {"id": "o2", "text": "Why we record at night", "detail": "", "said": False},
        {"id": "o3", "text": "What comes next", "detail": "", "said": False}]},
    {"id": "p2", "title": "The kitchen", "note": "", "points": [],
     "script": "We start in the kitchen.\nThe kettle is on.\nThat is where the best talks happen."}]}


def setUpModule():
    if not os.environ.get("CORVANE_PIPEWIRE_TEST"):
        raise unittest.SkipTest("needs the private PipeWire of with-pipewire.sh")
    SIGNED_IN["env"], SIGNED_IN["backend"] = signed_in(STUDIO, DOCUMENT, BACKEND)
    tone = os.path.join(driven.scratch(), "tone.wav")
    subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", tone, "synth", "600", "sine", "440", "vol", "0.5"], check=True)
    SIGNED_IN["player"] = subprocess.Popen(["pw-play", "--target", "testsink", tone])
    linked = eventually(lambda: subprocess.run(["pw-link", "testsink:monitor_FL", "testsource:input_MONO"],
                                               capture_output=True).returncode == 0 or
                        "testsource:input_MONO" in subprocess.run(["pw-link", "-l"], capture_output=True,
                                                                  text=True).stdout, tries=100, pause=0.1)
    assert linked, "the sink's monitor never fed the source"


def tearDownModule():
    if "player" in SIGNED_IN:
        SIGNED_IN["player"].kill()
    if "backend" in SIGNED_IN:
        SIGNED_IN["backend"].close()


class RecordScreen(unittest.TestCase):
    def setUp(self):
        self.home, library = driven.studio_home()
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Night talk"], text=True).strip()
        document = self.document()
        document["rundown"] = PLAN
        with open(os.path.join(self.package, "episode.json"), "w") as file:
            json.dump(document, file)

    def open(self, appearance, size="1512x982"):
        return driven.start_studio(STUDIO, self.home, "--window", size, "--open", self.package, "--stage", "record",
                                   "--appearance", appearance, env=SIGNED_IN["env"], errors="studio.log")

    def document(self):
        with open(os.path.join(self.package, "episode.json")) as file:
            return json.load(file)

    def shot(self, name):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name + ".png")], check=False)

    def field(self, studio, name):
        return studio.status().split(f" {name}=")[1].split(" ")[0]

    def recorded(self):
        """The seconds in the longest take on the disk so far (mono 32-bit float at 48 kHz)."""
        folder = os.path.join(self.package, "takes")
        sizes = [os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder) if name.endswith(".caf")] \
            if os.path.isdir(folder) else []
        return max([0] + sizes) / (48000 * 4)

    def record_buttons(self, studio):
        """The transport's record button by its label (the stage switch's "Record" comes first)."""
        return [line for line in studio.ask("controls Record").split("\n") if line.startswith("drive control Button")]

    def ready(self, studio):
        self.assertTrue(eventually(lambda: studio.shown("Next point (Space)", "Button"), tries=200), studio.ask("controls"))
        self.assertEqual(len([b for b in self.record_buttons(studio) if '"Record"' in b]), 2, studio.ask("controls"))
        # One meter: its source button names the virtual source.
        self.assertTrue(eventually(lambda: studio.shown("testsource", "Button"), tries=100), studio.ask("controls"))

    def test_a_take_from_the_button_and_the_keys(self):
        studio = self.open("dark")
        try:
            self.ready(studio)
            self.assertTrue(studio.shown("Welcome", "Button"), "the part's chip")
            self.shot("record-points-dark-1512x982")

            # Space ticks the first point between takes: one plan step on the disk.
            self.assertTrue(studio.ask("key 49").startswith("drive pressed"))
            self.assertTrue(eventually(lambda: self.document()["rundown"]["parts"][0]["points"][0]["said"]),
                            "Space ticked nothing")
            self.assertEqual(self.field(studio, "undo"), "plan")

            # Record from the button; the clock runs while the tone is heard.
            self.assertEqual(studio.ask("press Record#2"), "drive pressed Record#2")
            self.assertTrue(eventually(lambda: studio.shown("Stop recording", "Button"), tries=200),
                            studio.ask("controls"))
            self.assertFalse(studio.shown("Edit what I have"), "no way out mid-take")
            self.assertFalse(studio.shown("Add a source"))
            # By the take on the disk, not by the clock: a busy machine records later than it is asked.
            self.assertTrue(eventually(lambda: self.recorded() >= 2, tries=600), f"{self.recorded()} s recorded")
            self.assertTrue(studio.ask("key 46").startswith("drive pressed"))
            self.assertEqual(studio.ask("press Mark a retake"), "drive pressed Mark a retake")
            self.assertTrue(studio.shown("Pause", "Button"))
            self.shot("record-recording-dark-1512x982")
            self.assertTrue(eventually(lambda: self.recorded() >= 3.2, tries=600), f"{self.recorded()} s recorded")
            self.assertEqual(studio.ask("press Stop recording"), "drive pressed Stop recording")
            self.assertTrue(eventually(lambda: self.field(studio, "undo") == "record", tries=200), studio.status())
            self.assertEqual(self.field(studio, "takes"), "1")
            # The step is shown before its save lands in the document, which then holds the take
            # and its marks.
            document = settled(self.document, lambda document: len(document["takes"]) == 1)
            takes = document["takes"]
            self.assertEqual(len(takes), 1)
            path = os.path.join(self.package, "takes", takes[0]["source"] + ".caf")
            self.assertTrue(os.path.exists(path), os.listdir(os.path.join(self.package, "takes")))
            probe = json.loads(subprocess.check_output(
                ["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path], text=True))
            self.assertEqual(probe["streams"][0]["sample_rate"], "48000")
            self.assertGreater(float(probe["format"]["duration"]), 2.5)
            levels = subprocess.run(["ffmpeg", "-nostats", "-i", path, "-af", "astats", "-f", "null", "-"],
                                    capture_output=True, text=True).stderr
            peak = float(re.search(r"Peak level dB: (-?[\d.]+)", levels).group(1))
            self.assertGreater(peak, -12, "the take holds the tone")
            self.assertEqual(sorted(m["kind"] for m in document["marks"]), ["marker", "retake"])

            # The next part to record is the script: R records it, R pauses, "Resume" and the
            # record button go on; with every part recorded the window moves to editing.
            self.shot("record-script-dark-1512x982")
            self.assertTrue(studio.ask("key 15").startswith("drive pressed"))
            self.assertTrue(eventually(lambda: studio.shown("Stop recording", "Button"), tries=200))
            studio.ask("key 49")
            time.sleep(1.5)
            self.assertTrue(studio.ask("key 15").startswith("drive pressed"))
            self.assertTrue(eventually(lambda: studio.shown("Resume", "Button"), tries=200), studio.ask("controls"))
            self.assertTrue(eventually(lambda: self.field(studio, "takes") == "2", tries=200), studio.status())
            self.assertEqual(studio.ask("press Stop recording"), "drive pressed Stop recording")
            self.assertTrue(eventually(lambda: not studio.shown("Next point (Space)"), tries=200),
                            "the window stayed on the record stage")
            self.assertEqual(self.field(studio, "takes"), "2")
        finally:
            studio.close()

    def click_the_lane(self, studio):
        """A click on the voice lane under the deck, which is no control of its own: at 1512x982
        it lies 127 points below the transport's record button."""
        buttons = [b for b in self.record_buttons(studio) if '"Record"' in b or '"Stop recording"' in b
                   or '"Resume"' in b]
        self.assertTrue(buttons, studio.ask("controls"))
        x, y = driven.centre(buttons[-1])
        studio.ask(f"drag {x} {y + 127} {x} {y + 127}")

    def test_the_keys_after_a_click_and_a_quit_by_signal(self):
        for number, ending in enumerate((signal.SIGTERM, signal.SIGINT), start=1):
            studio = self.open("dark")
            try:
                self.ready(studio)
                # After a click on the page R starts a take, M drops a marker and R pauses it.
                self.click_the_lane(studio)
                self.assertTrue(studio.ask("focus").startswith("drive focus RecordScreen"), studio.ask("focus"))
                self.assertTrue(studio.ask("key 15").startswith("drive pressed"))
                self.assertTrue(eventually(lambda: studio.shown("Stop recording", "Button"), tries=200),
                                studio.ask("controls"))
                time.sleep(1.5)
                self.click_the_lane(studio)
                self.assertTrue(studio.ask("key 46").startswith("drive pressed"))
                self.assertTrue(studio.ask("key 15").startswith("drive pressed"))
                self.assertTrue(eventually(lambda: studio.shown("Resume", "Button"), tries=200), studio.ask("controls"))
                # The end of a desktop session (SIGTERM) or Ctrl+C (SIGINT) during the take: it is
                # finished and listed, and the studio ends well.
                studio.process.send_signal(ending)
                self.assertEqual(studio.process.wait(timeout=60), 0)
                self.assertEqual(len(self.document()["takes"]), number)
                self.assertEqual([m["kind"] for m in self.document()["marks"]], ["marker"] * number)
            finally:
                studio.close()

    def test_a_show_of_two_with_two_microphones_through_a_rate_change(self):
        """A show made for "Me and a co-host" whose remembered list holds only the microphone the
        sound check chose, with a second microphone plugged in: the second is the co-host's at once,
        the add-source panel offers no stream of the studio's own, a take goes on while another
        program moves the graph to 44.1 kHz (a marker where it did), and the episode's two voice
        tracks are "You" and "Co-host", neither left empty."""
        subprocess.run(["pw-cli", "create-node", "adapter",
                        "{ factory.name=support.null-audio-sink node.name=cohostmic node.description=cohostmic "
                        "media.class=Audio/Source/Virtual object.linger=true audio.position=[MONO] }"],
                       check=True, capture_output=True)
        try:
            self.assertTrue(eventually(lambda: subprocess.run(["pw-link", "testsink:monitor_FR", "cohostmic:input_MONO"],
                                                              capture_output=True).returncode == 0, tries=100,
                                       pause=0.1), "the second microphone never heard the tone")
            self.show_of_two()
        finally:
            subprocess.run(["pw-metadata", "-n", "settings", "0", "clock.force-rate", "0"], capture_output=True)
            self.unplug("cohostmic")

    def unplug(self, node):
        """Removes the node of that name, as unplugging its device does."""
        nodes = subprocess.run(["pw-cli", "ls", "Node"], capture_output=True, text=True).stdout
        found = re.search(r'id (\d+),[^\n]*\n(?:[^\n]*\n){0,8}?[^\n]*node.name = "%s"' % node, nodes)
        if found:
            subprocess.run(["pw-cli", "destroy", found.group(1)], capture_output=True)

    def recorded_since(self, document):
        """The seconds in the longest take on the disk that the document does not hold yet."""
        known = {take["source"] + ".caf" for take in document["takes"]}
        folder = os.path.join(self.package, "takes")
        sizes = [os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)
                 if name.endswith(".caf") and name not in known]
        return max([0] + sizes) / (48000 * 4)

    def show_of_two(self):
        self.home, library = driven.studio_home(shows=({"id": "A2", "name": "Two of us", "people": "cohost",
                                                        "episodes": []},))
        self.package = subprocess.check_output([MAKE_EPISODE, library, "Two talk"], text=True).strip()
        document = self.document()
        document["rundown"] = PLAN
        voice = next(track for track in document["tracks"] if track["kind"] == "voice")
        second = dict(voice, id="t_second", name="")
        document["tracks"].insert(document["tracks"].index(voice) + 1, second)
        with open(os.path.join(self.package, "episode.json"), "w") as file:
            json.dump(document, file)
        # What the sound check leaves: its one microphone, unnamed, as the remembered list.
        remembered = json.dumps([{"id": "5A0C0E3E-2C57-4F6B-9E0A-3B1D7C2A9F11", "label": "testsource",
                                  "origin": {"device": {"uid": "testsource", "channel": 0, "line": False}}}],
                                separators=(",", ":"))
        os.makedirs(os.path.dirname(driven.settings_file(self.home)), exist_ok=True)
        with open(driven.settings_file(self.home), "a") as conf:
            conf.write('[General]\nrecordSources="@ByteArray(%s)"\n' % remembered.replace('"', '\\"'))
        studio = self.open("light")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Next point (Space)", "Button"), tries=200),
                            studio.ask("controls"))
            self.assertTrue(eventually(lambda: studio.says("Co-host") and studio.says("You"), tries=100),
                            studio.ask("texts"))
            self.assertTrue(studio.shown("cohostmic", "Button"), studio.ask("controls"))
            self.shot("record-two-light-1512x982")
            self.assertEqual(studio.ask("press Add a source"), "drive pressed Add a source")
            self.assertTrue(eventually(lambda: studio.shown("Name of this source", "TextField")), studio.ask("controls"))
            self.assertTrue(studio.shown("pw-play"), studio.ask("controls"))
            self.assertFalse(studio.shown("Corvane", "Button"), "the studio offered its own sound: " + studio.ask("controls"))
            self.shot("record-two-adding-light-1512x982")
            self.assertEqual(studio.ask("press Cancel"), "drive pressed Cancel")
            self.assertTrue(eventually(lambda: not studio.shown("Name of this source", "TextField")))

            self.assertEqual(studio.ask("press Record#2"), "drive pressed Record#2")
            self.assertTrue(eventually(lambda: studio.shown("Stop recording", "Button"), tries=200),
                            studio.ask("controls"))
            self.assertTrue(eventually(lambda: self.recorded() >= 1.5, tries=600), f"{self.recorded()} s recorded")
            subprocess.run(["pw-metadata", "-n", "settings", "0", "clock.force-rate", "44100"], check=True,
                           capture_output=True)
            before = self.recorded()
            self.assertTrue(eventually(lambda: self.recorded() >= before + 2.5, tries=600),
                            f"{self.recorded()} s recorded")
            self.assertTrue(studio.shown("Stop recording", "Button"), "the take ended: " + studio.ask("controls"))
            self.assertFalse(studio.shown("Another app changed the microphone"), studio.ask("controls"))
            self.shot("record-two-rate-changed-light-1512x982")
            self.assertEqual(studio.ask("press Stop recording"), "drive pressed Stop recording")
            self.assertTrue(eventually(lambda: self.field(studio, "takes") == "2", tries=200), studio.status())
            document = settled(self.document, lambda document: len(document["takes"]) == 2)
            voices = [track for track in document["tracks"] if track["kind"] == "voice"]
            self.assertEqual([track["name"] for track in voices], ["You", "Co-host"])
            self.assertEqual(sorted(take["track"] for take in document["takes"]), sorted(t["id"] for t in voices),
                             "a voice track left empty")
            self.assertIn("marker", [mark["kind"] for mark in document["marks"]], "no mark where the stream changed")
            for take in document["takes"]:
                path = os.path.join(self.package, "takes", take["source"] + ".caf")
                probe = json.loads(subprocess.check_output(
                    ["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path], text=True))
                self.assertEqual(probe["streams"][0]["sample_rate"], "48000")
                self.assertGreater(float(probe["format"]["duration"]), 3.5, path)
            # A take that ends by itself: the co-host's microphone unplugged in the middle of it. What
            # both recorded is kept, and the edit stage right after draws every take's wave.
            self.assertTrue(eventually(lambda: studio.shown("Record", "Button"), tries=200), studio.ask("controls"))
            self.assertEqual(studio.ask("press Record#2"), "drive pressed Record#2")
            self.assertTrue(eventually(lambda: studio.shown("Stop recording", "Button"), tries=200),
                            studio.ask("controls"))
            self.assertTrue(eventually(lambda: self.field(studio, "takes") == "2" and self.recorded_since(document) >= 1.5,
                                       tries=600), studio.status())
            self.unplug("cohostmic")
            self.assertTrue(eventually(lambda: studio.says("A microphone went away"), tries=300), studio.ask("texts"))
            document = settled(self.document, lambda document: len(document["takes"]) == 4)
            self.assertEqual(len(document["takes"]), 4)
            studio.click("Edit what I have")
            time.sleep(2)
            self.shot("record-two-edit-light-1512x982")
        finally:
            studio.close()

    def test_the_big_wave_the_panel_and_screenshots(self):
        for appearance, size in [("light", "1512x982"), ("light", "1180x700"), ("dark", "1180x700")]:
            studio = self.open(appearance, size)
            try:
                self.ready(studio)
                # The retake hint is never drawn over the meter beside it, or anything else.
                time.sleep(0.5)
                hints = driven.frames(studio, "let me try that again")
                if size == "1512x982":
                    self.assertTrue(hints, studio.whole("frames"))
                for _, _, hint in hints:
                    over = [(role, name, box) for role, name, box in driven.frames(studio, "")
                            if driven.overlap(box, hint) and "let me try that again" not in name]
                    self.assertEqual(over, [], f"over the hint {hint}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                if size == "1180x700":
                    self.assertEqual(driven.nothing_laid_over_beside_the_producer(studio), [], f"{size} beside the Producer")
                self.shot(f"record-points-{appearance}-{size}")
                self.assertEqual(studio.ask("press Add a source"), "drive pressed Add a source")
                self.assertTrue(eventually(lambda: studio.shown("Name of this source", "TextField")), studio.ask("controls"))
                self.assertTrue(studio.shown("pw-play"), "the playing program is offered: " + studio.ask("controls"))
                self.shot(f"record-adding-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                self.assertEqual(studio.ask("press Cancel"), "drive pressed Cancel")
                self.assertTrue(eventually(lambda: not studio.shown("Name of this source", "TextField")))
                self.assertEqual(studio.ask("press Hide script"), "drive pressed Hide script")
                self.assertTrue(eventually(lambda: studio.shown("Show script")))
                self.assertEqual(driven.nothing_laid_over(studio), [], size)
                self.shot(f"record-wave-{appearance}-{size}")
                if size == "1512x982":
                    self.assertEqual(studio.ask("press Show script"), "drive pressed Show script")
                    # Leaving the stage lets the episode go.
                    studio.click("Studio")
                    self.assertTrue(eventually(lambda: studio.status() == "drive status no-episode", tries=100),
                                    studio.status() + "\n" + studio.ask("controls"))
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
