#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/base/SharedList.hpp"
#include "VezuveVor/words/SpokenWord.hpp"

namespace VezuveVor {

// A closed range of indices or order positions, both ends included.
struct ClosedRange {
  std::size_t first = 0;
  std::size_t last = 0;
  bool operator==(const ClosedRange&) const = default;
};

// The spoken words in time order, and the clean cuts and sentences found on that order.
// An order position is a place in `order`; every range passed in must lie inside the list.
struct SpokenTimeline {
  SharedList<SpokenWord> words;         // as in Spoken::words, the same storage
  std::vector<std::size_t> order;       // word indices sorted by start, equal starts by index
  std::vector<std::size_t> position;    // for every word index, its order position
  std::vector<std::int64_t> endBefore;  // for every order position, the latest end before it, at least 0

  SpokenTimeline() = default;
  explicit SpokenTimeline(SharedList<SpokenWord> words);

  // The clean cut of exactly these word indices when they are consecutive in time and of one take.
  std::optional<Cut> cut(ClosedRange indices) const;
  // The clean cut of these order positions when they are of one take and clear of their neighbours.
  std::optional<Cut> cutOrder(ClosedRange positions) const;
  // A cut covering these order positions, with no take or overlap conditions.
  std::optional<Cut> cutSpanning(ClosedRange positions) const;
  // The order positions of the sentence that holds the last word starting before the position.
  std::optional<ClosedRange> sentence(std::int64_t before) const;

  bool operator==(const SpokenTimeline&) const = default;
};

}  // namespace VezuveVor
