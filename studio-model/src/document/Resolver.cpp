/*
 * Turns an anchor into a frame on the edited timeline, using a TimeMap built from the episode's
 * cuts, the takes' start frames and the edited end.
 */
#include "VezuveVor/document/Resolver.hpp"

#include <algorithm>

#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

Resolver::Resolver(const Episode& episode) : Resolver(TimeMap(episode.cuts), episode) {}

// The parameter has been moved from by the time end_ is computed, so end() must be given map_, and
// map_ must be declared before end_ in the class.
Resolver::Resolver(TimeMap map, const Episode& episode) : map_(std::move(map)), end_(end(map_, episode)) {
  takeStart_.reserve(episode.takes.size());
  for (const auto& take : episode.takes) takeStart_[take.id] = take.start;
}

// The latest take end after mapping, or 0 without takes. A take with start 1000 and to 500
// contributes map.edited(1500).
std::int64_t Resolver::end(const TimeMap& map, const Episode& episode) {
  std::int64_t end = 0;
  for (const auto& take : episode.takes) end = std::max(end, map.edited(take.start + take.to));
  return end;
}

std::int64_t Resolver::operator()(const Anchor& anchor) const {
  struct Visit {
    const Resolver& r;
    std::int64_t operator()(const Anchor::Voice& voice) const {
      auto it = r.takeStart_.find(voice.take);
      // A take that is not in the episode counts as starting at 0.
      std::int64_t start = it == r.takeStart_.end() ? 0 : it->second;
      // The offset is added after the mapping, so it counts edited frames and cuts do not shorten
      // it.
      return r.map_.edited(start + voice.frame) + voice.offset;
    }
    std::int64_t operator()(const Anchor::Raw& raw) const { return r.map_.edited(raw.frame) + raw.offset; }
    std::int64_t operator()(const Anchor::Start& start) const { return start.offset; }
    std::int64_t operator()(const Anchor::End& end) const { return r.end_ + end.offset; }
  };
  return std::visit(Visit{*this}, anchor.value);
}

}  // namespace VezuveVor
