#pragma once
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/words/SpeechMatch.hpp"

namespace VezuveVor {

// Ticks off the rundown's talking points as they are talked about: a point is covered once
// enough of the words that set it apart from the other points have been heard.
class PointFollower {
 public:
  struct Point {
    EntityID id;
    std::vector<std::string> words;  // the words whose hearing covers the point
    bool operator==(const Point&) const = default;
  };
  struct Given {
    EntityID id;
    std::string text;
  };

  PointFollower(std::span<const Given> points, std::unordered_set<EntityID> covered, std::string language);

  // Ticks a point by hand; nothing heard before counts toward the next point.
  void cover(const EntityID& id);
  // The ids of the points the newly heard words covered, in the order they were covered.
  std::vector<EntityID> hear(std::span<const HeardWord> heard);

  const std::unordered_set<EntityID>& covered() const { return covered_; }
  const std::vector<Point>& points() const { return points_; }
  const std::vector<std::string>& recent() const { return recent_; }

 private:
  struct Found {
    std::size_t point;
    std::size_t completedAt;  // position in recent_
  };
  std::optional<Found> nextCovered() const;

  std::vector<Point> points_;
  std::string language_;
  std::unordered_set<EntityID> covered_;
  std::vector<std::string> recent_;
};

}  // namespace VezuveVor
