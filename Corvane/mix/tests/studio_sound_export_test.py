#!/usr/bin/env python3
"""The studio used on this computer and driven from outside as a person would: a recording of
speech under pink noise at -45 dBFS, with a short gap and a six-second pause, is brought in; on the
mix stage Studio sound is on at 70 %; the export sheet exports it. The exported WAV holds Studio
sound: the pause's noise, relative to the speech, lies at least 10 dB lower than in the recording,
and the card's "Noise floor" is the floor of that file. Screenshots of the mix stage and the sheet
in $CORVANE_ARTIFACTS.

  under-xvfb.sh dbus-run-session -- python3 studio_sound_export_test.py CORVANE
"""
import array
import glob
import math
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402

STUDIO = sys.argv[1]
ARTIFACTS = driven.artifacts()
BRING = "Bring a recording, From another app, your phone or Zoom. Go straight to the edit."
SENTENCES = ["Welcome back to the show. Tonight we talk about making radio at home.",
             "I started recording in a cupboard full of winter coats.",
             "After a long pause, we come back to the microphone and keep talking."]
RATE = 48000


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True)


def samples(path):
    """The file's samples as ffmpeg decodes them, its first channel only."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-"], check=True,
                         capture_output=True).stdout
    channels = int(run("ffprobe", "-v", "error", "-show_entries", "stream=channels", "-of", "csv=p=0", path).stdout)
    values = array.array("f")
    values.frombytes(raw)
    return values[::channels]


def level(values, start, end):
    """The RMS level in dBFS of the stretch between the two times, in seconds."""
    part = values[int(start * RATE):int(end * RATE)]
    return 10 * math.log10(sum(v * v for v in part) / len(part))


def floor(values):
    """The noise floor as the mix card measures it: the 5th percentile of the 50-ms levels."""
    levels = sorted(level(values, i * 0.05, (i + 1) * 0.05) for i in range(len(values) // 2400))
    return levels[math.ceil(0.05 * len(levels)) - 1]


class StudioSoundExport(unittest.TestCase):
    def setUp(self):
        self.home, self.library = driven.studio_home(local_use="")
        self.recording, self.speech, self.pause = self.noisy_speech(os.path.join(self.home, "Kitchen radio.wav"))

    def noisy_speech(self, path):
        """Three sentences of festival's voice with 0.6 s and 6 s between them over pink noise at
        -45 dBFS; the file, the stretches of speech and the middle of the long pause."""
        parts, speech, at = [], [], 0.5
        for i, (words, after) in enumerate(zip(SENTENCES, [0.6, 6.0, 0.5])):
            said, wav = os.path.join(self.home, f"said{i}.wav"), os.path.join(self.home, f"s{i}.wav")
            subprocess.run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-o", said], input=words,
                           text=True, check=True)
            # Trimmed to the voice, so the gaps are as long as said.
            run("sox", said, "-r", str(RATE), "-c", "1", "-b", "32", "-e", "float", wav, "norm", "-3",
                "silence", "1", "0.01", "0.1%", "reverse", "silence", "1", "0.01", "0.1%", "reverse")
            length = float(run("soxi", "-D", wav).stdout)
            speech.append((at, at + length))
            parts += [wav, self.silence(after, i)]
            at += length + after
        clean, noise = os.path.join(self.home, "clean.wav"), os.path.join(self.home, "noise.wav")
        run("sox", self.silence(0.5, "lead"), *parts, clean)
        run("sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "32", "-e", "float", noise, "synth",
            str(at), "pinknoise")
        rms = float(re.search(r"RMS lev dB\s+(\S+)", run("sox", noise, "-n", "stats").stderr).group(1))
        run("sox", "-m", "-v", "1", clean, "-v", str(10 ** ((-45 - rms) / 20)), noise, "-b", "24", path)
        pause = (speech[1][1] + 1.5, speech[2][0] - 1.5)
        return path, speech, pause

    def silence(self, seconds, name):
        path = os.path.join(self.home, f"gap-{name}.wav")
        run("sox", "-n", "-r", str(RATE), "-c", "1", "-b", "32", "-e", "float", path, "trim", "0", str(seconds))
        return path

    def pause_below_speech(self, values):
        speech = 10 * math.log10(sum(10 ** (level(values, *s) / 10) for s in self.speech) / len(self.speech))
        return speech - level(values, *self.pause)

    def shot(self, name):
        time.sleep(0.6)
        subprocess.run(["import", "-window", "root", "-crop", "1512x982+0+0", "+repage",
                        os.path.join(ARTIFACTS, name + ".png")], check=False)

    def card_floor(self, studio):
        """The card's "Noise floor" figure once measured: "−NN dB", alone among the texts."""
        figures = [int(m.group(1)) for m in re.finditer(r'drive text "−(\d+) dB" at ', studio.ask("texts dB"))]
        return -figures[0] if len(figures) == 1 else None

    def test_the_export_holds_the_studio_sound_the_card_measured(self):
        studio = driven.start_studio(STUDIO, self.home, "--window", "1512x982", "--appearance", "light",
                                     errors="studio-errors.txt")
        try:
            self.assertTrue(eventually(lambda: studio.shown("New episode"), tries=200))
            studio.ask("key 45 cmd")
            self.assertTrue(eventually(lambda: studio.shown(BRING), tries=200), studio.ask("controls"))
            studio.click(BRING)
            self.assertTrue(eventually(lambda: studio.shown("Choose a file"), tries=200))
            self.assertEqual(studio.ask("bring " + self.recording), "drive bringing 1")
            self.assertTrue(eventually(lambda: studio.status().startswith("drive status sources=1 takes=1 "),
                                       tries=600), studio.status())

            # The mix stage: Studio sound on at its 70 %, and the card's reading of it.
            studio.click("Mix", "Button", exact=True)
            self.assertTrue(eventually(lambda: studio.shown("Strength", "Slider"), tries=200), studio.ask("controls"))
            self.assertTrue(studio.says("After · Studio sound"))
            self.assertIn('drive text "70%"', studio.ask("texts 70%"))
            shown = eventually(lambda: self.card_floor(studio), tries=600, pause=0.5)
            self.assertTrue(shown, studio.ask("texts"))
            self.shot("mix-studio-sound-light")

            # The sheet's export: its button is the "Export" that the heading's opened.
            (heading,) = self.exports(studio)
            studio.click("Export", "Button", exact=True)
            self.assertTrue(eventually(lambda: len(self.exports(studio)) == 2), studio.ask("controls Export"))
            x, y = centre(next(line for line in self.exports(studio) if line != heading))
            studio.ask(f"drag {x} {y} {x} {y}")
            self.assertTrue(eventually(lambda: studio.shown("Show in Files", "Button"), tries=600),
                            studio.ask("texts"))
            self.shot("export-studio-sound-light")
        finally:
            studio.close()

        (wav,) = glob.glob(os.path.join(self.library, "Exports", "*.wav"))
        recorded, exported = samples(self.recording), samples(wav)
        before, after = self.pause_below_speech(recorded), self.pause_below_speech(exported)
        measured = floor(exported)
        print(f"the pause's middle: {level(recorded, *self.pause):.1f} dBFS in the recording, "
              f"{level(exported, *self.pause):.1f} exported; below the speech {before:.1f} dB and {after:.1f} dB; "
              f"the file's noise floor {measured:.1f} dB, the card's {shown} dB", file=sys.stderr)
        self.assertGreaterEqual(after - before, 10.0, "the pause's noise was not lowered against the speech")
        self.assertLessEqual(abs(measured - shown), 1.0, "the card's noise floor is not the file's")

    def exports(self, studio):
        return [line for line in studio.ask("controls Export").split("\n") if line.startswith('drive control Button "Export" ')]


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
