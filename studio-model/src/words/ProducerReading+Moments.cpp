/*
 * Makes and adjusts moments so that their edges fall on the bounds of words that are still heard.
 * Both ways start from wordBounds, which gives uncut words in raw time; a moment is asked for in
 * edited time but stored in raw time.
 */
#include <algorithm>

#include "VezuveVor/words/ProducerReading.hpp"

namespace VezuveVor {

std::vector<std::pair<std::int64_t, std::int64_t>> ProducerReading::wordBounds() const {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const SpokenWord& word : spoken.words)
    if (word.kind == Transcript::Word::Kind::word && !isCut(word)) out.emplace_back(word.start, word.end);
  // Sorted by start, because spoken.words may keep a voice's sentence whole where tracks overlap.
  // The index steps in trimmed count along this order.
  std::ranges::stable_sort(out, {}, [](const auto& bounds) { return bounds.first; });
  return out;
}

std::optional<Moment> ProducerReading::moment(std::int64_t from, std::int64_t to, std::string title,
                                              std::optional<int> score) const {
  std::vector<std::pair<std::int64_t, std::int64_t>> kept;
  // Only words that lie wholly within the range count; one that straddles an edge is left out.
  for (const auto& bounds : wordBounds())
    if (map.edited(bounds.first) >= from && map.edited(bounds.second) <= to) kept.push_back(bounds);
  if (kept.empty()) return std::nullopt;
  return Moment{EntityID::make('v'),
                kept.front().first,
                kept.back().second,
                std::move(title),
                score,
                true,
                Moment::Behind::cover,
                Moment::Captions::word,
                {Moment::Size::vertical, Moment::Size::square, Moment::Size::wide}};
}

std::optional<Moment> ProducerReading::trimmed(const Moment& moment, std::int64_t start, std::int64_t end) const {
  auto bounds = wordBounds();
  if (bounds.empty()) return std::nullopt;
  auto first = std::ranges::find_if(bounds, [&](const auto& b) { return b.first >= moment.start; });
  if (first == bounds.end()) return std::nullopt;
  std::int64_t i = first - bounds.begin();
  std::int64_t j = -1;
  for (std::int64_t k = std::int64_t(bounds.size()) - 1; k >= 0; --k) {
    if (bounds[std::size_t(k)].second <= moment.end) {
      j = k;
      break;
    }
  }
  if (j < 0 || j < i) return std::nullopt;
  // Counts far outside the list are refused before they are added.
  const std::int64_t count = std::int64_t(bounds.size());
  if (start <= -count || start >= count || end <= -count || end >= count) return std::nullopt;
  // start and end are counts of words, not times, and a negative start reaches further back. With
  // i = 10 and j = 20, start = -2 and end = 1 give words 8 to 21. Both edges may meet on one word
  // but not cross.
  std::int64_t newFirst = i + start, newLast = j + end;
  if (newFirst < 0 || newFirst >= count || newLast < 0 || newLast >= count || newLast < newFirst) return std::nullopt;
  Moment result = moment;
  result.start = bounds[std::size_t(newFirst)].first;
  result.end = bounds[std::size_t(newLast)].second;
  // Nothing comes back when nothing changed. Zero counts can still give a result if the moment's
  // edges were not on word bounds before.
  if (result == moment) return std::nullopt;
  return result;
}

}  // namespace VezuveVor
