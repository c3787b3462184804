/*
 * Computes where everything in an episode appears on the edited timeline. A take yields one
 * placement for each piece that the cuts leave of it, a clip always exactly one. Takes come first
 * in the list and clips after them.
 */
#include <algorithm>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/timeline/Placement.hpp"
#include "VezuveVor/document/Resolver.hpp"

namespace VezuveVor {

ClipSpan ClipSpan::of(const Clip& clip, const Resolver& resolve) {
  std::int64_t start = resolve(clip.anchor);
  std::int64_t length = clip.sourceLength;
  if (clip.end)
    length = std::max<std::int64_t>(resolve(*clip.end) - start, 0);
  else if (clip.loop && clip.length)
    length = *clip.length;
  return ClipSpan{start, length};
}

ClipSpan span(const Episode& episode, const Clip& clip) { return ClipSpan::of(clip, Resolver(episode)); }

std::vector<Placement> placements(const Episode& episode) {
  Resolver resolve(episode);
  const TimeMap& map = resolve.map();
  std::vector<Placement> placed;
  // Enough for the worst case, in which every cut splits every take.
  placed.reserve((episode.cuts.size() + 1) * episode.takes.size() + episode.clips.size());

  for (const Take& take : episode.takes) {
    std::int64_t first = take.start + take.from;
    std::int64_t last = take.start + take.to;
    map.forEachPiece(first, last, [&](const TimeMap::Piece& piece) {
      // For a take at 1000 playing [0, 500) with the cut [1200, 1300), the second piece starts at
      // edited 1200 and source frame 300, and only it holds the end.
      placed.push_back(Placement{Placement::Item::take(take.id), take.track, take.source, piece.editedStart,
                                 piece.rawEnd - piece.rawStart, piece.rawStart - take.start, 0, 0, 0, 0,
                                 piece.rawStart == first, piece.rawEnd == last, Fade::none, Fade::none});
    });
  }

  for (const Clip& clip : episode.clips) {
    ClipSpan span = ClipSpan::of(clip, resolve);
    placed.push_back(Placement{Placement::Item::clip(clip.id), clip.track, clip.source, span.start, span.length,
                               clip.sourceStart, clip.loop ? clip.sourceLength : 0,
                               clip.loop ? clip.phase.value_or(0) : 0, std::min(span.length, clip.fadeIn.length),
                               std::min(span.length, clip.fadeOut.length), true, true, clip.fadeIn, clip.fadeOut});
  }
  return placed;
}

}  // namespace VezuveVor
