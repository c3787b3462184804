"""Episodes: the sentences of a script, each spoken alone, trimmed to its voiced edges and joined
with known silences, and the truth of what was said when."""

import json
import random
import sys
import time
import wave
from pathlib import Path

import numpy as np

from . import audio, script

LEAD = 0.5  # silence before the first sentence and after the last
LONG_GAPS = (0.35, 1.6)  # the long episode's gaps are drawn from this range
LONG_SCALES = (1.0, 0.92, 1.08)  # and its rounds speak at these speeds in turn


ROOM_TONE = 0.3  # seconds of a room's noise floor before and after a sentence (`room`)
ROOM_SILENCE = 0.5  # the shortest silence that holds it; shorter ones stay digital, as an edit leaves them


class Builder:
    """Writes the episode's audio as sentences come and keeps their truth. With `room` (dBFS),
    each sentence is a clip recorded in a room: its noise floor under the voice and for
    ROOM_TONE before and after it, within the silences around it that are long enough."""

    def __init__(self, out: Path, room: float | None = None):
        self.wav = audio.WavWriter(out)
        self.sentences = []
        self.clips: dict[tuple, bytes] = {}  # 16-bit, half the memory of float samples
        self.spoken_seconds = 0.0  # of audio synthesised (not reused)
        self.room = room
        self.noise = np.random.default_rng(0)
        self.toned = False  # whether the last sentence is to be followed by room tone
        self._silence(LEAD, after=False)

    def _tone(self, seconds: float) -> bytes:
        samples = self.noise.standard_normal(round(seconds * audio.RATE)) * 10 ** (self.room / 20)
        return audio.pcm(samples.astype(np.float32))

    def _silence(self, seconds: float, after: bool = True) -> None:
        """The silence before a sentence (after one where `after`), its room tone at its ends."""
        if self.room is None or seconds < ROOM_SILENCE:
            self.wav.silence(seconds)
            return
        tail = ROOM_TONE if after else 0.0
        if tail:
            self.wav.write_pcm(self._tone(tail))
        self.wav.silence(seconds - tail - ROOM_TONE)
        self.wav.write_pcm(self._tone(ROOM_TONE))

    def _under(self, clip: bytes) -> bytes:
        """The clip with the room's noise floor under it."""
        if self.room is None:
            return clip
        voice = np.frombuffer(clip, dtype="<i2").astype(np.float32) / 32767
        floor = self.noise.standard_normal(len(voice)) * 10 ** (self.room / 20)
        return audio.pcm((voice + floor).astype(np.float32))

    def clip(self, voice: str, text: str, length_scale: float | None = None) -> bytes:
        key = (voice, text, length_scale)
        if key not in self.clips:
            samples = audio.synthesize(voice, text, length_scale)
            self.spoken_seconds += len(samples) / audio.RATE
            clip = audio.trim(samples)
            if len(clip) == 0:
                raise SystemExit(f"neural-voice: {voice} said nothing audible for {text!r}")
            self.clips[key] = audio.pcm(clip)
        return self.clips[key]

    def add(self, speaker: str, text: str, gap: float, length_scale: float | None = None, silent: bool = False) -> None:
        """The sentence, or where `silent` as long a silence, left out of the truth (the other
        person's turn as one person's own track of the recording hears it)."""
        clip = self.clip(script.SPEAKERS[speaker], text, length_scale)
        first = self.wav.frames <= round(LEAD * audio.RATE)
        if not first:
            self._silence(gap)
        if silent:
            self.wav.write_pcm(bytes(len(clip)))
            return
        start = self.wav.frames
        self.wav.write_pcm(self._under(clip))
        self.sentences.append({
            "speaker": speaker,
            "voice": script.SPEAKERS[speaker],
            "text": text,
            "words": script.words(text),
            "start": round(start / audio.RATE, 4),
            "end": round(self.wav.frames / audio.RATE, 4),
            "gap_before": LEAD if first else round(gap, 4),
        })

    def finish(self, truth: Path, about: dict) -> dict:
        if self.room is not None:
            self.wav.write_pcm(self._tone(ROOM_TONE))
            self.wav.silence(LEAD - ROOM_TONE)
        else:
            self.wav.silence(LEAD)
        duration = self.wav.frames / audio.RATE
        self.wav.close()
        record = {
            **about,
            "rate": audio.RATE,
            "duration": round(duration, 4),
            "voices": script.SPEAKERS,
            "text": " ".join(s["text"] for s in self.sentences),
            "words": sum(len(s["words"]) for s in self.sentences),
            "sentences": self.sentences,
        }
        part = Path(str(truth) + ".part")
        part.write_text(json.dumps(record, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
        part.replace(truth)
        return record

    def abandon(self) -> None:
        self.wav.abandon()


def _summary(record: dict, out: Path, began: float, spoken: float) -> None:
    took = time.monotonic() - began
    print(json.dumps({"out": str(out), "duration": record["duration"], "sentences": len(record["sentences"]),
                      "words": record["words"], "synthesised_seconds": round(spoken, 1),
                      "took_seconds": round(took, 1)}))


def episode(script_path: Path, out: Path, truth: Path, gap: float, only: str | None = None,
            room: float | None = None, sentences: int | None = None) -> None:
    began = time.monotonic()
    lines = script.parse(script_path)[:sentences]
    builder = Builder(out, room)
    try:
        for line in lines:
            builder.add(line.speaker, line.text, line.pause if line.pause is not None else gap,
                        silent=only is not None and line.speaker != only)
    except BaseException:
        builder.abandon()
        raise
    about = {"script": Path(script_path).name, "gap": gap}
    if only is not None:
        about["only"] = only
    if room is not None:
        about["room"] = room
    if sentences is not None:
        about["sentences_read"] = len(lines)
    record = builder.finish(truth, about)
    _summary(record, out, began, builder.spoken_seconds)


def long(scripts: list[Path], out: Path, truth: Path, minutes: float, seed: int) -> None:
    """About `minutes` of two people talking: every round speaks all the scripts' sentences in a
    new order, the speakers swapped every other round and the speed changing from round to round,
    with gaps drawn at random; a sentence spoken alike before is reused, not synthesised again."""
    began = time.monotonic()
    lines = [line for path in scripts for line in script.parse(path)]
    rng = random.Random(seed)
    builder = Builder(out)
    goal = minutes * 60 - 2 * LEAD
    swap = {"A": "B", "B": "A"}
    try:
        round_ = 0
        while builder.wav.frames / audio.RATE < goal:
            order = lines[:]
            rng.shuffle(order)
            scale = LONG_SCALES[round_ % len(LONG_SCALES)]
            for line in order:
                speaker = swap[line.speaker] if round_ % 2 else line.speaker
                builder.add(speaker, line.text, rng.uniform(*LONG_GAPS), scale)
                if builder.wav.frames / audio.RATE >= goal:
                    break
            round_ += 1
            print(f"neural-voice: round {round_}, {builder.wav.frames / audio.RATE / 60:.1f} min", file=sys.stderr)
    except BaseException:
        builder.abandon()
        raise
    record = builder.finish(truth, {"scripts": [Path(p).name for p in scripts], "seed": seed, "rounds": round_})
    _summary(record, out, began, builder.spoken_seconds)


def tracks(episode_wav: Path, truth: dict, out: Path) -> None:
    """The episode as each speaker's own microphone would have it: channel 1 holds A's sentences,
    channel 2 B's, each silent while the other speaks."""
    try:
        with wave.open(str(episode_wav), "rb") as source:
            if source.getnchannels() != 1 or source.getsampwidth() != 2 or source.getframerate() != audio.RATE:
                raise SystemExit(f"neural-voice: {episode_wav} is not an episode this tool made (48 kHz mono 16-bit)")
            mono = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2")
    except (OSError, wave.Error) as error:
        raise SystemExit(f"neural-voice: cannot read the episode {episode_wav}: {error}")
    both = np.zeros((len(mono), 2), dtype="<i2")
    for sentence in truth["sentences"]:
        start, end = round(sentence["start"] * audio.RATE), round(sentence["end"] * audio.RATE)
        channel = 0 if sentence["speaker"] == "A" else 1
        both[start:end, channel] = mono[start:end]
    part = out.with_name(out.name + ".part")
    with wave.open(str(part), "wb") as file:
        file.setnchannels(2)
        file.setsampwidth(2)
        file.setframerate(audio.RATE)
        file.writeframes(both.tobytes())
    part.replace(out)
