"""The voices: fetched once from the Hugging Face hub by name, checked, and loaded into Piper."""

import hashlib
import os
import sys
import urllib.error
import urllib.request
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent
LIST = HERE / "voices.txt"
MODEL = "rhasspy/piper-voices"

# What the install script takes as "the hub cannot be reached" rather than a fault of ours.
UNREACHABLE = 77


@dataclass(frozen=True)
class VoiceFile:
    voice: str
    path: str  # inside the model
    size: int
    sha256: str

    @property
    def name(self) -> str:
        return self.path.rsplit("/", 1)[-1]


def listed() -> list[VoiceFile]:
    files = []
    for line in LIST.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].split()
        if line:
            voice, path, size, sha = line
            files.append(VoiceFile(voice, path, int(size), sha))
    return files


def names() -> list[str]:
    return sorted({f.voice for f in listed()})


def folder() -> Path:
    where = os.environ.get("NEURAL_VOICE_VOICES")
    if not where:
        raise SystemExit("neural-voice: NEURAL_VOICE_VOICES is not set; run the launcher that tools/neural-voice/install writes")
    return Path(where)


def url(path: str) -> str:
    hub = os.environ.get("HF_ENDPOINT", "https://huggingface.co").rstrip("/")
    return f"{hub}/{MODEL}/resolve/main/{path}"


def _digest(file: Path) -> str:
    sha = hashlib.sha256()
    with file.open("rb") as stream:
        while block := stream.read(1 << 20):
            sha.update(block)
    return sha.hexdigest()


def _fetch_one(entry: VoiceFile, into: Path) -> None:
    target = into / entry.name
    if target.is_file() and target.stat().st_size == entry.size:
        return  # checked when it was written; the name is only given to a checked file
    part = target.with_name(target.name + ".part")
    address = url(entry.path)
    print(f"neural-voice: fetching {entry.path} ({entry.size / 1e6:.1f} MB) from {address}", file=sys.stderr)
    request = urllib.request.Request(address, headers={"User-Agent": "corvane-neural-voice"})
    try:
        with urllib.request.urlopen(request, timeout=float(os.environ.get("HF_HUB_DOWNLOAD_TIMEOUT", "120"))) as answer, part.open("wb") as out:
            while block := answer.read(1 << 20):
                out.write(block)
    except urllib.error.HTTPError as error:
        part.unlink(missing_ok=True)
        if error.code in (401, 403, 404) or error.code >= 500:
            print(f"neural-voice: the hub does not serve {MODEL}/{entry.path} here (HTTP {error.code})", file=sys.stderr)
            raise SystemExit(UNREACHABLE)
        raise SystemExit(f"neural-voice: fetching {address} failed: HTTP {error.code}")
    except (urllib.error.URLError, TimeoutError, ConnectionError) as error:
        part.unlink(missing_ok=True)
        print(f"neural-voice: the Hugging Face hub cannot be reached ({address}: {error})", file=sys.stderr)
        raise SystemExit(UNREACHABLE)
    size, sha = part.stat().st_size, _digest(part)
    if size != entry.size or sha != entry.sha256:
        part.unlink()
        raise SystemExit(f"neural-voice: {entry.path} from the hub is not the listed file "
                         f"(got {size} bytes, SHA-256 {sha}; voices.txt has {entry.size} bytes, {entry.sha256})")
    part.replace(target)


def fetch() -> None:
    """Every listed voice file into the voices folder, each checked against voices.txt."""
    into = folder()
    into.mkdir(parents=True, exist_ok=True)
    for entry in listed():
        _fetch_one(entry, into)


_loaded: dict[str, object] = {}


def threads() -> int:
    """The runtime's threads: NEURAL_VOICE_THREADS, else two at most. Its default of one a core
    spins every core of a busy machine and runs slower than two."""
    if value := os.environ.get("NEURAL_VOICE_THREADS"):
        return max(1, int(value))
    return max(1, min(2, len(os.sched_getaffinity(0))))


def load(voice: str):
    """The Piper voice of that name, loaded once."""
    if voice not in _loaded:
        import json

        import onnxruntime
        from piper import PiperVoice
        from piper.config import PiperConfig

        files = [f for f in listed() if f.voice == voice]
        if not files:
            raise SystemExit(f"neural-voice: no voice named {voice!r} (there are: {', '.join(names())})")
        model = next(f for f in files if f.name.endswith(".onnx"))
        path = folder() / model.name
        if not path.is_file():
            raise SystemExit(f"neural-voice: {path} is missing; run tools/neural-voice/install")
        options = onnxruntime.SessionOptions()
        options.intra_op_num_threads = threads()
        options.inter_op_num_threads = 1
        config = PiperConfig.from_dict(json.loads(Path(f"{path}.json").read_text(encoding="utf-8")))
        session = onnxruntime.InferenceSession(str(path), sess_options=options, providers=["CPUExecutionProvider"])
        _loaded[voice] = PiperVoice(session=session, config=config)
    return _loaded[voice]
