/*
 * Places several recordings of the same event on one time line, from pairwise measurements of
 * offset and speed. The recording with the most agreement becomes the reference, and the others
 * are joined to it one by one over the strongest remaining link. Finally all places are shifted so
 * that the earliest recording starts at 0. A recording that no chain of links reaches is returned
 * as not placed.
 */
#include "VezuveVor/timeline/LineUp.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "base/Rounding.hpp"

namespace VezuveVor::LineUp {

namespace {

// own frame = a + b * reference frame
struct Mapping {
  double a = 0;
  double b = 1;
};

// Speed must be above zero because the mappings divide by it, and both indices are checked here
// because place() uses them without looking again.
bool usable(const Pair& pair, std::int64_t count) {
  return pair.first >= 0 && pair.first < count && pair.second >= 0 && pair.second < count &&
         pair.first != pair.second && std::isfinite(pair.offset) && std::isfinite(pair.speed) && pair.speed > 0;
}

std::int64_t saturatingAdd(std::int64_t x, std::int64_t y) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(x, y, &sum)) return sum;
  return y < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

std::vector<Placed> place(std::int64_t count, std::span<const Pair> pairs) {
  if (count <= 0) return {};
  auto n = static_cast<std::size_t>(count);

  std::vector<Pair> links;
  for (const Pair& pair : pairs)
    if (usable(pair, count)) links.push_back(pair);

  std::vector<std::int64_t> support(n, 0);
  for (const Pair& link : links) {
    support[std::size_t(link.first)] = saturatingAdd(support[std::size_t(link.first)], link.agreed);
    support[std::size_t(link.second)] = saturatingAdd(support[std::size_t(link.second)], link.agreed);
  }
  std::size_t reference = 0;
  // On a tie the lower index stays the reference.
  for (std::size_t i = 1; i < n; ++i)
    if (support[i] > support[reference]) reference = i;

  std::vector<std::optional<Mapping>> mappings(n);
  mappings[reference] = Mapping{0, 1};
  std::size_t mapped = 1;
  for (;;) {
    const Pair* best = nullptr;
    for (const Pair& link : links) {
      bool firstMapped = mappings[std::size_t(link.first)].has_value();
      bool secondMapped = mappings[std::size_t(link.second)].has_value();
      // A useful link has exactly one mapped end. With both mapped it would add nothing, and with
      // neither there is nothing to build on yet.
      if (firstMapped == secondMapped) continue;
      if (best == nullptr || link.agreed > best->agreed) best = &link;
    }
    if (best == nullptr) break;
    auto first = std::size_t(best->first);
    auto second = std::size_t(best->second);
    if (mappings[first]) {
      auto [a, b] = *mappings[first];
      // A link says second frame = offset + speed * first frame; the other branch solves this for
      // the first.
      mappings[second] = Mapping{best->offset + best->speed * a, best->speed * b};
    } else {
      auto [a, b] = *mappings[second];
      mappings[first] = Mapping{(a - best->offset) / best->speed, b / best->speed};
    }
    ++mapped;
  }

  std::vector<Placed> result(n, Placed{0, 1, false});
  if (mapped <= 1) return result;
  std::vector<double> places(n, 0);
  double earliest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    if (!mappings[i]) continue;
    // The reference frame at which this recording's own frame 0 falls. With offset 480 and speed 1
    // the second recording lies at -480, so after the shift it is at 0 and the reference at 480.
    places[i] = -mappings[i]->a / mappings[i]->b;
    if (places[i] < earliest) earliest = places[i];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!mappings[i]) continue;
    result[i] = Placed{rounding::roundedClamped(places[i] - earliest), mappings[i]->b, true};
  }
  return result;
}

}  // namespace VezuveVor::LineUp
