#pragma once
#include <cstdint>
#include <unordered_map>

#include "VezuveVor/document/Anchor.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace VezuveVor {

struct Episode;

// Turns an anchor into a frame on the edited time line of one episode.
class Resolver {
 public:
  explicit Resolver(const Episode& episode);
  Resolver(TimeMap map, const Episode& episode);

  std::int64_t operator()(const Anchor& anchor) const;

  // The latest edited end of any take (0 when there are none or all lie before 0).
  std::int64_t end() const { return end_; }
  // The same end of the episode's takes on `map`, without resolving anchors.
  static std::int64_t end(const TimeMap& map, const Episode& episode);
  const TimeMap& map() const { return map_; }

 private:
  TimeMap map_;
  std::unordered_map<EntityID, std::int64_t> takeStart_;  // the later take wins on a repeated id
  std::int64_t end_ = 0;
};

}  // namespace VezuveVor
