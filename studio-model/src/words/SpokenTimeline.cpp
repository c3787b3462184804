/*
 * Puts spoken words in order of time and turns stretches of them into cuts whose edges lie midway
 * between the speech and its neighbours. The constructor builds the shared tables: order leads
 * from time position to word index, position leads back, and endBefore holds the latest end among
 * earlier words. cut() takes word indices and passes positions on to cutOrder(), while
 * cutSpanning() and sentence() work in positions directly.
 */
#include "VezuveVor/words/SpokenTimeline.hpp"

#include <algorithm>
#include <numeric>

namespace VezuveVor {
namespace {

constexpr std::int64_t overlapAllowed = 2400;  // 50 ms of neighbouring speech may run into a stretch
constexpr std::int64_t sentenceGap = 48000;    // a second of silence ends a sentence

}  // namespace

SpokenTimeline::SpokenTimeline(SharedList<SpokenWord> list) : words(std::move(list)) {
  const std::size_t n = words.size();
  order.resize(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return words[i].start; });
  position.resize(n);
  endBefore.resize(n);
  std::int64_t latest = 0;
  for (std::size_t k = 0; k < n; ++k) {
    position[order[k]] = k;
    // Stored before this word is added, so it covers earlier words only. The maximum is needed
    // because a long word can outlast later ones: after ends 900 and 500 the next entry is 900.
    endBefore[k] = latest;
    latest = std::max(latest, words[order[k]].end);
  }
}

// Gives no cut if the stretch mixes takes or if neighbouring speech runs into it by more than the
// allowance. Expects first <= last, both valid positions.
std::optional<Cut> SpokenTimeline::cutOrder(ClosedRange positions) const {
  const std::size_t f = positions.first, l = positions.last;
  const SpokenWord& first = words[order[f]];
  std::int64_t s = first.start;
  std::int64_t e = first.end;
  for (std::size_t k = f; k <= l; ++k) {
    const SpokenWord& word = words[order[k]];
    if (word.take != first.take) return std::nullopt;
    e = std::max(e, word.end);
  }
  if (f > 0 && s + overlapAllowed < endBefore[f]) return std::nullopt;
  // After the last word there is no neighbour, so the cut ends with the speech itself.
  std::int64_t next = l + 1 < order.size() ? words[order[l + 1]].start : e;
  if (next < e - overlapAllowed) return std::nullopt;
  // With s = 10000 and earlier speech ending at 8000 the cut starts at 9000. If that speech
  // overlaps, the minimum gives s, and the cut starts at the word.
  std::int64_t before = f == 0 ? s : std::min(s, endBefore[f]);
  std::int64_t after = std::max(e, next);
  Cut cut{(s + before) / 2, (e + after) / 2};
  if (cut.start >= cut.end) return std::nullopt;
  return cut;
}

// Unlike cutOrder(), accepts mixed takes and any overlap; only an empty cut is refused.
std::optional<Cut> SpokenTimeline::cutSpanning(ClosedRange positions) const {
  const std::size_t f = positions.first, l = positions.last;
  std::int64_t s = words[order[f]].start;
  std::int64_t e = words[order[f]].end;
  for (std::size_t k = f; k <= l; ++k) e = std::max(e, words[order[k]].end);
  std::int64_t before = f > 0 ? std::min(s, endBefore[f]) : s;
  std::int64_t after = l + 1 < order.size() ? std::max(e, words[order[l + 1]].start) : e;
  Cut cut{(s + before) / 2, (e + after) / 2};
  if (cut.start >= cut.end) return std::nullopt;
  return cut;
}

std::optional<Cut> SpokenTimeline::cut(ClosedRange indices) const {
  std::size_t lowest = position[indices.first], highest = lowest;
  for (std::size_t i = indices.first; i <= indices.last; ++i) {
    lowest = std::min(lowest, position[i]);
    highest = std::max(highest, position[i]);
  }
  // Positions are distinct, so the two spreads agree only when no outside word falls in between.
  // Indices 4 to 6 at positions 4, 5 and 7 give 3 against 2, hence no cut.
  if (highest - lowest != indices.last - indices.first) return std::nullopt;
  return cutOrder({lowest, highest});
}

// Finds the sentence up to the last word that starts before the given time, as time positions.
// From that word it walks back until the previous one ends a sentence, belongs to another take or
// lies a second away.
std::optional<ClosedRange> SpokenTimeline::sentence(std::int64_t before) const {
  auto starting = std::ranges::partition_point(order, [&](std::size_t i) { return words[i].start < before; });
  std::size_t count = std::size_t(starting - order.begin());
  if (count == 0) return std::nullopt;
  std::size_t b = count - 1;
  std::size_t n = b;
  while (n > 0) {
    const SpokenWord& previous = words[order[n - 1]];
    const SpokenWord& current = words[order[n]];
    if (previous.endsSentence() || previous.take != current.take || current.start - previous.end >= sentenceGap) break;
    --n;
  }
  return ClosedRange{n, b};
}

}  // namespace VezuveVor
