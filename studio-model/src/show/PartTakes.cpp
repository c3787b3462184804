/*
 * Finds the takes that belong to one part of an episode and measures how many raw frames they
 * cover together. Takes without a part are passed over.
 */
#include "VezuveVor/show/PartTakes.hpp"

#include <algorithm>

#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

std::vector<Take> takesIn(const Episode& episode, const EntityID& part) {
  std::vector<Take> found;
  for (const Take& take : episode.takes)
    if (take.part && *take.part == part) found.push_back(take);
  return found;
}

std::int64_t recordedLength(const Episode& episode, const EntityID& part) {
  std::vector<RawRange> ranges;
  for (const Take& take : episode.takes)
    if (take.part && *take.part == part) ranges.push_back(take.raw());
  std::ranges::sort(ranges, {}, &RawRange::start);
  std::int64_t length = 0, reached = 0;
  bool any = false;
  // Sorted by start, overlapping ranges count once: [0, 100) and [50, 120) give 100 + 20 = 120
  // frames.
  for (const RawRange& range : ranges) {
    const std::int64_t from = any ? std::max(range.start, reached) : range.start;
    if (range.end > from) length += range.end - from;
    reached = any ? std::max(reached, range.end) : range.end;
    any = true;
  }
  return length;
}

}  // namespace VezuveVor
