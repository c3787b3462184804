/*
 * Pulls dragged edges to nearby frames of interest: the episode's start, the playhead, the joins
 * and the edges of other placements. The constructor collects these frames once, sorted and
 * without duplicates, which the binary search in snap() needs.
 */
#include "VezuveVor/timeline/Snapper.hpp"

#include <algorithm>

namespace VezuveVor {

namespace {
// The distance between two frames, exact over the whole 64-bit range.
std::uint64_t distance(std::int64_t a, std::int64_t b) {
  // Subtracted as unsigned, because the signed difference of two far apart frames could overflow.
  return a >= b ? std::uint64_t(a) - std::uint64_t(b) : std::uint64_t(b) - std::uint64_t(a);
}
}  // namespace

Snapper::Snapper(std::span<const Placement> placements, const std::optional<Placement::Item>& except,
                 std::int64_t playhead, std::span<const std::int64_t> joins) {
  frames.reserve(placements.size() * 2 + joins.size() + 2);
  frames.push_back(0);
  frames.push_back(playhead);
  frames.insert(frames.end(), joins.begin(), joins.end());
  for (const Placement& p : placements) {
    // Leaves out every piece of the dragged item, or it would snap to its own old place.
    if (except && p.item == *except) continue;
    frames.push_back(p.start);
    frames.push_back(p.end());
  }
  std::ranges::sort(frames);
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

std::optional<std::int64_t> Snapper::snap(std::int64_t frame, std::int64_t tolerance) const {
  auto after = std::ranges::lower_bound(frames, frame);
  // Must come before the conversion to unsigned below, where -1 would become a huge tolerance.
  if (tolerance < 0) return std::nullopt;
  std::optional<std::int64_t> best;
  std::uint64_t bestDistance = 0;
  auto consider = [&](std::int64_t candidate) {
    std::uint64_t d = distance(candidate, frame);
    if (d > std::uint64_t(tolerance)) return;
    // The earlier candidate is considered first, so it keeps a tie.
    if (!best || d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  };
  if (after != frames.begin()) consider(*std::prev(after));
  if (after != frames.end()) consider(*after);
  return best;
}

std::int64_t Snapper::move(std::int64_t start, std::int64_t end, std::int64_t by, std::int64_t tolerance) const {
  auto startSnap = snap(start + by, tolerance);
  auto endSnap = snap(end + by, tolerance);
  if (!startSnap && !endSnap) return by;
  if (startSnap && !endSnap) return *startSnap - start;
  if (!startSnap) return *endSnap - end;
  std::int64_t byStart = *startSnap - start;
  std::int64_t byEnd = *endSnap - end;
  // The smaller correction wins, and the start wins a tie. For a drag by 10, candidates 12 and 9
  // give 9.
  return distance(byEnd, by) < distance(byStart, by) ? byEnd : byStart;
}

}  // namespace VezuveVor
