#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "VezuveVor/time/Cut.hpp"

namespace VezuveVor {

// Converts frames between the raw time line (as recorded) and the edited time line (the raw
// time line with every cut taken out and closed up). Built from a normalised cut list: sorted,
// non-empty, non-touching, none before frame 0. The map neither sorts nor merges.
class TimeMap {
 public:
  // One kept stretch of a raw range.
  struct Piece {
    std::int64_t rawStart = 0;
    std::int64_t rawEnd = 0;
    std::int64_t editedStart = 0;
    // The cut that ends this stretch, when a cut begins inside the requested range.
    std::optional<Cut> after;
    bool operator==(const Piece&) const = default;
  };

  TimeMap() : removed_{0} {}
  explicit TimeMap(std::vector<Cut> cuts);

  const std::vector<Cut>& cuts() const { return cuts_; }
  // The edited frame at which the material either side of each cut meets, in cut order.
  const std::vector<std::int64_t>& joinFrames() const { return joins_; }
  // Raw frames removed by all cuts together.
  std::int64_t removedFrames() const { return removed_.back(); }

  std::int64_t edited(std::int64_t raw) const;
  // The same over `cuts` without building a map, in one walk over them; none when they are not
  // sorted, non-empty and apart, which only a map built from them answers.
  static std::optional<std::int64_t> edited(std::span<const Cut> cuts, std::int64_t raw);
  // An edited frame on a join maps to the end of that cut, never into it.
  std::int64_t raw(std::int64_t edited) const;
  bool isCut(std::int64_t raw) const;

  // Calls body(const Piece&) for every kept stretch of the raw range [from, to), in time order.
  template <class Body>
  void forEachPiece(std::int64_t from, std::int64_t to, Body&& body) const {
    if (from >= to) return;
    std::size_t i = firstEndingAfter(from);
    for (; i < cuts_.size(); ++i) {
      const Cut& cut = cuts_[i];
      if (cut.start >= to) break;
      if (from < cut.start) body(Piece{from, cut.start, from - removed_[i], cut});
      if (cut.end >= to) return;
      from = cut.end;
    }
    body(Piece{from, to, from - removed_[i], std::nullopt});
  }

 private:
  std::size_t startsAtOrBefore(std::int64_t raw) const;
  std::size_t firstEndingAfter(std::int64_t raw) const;

  std::vector<Cut> cuts_;
  std::vector<std::int64_t> removed_;  // cuts_.size() + 1 entries, running total of cut lengths
  std::vector<std::int64_t> joins_;    // one per cut
};

// The cut list with one more cut merged in; cuts that overlap or touch it are merged with it.
std::vector<Cut> adding(std::span<const Cut> cuts, Cut cut);
// The cut list with the range taken out of its cuts; touching does not count as overlapping.
std::vector<Cut> removing(std::span<const Cut> cuts, Cut range);

}  // namespace VezuveVor
