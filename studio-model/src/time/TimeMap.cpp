/*
 * Translates frames between the raw recording and the edited result, in which the cuts are left
 * out, and edits lists of cuts. The constructor turns the cuts into two running tables, and the
 * lookups in both directions are binary searches over these. The searches need the cuts sorted,
 * without overlaps. The free functions at the end return a new list and leave the given one as it
 * is.
 */
#include "VezuveVor/time/TimeMap.hpp"

#include <algorithm>
#include <limits>

namespace VezuveVor {

TimeMap::TimeMap(std::vector<Cut> cuts) : cuts_(std::move(cuts)) {
  removed_.reserve(cuts_.size() + 1);
  joins_.reserve(cuts_.size());
  std::int64_t total = 0;
  removed_.push_back(total);
  for (const Cut& cut : cuts_) {
    // Where the cut collapses to one edited frame. Cuts [100, 150) and [300, 400) give joins 100
    // and 250, and removed totals 0, 50 and 150.
    joins_.push_back(cut.start - total);
    total += cut.end - cut.start;
    removed_.push_back(total);
  }
}

std::size_t TimeMap::startsAtOrBefore(std::int64_t raw) const {
  auto it =
      std::upper_bound(cuts_.begin(), cuts_.end(), raw, [](std::int64_t f, const Cut& cut) { return f < cut.start; });
  return std::size_t(it - cuts_.begin());
}

std::size_t TimeMap::firstEndingAfter(std::int64_t raw) const {
  auto it =
      std::upper_bound(cuts_.begin(), cuts_.end(), raw, [](std::int64_t f, const Cut& cut) { return f < cut.end; });
  return std::size_t(it - cuts_.begin());
}

std::int64_t TimeMap::edited(std::int64_t raw) const {
  std::size_t k = startsAtOrBefore(raw);
  if (k == 0) return raw;
  // A frame inside a cut has no edited place of its own, so it lands on the join.
  if (raw < cuts_[k - 1].end) return joins_[k - 1];
  return raw - removed_[k];
}

std::optional<std::int64_t> TimeMap::edited(std::span<const Cut> cuts, std::int64_t raw) {
  std::optional<std::int64_t> edited;
  std::int64_t removed = 0;
  std::int64_t previousEnd = std::numeric_limits<std::int64_t>::min();
  for (const Cut& cut : cuts) {
    // Empty, unordered, overlapping and touching cuts are all refused, since a cut must start
    // after the previous end.
    if (cut.start >= cut.end || cut.start <= previousEnd) return std::nullopt;
    previousEnd = cut.end;
    if (edited) continue;  // the rest are walked only to tell that they are in order
    if (cut.start > raw)
      edited = raw - removed;
    else if (raw < cut.end)
      edited = cut.start - removed;
    else
      removed += cut.end - cut.start;
  }
  return edited.value_or(raw - removed);
}

std::int64_t TimeMap::raw(std::int64_t edited) const {
  // A join itself counts as past its cut: with the cut [100, 150), edited 100 gives raw 150, not
  // 100.
  auto k = std::size_t(std::upper_bound(joins_.begin(), joins_.end(), edited) - joins_.begin());
  std::int64_t result = 0;
  // Only a frame at the very top of the 64-bit range could overflow; it stays at the top.
  if (__builtin_add_overflow(edited, removed_[k], &result)) return std::numeric_limits<std::int64_t>::max();
  return result;
}

bool TimeMap::isCut(std::int64_t raw) const {
  std::size_t k = startsAtOrBefore(raw);
  return k >= 1 && raw < cuts_[k - 1].end;
}

std::vector<Cut> adding(std::span<const Cut> cuts, Cut cut) {
  std::vector<Cut> result;
  result.reserve(cuts.size() + 1);
  std::int64_t s = cut.start;
  std::int64_t e = cut.end;
  bool written = false;
  for (const Cut& x : cuts) {
    if (x.end < s) {
      result.push_back(x);
    } else if (e < x.start) {
      if (!written) {
        result.push_back(Cut{s, e});
        written = true;
      }
      result.push_back(x);
    } else {
      // Touching counts as overlapping: adding [150, 200) to [100, 150) gives the one cut [100,
      // 200).
      s = std::min(s, x.start);
      e = std::max(e, x.end);
    }
  }
  if (!written) result.push_back(Cut{s, e});
  return result;
}

std::vector<Cut> removing(std::span<const Cut> cuts, Cut range) {
  std::vector<Cut> result;
  result.reserve(cuts.size() + 1);
  for (const Cut& x : cuts) {
    if (range.start < x.end && x.start < range.end) {
      // Up to two pieces survive: taking [120, 130) out of [100, 150) leaves [100, 120) and [130,
      // 150).
      if (x.start < range.start) result.push_back(Cut{x.start, range.start});
      if (range.end < x.end) result.push_back(Cut{range.end, x.end});
    } else {
      result.push_back(x);
    }
  }
  return result;
}

}  // namespace VezuveVor
