#include "StudioAudio/dictation/DictationPiece.hpp"

#include <algorithm>
#include <optional>

#include "VezuveVor/time/Frames.hpp"

namespace StudioAudio::Dictation {
namespace {

struct Seam {
  std::int64_t at = 0;
  std::int64_t lap = 0;
};

// The pauses between voice regions, in time order.
std::vector<AudioCore::FrameRange> pausesOf(std::span<const AudioCore::FrameRange> voice) {
  std::vector<AudioCore::FrameRange> pauses;
  std::int64_t spoken = 0;  // where the voice heard so far ends
  bool any = false;
  for (const AudioCore::FrameRange& region : voice) {
    if (region.end <= region.start) continue;
    if (any && region.start > spoken) pauses.push_back({spoken, region.start});
    spoken = any ? std::max(spoken, region.end) : region.end;
    any = true;
  }
  return pauses;
}

// A silence this long before a piece's own words is not heard but for the last second of it.
constexpr std::int64_t longSilence = 2 * VezuveVor::framesPerSecond;
constexpr std::int64_t leadIn = VezuveVor::framesPerSecond;
// A piece heard on ends in the middle of the last pause this wide within this much of the length
// asked, where there is one: heard to a word cut off, the recogniser made up words or said the
// last ones again, and timed them early enough to be kept.
constexpr std::int64_t endingPause = VezuveVor::framesPerSecond / 5;
constexpr std::int64_t endingReach = 4 * VezuveVor::framesPerSecond;

}  // namespace

Piece audible(Piece piece, std::span<const AudioCore::FrameRange> voice) {
  std::int64_t spoken = piece.from;  // where the voice before the piece's own ends
  std::int64_t heardFrom = piece.from;
  std::optional<std::int64_t> ownEnd;  // where its own voice ends, once it has begun
  for (const AudioCore::FrameRange& region : voice) {
    if (region.end <= region.start || region.end <= piece.from) continue;
    if (region.start >= piece.to) break;
    const bool own = region.end > piece.keepFrom && region.start < piece.keepTo;
    if (!ownEnd) {
      if (region.start - spoken > longSilence) heardFrom = region.start - leadIn;
      spoken = std::max(spoken, region.end);
      if (own) ownEnd = region.end;
    } else if (own) {
      ownEnd = std::max(*ownEnd, region.end);
    } else {
      // The next piece's first voice, heard only across a short pause.
      if (region.start - *ownEnd > longSilence) piece.to = *ownEnd + leadIn;
      break;
    }
  }
  piece.from = heardFrom;
  return piece;
}

Piece heardOn(Piece piece, std::span<const AudioCore::FrameRange> voice, std::int64_t known, std::int64_t window) {
  const std::int64_t until = piece.from + window;
  piece.onTo = 0;  // drawn again from where the piece starts now
  if (window <= 0 || until <= piece.to) return piece;
  // Short of `until` only where all before it is known: a pause found so far may not be the last.
  const bool whole = known <= 0 || known >= until;
  std::int64_t spoken = piece.from;     // where the voice heard so far ends
  std::optional<std::int64_t> silence;  // where a long silence past its lap begins
  std::optional<std::int64_t> pause;    // the middle of the last pause an end may be in
  for (const AudioCore::FrameRange& region : voice) {
    if (region.end <= region.start || region.end <= piece.from) continue;
    const std::int64_t gap = region.start - spoken, middle = spoken + gap / 2;
    if (region.start >= piece.to && region.start < until && gap > longSilence) {
      silence = spoken;
      break;
    }
    if (gap >= endingPause && middle > std::max(piece.to, until - endingReach) && middle < until) pause = middle;
    if (region.start >= until) break;
    spoken = std::max(spoken, region.end);
  }
  if (!silence && known > 0 && known < until && known - spoken > longSilence) silence = spoken;
  const std::int64_t onTo = silence ? *silence + leadIn : pause && whole ? *pause : until;
  piece.onTo = onTo > piece.to ? onTo : 0;
  return piece;
}

std::int64_t nextHeardFrom(const Piece& piece) {
  return std::max<std::int64_t>(piece.keepTo - std::max<std::int64_t>(piece.to - piece.keepTo, 0), 0);
}

bool Piece::keeps(std::int64_t start, std::int64_t end) const {
  const std::int64_t middle = start + (std::max(end, start) - start) / 2;
  return keepFrom <= middle && middle < keepTo;
}

std::vector<Piece> pieces(std::span<const AudioCore::FrameRange> voice, std::int64_t frames,
                          Speech::PieceLengths lengths) {
  const std::vector<AudioCore::FrameRange> pauses = pausesOf(voice);
  std::vector<Seam> seams;
  for (std::int64_t start = 0;;) {
    // The first long pause in reach, else the widest pause whose middle falls within the lengths
    // a piece may have, or the latest one that is wide enough.
    std::optional<AudioCore::FrameRange> widest, latestEnough, long_;
    for (const AudioCore::FrameRange& pause : pauses) {
      const std::int64_t middle = pause.start + (pause.end - pause.start) / 2;
      if (middle > start + lengths.longest || (frames > 0 && middle >= frames)) break;
      if (pause.end - pause.start >= longPause && middle > start + longPause) {
        long_ = pause;
        break;
      }
      if (middle <= start + lengths.shortest) continue;
      if (!widest || pause.end - pause.start > widest->end - widest->start) widest = pause;
      if (lengths.enoughPause > 0 && pause.end - pause.start >= lengths.enoughPause) latestEnough = pause;
    }
    if (!long_ && frames - start <= lengths.longest) break;
    if (long_) widest = long_, latestEnough.reset();
    const std::optional<AudioCore::FrameRange> cut = latestEnough ? latestEnough : widest;
    Seam seam = cut ? Seam{cut->start + (cut->end - cut->start) / 2, (cut->end - cut->start) / 2 + pauseLap}
                    : Seam{start + lengths.longest, speechLap};
    seams.push_back(seam);
    start = seam.at;
  }
  std::vector<Piece> out;
  for (std::size_t k = 0; k <= seams.size(); ++k) {
    Piece piece;
    piece.keepFrom = k == 0 ? 0 : seams[k - 1].at;
    piece.from = k == 0 ? 0 : std::max<std::int64_t>(seams[k - 1].at - seams[k - 1].lap, 0);
    piece.keepTo = k == seams.size() ? VezuveVor::timeLimit : seams[k].at;
    piece.to = k == seams.size() ? VezuveVor::timeLimit : seams[k].at + seams[k].lap;
    out.push_back(heardOn(audible(piece, voice), voice, frames, lengths.window));
  }
  return out;
}

}  // namespace StudioAudio::Dictation
