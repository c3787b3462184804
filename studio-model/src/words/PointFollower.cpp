/*
 * Listens to speech and reports which points of a rundown have been talked about. The constructor
 * reduces each point to the words that tell it apart; hear adds new words to recent_ and asks
 * nextCovered, again and again, whether enough of a point's words are there. Words used up by a
 * covered point leave recent_, so they can't count towards the next one.
 */
#include "VezuveVor/words/PointFollower.hpp"

#include <algorithm>

namespace VezuveVor {
namespace {

constexpr std::size_t remembered = 600;  // telling words kept in recent_
constexpr std::size_t candidates = 2;    // uncovered points, in rundown order, that may be covered next
constexpr std::size_t distinctiveEnough = 3;

}  // namespace

PointFollower::PointFollower(std::span<const Given> points, std::unordered_set<EntityID> covered, std::string language)
    : language_(std::move(language)), covered_(std::move(covered)) {
  std::vector<std::vector<std::string>> telling;
  for (const Given& point : points) {
    std::vector<std::string> words;
    for (std::string& word : SpeechMatch::words(point.text, language_))
      if (SpeechMatch::isTelling(word) && std::ranges::find(words, word) == words.end())
        words.push_back(std::move(word));
    telling.push_back(std::move(words));
  }
  // Needs the lists of all points first, since a word is distinctive only if no other point has
  // it. A point left with fewer than three such words keeps its full list, shared words included.
  for (std::size_t p = 0; p < points.size(); ++p) {
    std::vector<std::string> distinctive;
    for (const std::string& word : telling[p]) {
      bool shared = false;
      for (std::size_t q = 0; q < points.size() && !shared; ++q) {
        if (q == p) continue;
        shared =
            std::ranges::any_of(telling[q], [&](const std::string& other) { return SpeechMatch::same(word, other); });
      }
      if (!shared) distinctive.push_back(word);
    }
    points_.push_back(Point{points[p].id, distinctive.size() >= distinctiveEnough ? distinctive : telling[p]});
  }
}

void PointFollower::cover(const EntityID& id) {
  covered_.insert(id);
  // What was said before a point is covered by hand must not count towards the points that follow.
  recent_.clear();
}

std::optional<PointFollower::Found> PointFollower::nextCovered() const {
  std::optional<Found> best;
  std::size_t tried = 0;
  for (std::size_t p = 0; p < points_.size() && tried < candidates; ++p) {
    const Point& point = points_[p];
    if (covered_.contains(point.id)) continue;
    ++tried;
    std::size_t k = point.words.size();
    if (k == 0) continue;
    // One or two words must all be heard, longer lists half rounded up: 3 needs 2 and 5 needs 3.
    std::size_t need = k <= 2 ? k : (k + 1) / 2;
    std::vector<std::size_t> positions;
    for (const std::string& word : point.words) {
      auto heard = std::ranges::find_if(recent_, [&](const std::string& r) { return SpeechMatch::same(r, word); });
      if (heard != recent_.end()) positions.push_back(std::size_t(heard - recent_.begin()));
    }
    if (positions.size() < need) continue;
    std::ranges::sort(positions);
    // The place in recent_ where the needed count is reached. With need = 3 and sorted positions
    // 2, 4, 9, 12 it is 9. The point completed earliest wins, and a tie goes to the one earlier in
    // the rundown.
    std::size_t completed = positions[need - 1];
    if (!best || completed < best->completedAt) best = Found{p, completed};
  }
  return best;
}

std::vector<EntityID> PointFollower::hear(std::span<const HeardWord> heard) {
  for (std::string& word : SpeechMatch::tellingWords(heard, language_)) recent_.push_back(std::move(word));
  if (recent_.size() > remembered)
    recent_.erase(recent_.begin(), recent_.begin() + std::ptrdiff_t(recent_.size() - remembered));
  std::vector<EntityID> result;
  // One call can cover several points, returned in the order they were covered. Each pass adds a
  // point to covered_, which nextCovered skips, so the loop ends.
  while (auto found = nextCovered()) {
    const EntityID& id = points_[found->point].id;
    covered_.insert(id);
    recent_.erase(recent_.begin(), recent_.begin() + std::ptrdiff_t(found->completedAt + 1));
    result.push_back(id);
  }
  return result;
}

}  // namespace VezuveVor
