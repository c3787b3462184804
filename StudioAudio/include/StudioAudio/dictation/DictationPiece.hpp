#pragma once
// How a long recording is recognised: in pieces of a length the recogniser hears well, cut in the
// middle of pauses that the voice activity shows (or, where none comes in time, in the speech).
// Each piece is heard with a little of its neighbours around it (and on into the next piece, where
// the recogniser hears better with its window full) and keeps the words whose middle lies in its
// own stretch, seam to seam, so a word heard at a seam by both pieces is kept once.
#include <cstdint>
#include <span>
#include <vector>

#include "AudioCore/VoiceRegions.hpp"
#include "StudioAudio/dictation/Speech.hpp"

namespace StudioAudio::Dictation {

struct Piece {
  std::int64_t from = 0;      // the first frame heard (48 kHz frames of the recording)
  std::int64_t to = 0;        // the frame after its lap into the next piece
  std::int64_t keepFrom = 0;  // its own stretch: the words whose middle lies here are its own
  std::int64_t keepTo = 0;
  std::int64_t onTo = 0;      // heard on past its lap to here (`heardOn`); 0 where it is not

  bool keeps(std::int64_t start, std::int64_t end) const;
  // The frame after the last one heard.
  std::int64_t heardTo() const { return onTo > to ? onTo : to; }
  bool operator==(const Piece&) const = default;
};

// A piece's own stretch is as long as the recogniser asks (Speech::PieceLengths; the last may be
// shorter); it is heard this far past a pause it is cut in (beyond the pause's middle, the rest of
// the pause and this), or past a cut in speech.
inline constexpr std::int64_t pauseLap = 48000 / 5;
inline constexpr std::int64_t speechLap = 48000 * 3 / 2;
// A pause this long ends a piece once the piece is as long as it, however short that is: after a
// long silence inside a piece the recogniser times the words that follow it too early.
inline constexpr std::int64_t longPause = 48000 * 5;

// A piece heard across no long silence (over two seconds) to a neighbour's voice: from a second
// before its own first voice where such a silence comes before it, and to a second after its own
// last where one follows it. Out of a long silence at a piece's start the recogniser makes up
// words nobody said, and from a moment of the next voice at its end it guesses the next words.
// `voice` in time order.
Piece audible(Piece piece, std::span<const AudioCore::FrameRange> voice);

// A piece heard on past its lap into the next piece's audio, to `window` frames from its first
// one: the recogniser hears a window full of speech better. It ends in the last pause of a fifth
// of a second or more in the 4 s before that, where there is one and all before it is known, not
// in a word. Not across a silence over two seconds long (nor one that long at the end of the
// `known` frames, where it is not known what follows): then to a second past the voice before it.
// How far a piece was heard on before is not kept. `voice` in time order.
Piece heardOn(Piece piece, std::span<const AudioCore::FrameRange> voice, std::int64_t known, std::int64_t window);

// Where the piece after this one begins to hear: as far before their seam as this one is heard
// past it in its lap, and never past the seam (where `audible` ended this one before its
// neighbour's voice).
std::int64_t nextHeardFrom(const Piece& piece);

// The pieces of a recording of about `frames` frames, given its voice regions in time order. The
// first starts at 0 (or by its first voice) and the last reaches to the end, however long the
// recording really is. Each is heard on as the lengths' window asks (`heardOn`).
std::vector<Piece> pieces(std::span<const AudioCore::FrameRange> voice, std::int64_t frames,
                          Speech::PieceLengths lengths = {});

}  // namespace StudioAudio::Dictation
