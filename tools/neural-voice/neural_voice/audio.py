"""Speech as 48 kHz mono samples: Piper's voice resampled by sox, trimmed at its voiced edges,
written as 16-bit WAV."""

import shutil
import subprocess
import wave
from pathlib import Path

import numpy as np

from . import voices

RATE = 48000
WINDOW = RATE // 200  # 5 ms, the grain of the voiced edges
# A window is voiced when its level is within this many dB of the loudest window of the clip
# and above an absolute floor (Piper's silences are near digital silence).
BELOW_LOUDEST_DB = 40.0
FLOOR_DBFS = -60.0
# Piper scales each sentence to full scale; this leaves the resampler headroom.
PEAK = 0.7


def _resample(samples: np.ndarray, rate: int) -> np.ndarray:
    if rate == RATE:
        return samples
    sox = shutil.which("sox")
    if not sox:
        raise SystemExit("neural-voice: sox is not installed (scripts/deps installs it)")
    raw = subprocess.run(
        [sox, "-q", "-t", "raw", "-r", str(rate), "-e", "floating-point", "-b", "32", "-c", "1", "-",
         "-t", "raw", "-r", str(RATE), "-e", "floating-point", "-b", "32", "-c", "1", "-", "rate", "-v"],
        input=samples.astype("<f4").tobytes(), capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype="<f4").copy()


def seed(value: int) -> None:
    """Makes the readings that follow repeat: Piper's noise comes from the runtime's random
    numbers, which start from this seed in every voice loaded after it."""
    import onnxruntime

    onnxruntime.set_seed(value)


def synthesize(voice: str, text: str, length_scale: float | None = None, steady: bool = False) -> np.ndarray:
    """The text in that voice, 48 kHz float samples, as Piper makes it (silence around it kept).
    Piper varies each reading a little at random (from the numbers `seed` starts); a steady one,
    without that noise, is the same every time."""
    from piper import SynthesisConfig

    piper = voices.load(voice)
    noise = 0.0 if steady else None
    config = SynthesisConfig(length_scale=length_scale, noise_scale=noise, noise_w_scale=noise, volume=PEAK)
    chunks = [chunk.audio_float_array for chunk in piper.synthesize(text, syn_config=config)]
    if not chunks:
        return np.zeros(0, dtype=np.float32)
    return _resample(np.concatenate(chunks), piper.config.sample_rate)


def levels(samples: np.ndarray) -> np.ndarray:
    """The level of each 5 ms window in dBFS."""
    count = len(samples) // WINDOW
    if count == 0:
        return np.zeros(0)
    frames = samples[: count * WINDOW].astype(np.float64).reshape(count, WINDOW)
    rms = np.sqrt(np.mean(frames * frames, axis=1))
    return 20 * np.log10(np.maximum(rms, 1e-10))


def voiced(samples: np.ndarray) -> np.ndarray:
    """Which 5 ms windows hold voice."""
    level = levels(samples)
    if len(level) == 0:
        return np.zeros(0, dtype=bool)
    return level > max(level.max() - BELOW_LOUDEST_DB, FLOOR_DBFS)


def voiced_seconds(samples: np.ndarray) -> float:
    """How long the clip is voiced, pauses inside it left out."""
    return float(voiced(samples).sum()) * WINDOW / RATE


def trim(samples: np.ndarray) -> np.ndarray:
    """The clip from its first voiced window to the end of its last one."""
    where = np.flatnonzero(voiced(samples))
    if len(where) == 0:
        return samples[:0]
    return samples[where[0] * WINDOW: (where[-1] + 1) * WINDOW]


def pcm(samples: np.ndarray) -> bytes:
    return (np.clip(samples, -1.0, 1.0) * 32767).round().astype("<i2").tobytes()


class WavWriter:
    """A 48 kHz mono 16-bit WAV written as it is made; `frames` is where the next sample goes.
    The file takes its name only once it is whole."""

    def __init__(self, path: Path):
        self.path = Path(path)
        self.part = self.path.with_name(self.path.name + ".part")
        self.file = wave.open(str(self.part), "wb")
        self.file.setnchannels(1)
        self.file.setsampwidth(2)
        self.file.setframerate(RATE)
        self.frames = 0

    def write(self, samples: np.ndarray) -> None:
        self.write_pcm(pcm(samples))

    def write_pcm(self, data: bytes) -> None:
        self.file.writeframes(data)
        self.frames += len(data) // 2

    def silence(self, seconds: float) -> None:
        self.write(np.zeros(round(seconds * RATE), dtype=np.float32))

    def close(self) -> None:
        self.file.close()
        self.part.replace(self.path)

    def abandon(self) -> None:
        self.file.close()
        self.part.unlink(missing_ok=True)


def write_wav(path: Path, samples: np.ndarray) -> None:
    out = WavWriter(path)
    out.write(samples)
    out.close()
