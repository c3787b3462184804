"""neural-voice: test speech from a neural voice (Piper) and scores of what a recogniser heard."""

import argparse
import json
import os
import sys
from pathlib import Path

TEXTS = Path(__file__).resolve().parent.parent / "texts"


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="neural-voice", description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)

    commands.add_parser("fetch", help="fetch the voices from the Hugging Face hub into the voices folder, checked")

    speak = commands.add_parser("speak", help="one text in one voice as a 48 kHz mono 16-bit WAV")
    speak.add_argument("--voice", required=True, choices=["john", "ljspeech"])
    speak.add_argument("--text", required=True)
    speak.add_argument("--out", required=True, type=Path)
    speak.add_argument("--seed", type=int, default=1, help="the reading's random numbers (1): the same seed, the same audio")

    episode = commands.add_parser("episode", help="a two-voice script as one WAV and its truth")
    episode.add_argument("--script", required=True, type=Path)
    episode.add_argument("--out", required=True, type=Path)
    episode.add_argument("--truth", required=True, type=Path)
    episode.add_argument("--gap", type=float, default=0.6, help="seconds between sentences where the script sets no pause (0.6)")
    episode.add_argument("--only", choices=["A", "B"],
                         help="one speaker's own track: the other's sentences are silence, left out of the truth")
    episode.add_argument("--sentences", type=int, metavar="N", help="the script's first N sentences alone")
    episode.add_argument("--room", type=float, metavar="DBFS",
                         help="each sentence a clip recorded in a room with this noise floor (under its voice and "
                              "0.3 s either side, in silences of 0.5 s or more; shorter ones stay digital)")
    episode.add_argument("--seed", type=int, default=1, help="the readings' random numbers (1): the same seed, the same audio")

    long = commands.add_parser("long", help="a long two-person episode from the texts' sentences in varied order")
    long.add_argument("--out", required=True, type=Path)
    long.add_argument("--truth", required=True, type=Path)
    long.add_argument("--minutes", type=float, default=60.0)
    long.add_argument("--seed", type=int, default=1, help="the order, speeds, gaps and readings (1)")
    long.add_argument("--script", type=Path, action="append",
                      help="a script to draw sentences from (again for more; the texts' episode and timings by default)")

    tracks = commands.add_parser("tracks", help="an episode as two channels, each speaker on their own (A first)")
    tracks.add_argument("--episode", required=True, type=Path, help="the episode's WAV")
    tracks.add_argument("--truth", required=True, type=Path, help="the episode's truth")
    tracks.add_argument("--out", required=True, type=Path)

    score = commands.add_parser("score", help="what a recogniser heard against an episode's truth, as JSON")
    score.add_argument("--truth", required=True, type=Path)
    score.add_argument("--heard", required=True, type=Path, help="cvtool dictate --words output, or plain text")
    score.add_argument("--speaker", choices=["A", "B"], help="score only this speaker's sentences")
    score.add_argument("--tolerance", type=float, default=0.15, help="seconds a sentence's edges may be off (0.15)")
    score.add_argument("--last", type=float, default=30.0, help="seconds at the end scored alone (30)")
    score.add_argument("--max-wer", type=float)
    score.add_argument("--max-wer-last", type=float)
    score.add_argument("--min-timing", type=float)
    score.add_argument("--min-fillers", type=float)
    score.add_argument("--min-sentences", type=float, help="the least share of sentences heard in at least one word")
    score.add_argument("--max-misplaced", type=int, metavar="N",
                       help="the most sentences heard out of their own time or heard twice")
    score.add_argument("--max-loops", type=int, metavar="N",
                       help="the most phrases heard over and over in a row (three times, a word five) that were not said so")

    fillers = commands.add_parser("fillers", help="whether the voices say the script's \"um\" and \"uh\" audibly")
    fillers.add_argument("--script", type=Path, default=TEXTS / "episode.txt")
    return parser


def _writable(*paths: Path) -> None:
    """Refuses, before any work, an output whose folder is not there to write in."""
    for path in paths:
        folder = path.parent
        if not folder.is_dir() or not os.access(folder, os.W_OK):
            raise SystemExit(f"neural-voice: cannot write {path}: {folder} is not a folder this can write in")


def _truth(path: Path) -> dict:
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        raise SystemExit(f"neural-voice: cannot read the truth {path}: {error}")


def main() -> int:
    args = _parser().parse_args()
    _writable(*[getattr(args, name) for name in ("out", "truth") if getattr(args, name, None) is not None])
    if getattr(args, "seed", None) is not None:
        from . import audio

        audio.seed(args.seed)
    if args.command == "fetch":
        from . import voices

        voices.fetch()
        return 0
    if args.command == "speak":
        from . import audio

        samples = audio.synthesize(args.voice, args.text)
        if audio.voiced_seconds(samples) == 0:
            print(f"neural-voice: {args.voice} said nothing audible for {args.text!r}", file=sys.stderr)
            return 1
        audio.write_wav(args.out, samples)
        return 0
    if args.command == "episode":
        from . import episode

        if args.gap < 0:
            raise SystemExit("neural-voice: --gap must not be negative")
        if args.sentences is not None and args.sentences < 1:
            raise SystemExit("neural-voice: --sentences must be 1 or more")
        if args.room is not None and not args.room < 0:
            raise SystemExit("neural-voice: --room is a level below full scale, in dBFS (such as -66)")
        episode.episode(args.script, args.out, args.truth, args.gap, args.only, args.room, args.sentences)
        return 0
    if args.command == "long":
        from . import episode

        if args.minutes <= 0:
            raise SystemExit("neural-voice: --minutes must be more than 0")
        episode.long(args.script or [TEXTS / "episode.txt", TEXTS / "timings.txt"], args.out, args.truth, args.minutes, args.seed)
        return 0
    if args.command == "tracks":
        from . import episode

        episode.tracks(args.episode, _truth(args.truth), args.out)
        return 0
    if args.command == "score":
        from . import score

        truth = _truth(args.truth)
        if args.speaker:
            truth["sentences"] = [s for s in truth["sentences"] if s["speaker"] == args.speaker]
        heard, times = score.read_heard(args.heard)
        result = score.score(truth, heard, times, args.tolerance, args.last)
        print(json.dumps(result, indent=1, ensure_ascii=False))
        missed = score.check(result, args.last, args.max_wer, args.max_wer_last, args.min_timing, args.min_fillers,
                             args.min_sentences, args.max_misplaced, args.max_loops)
        for sentence in missed:
            print(f"neural-voice: missed: {sentence}", file=sys.stderr)
        return 1 if missed else 0
    if args.command == "fillers":
        from . import fillers

        return 0 if fillers.check(args.script) else 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
