/*
 * Finds a track's lane or look by scanning from the front; the pointer returned leads into this
 * snapshot and holds only while its vectors are unchanged.
 */
#include "TimelineContent.hpp"

namespace Corvane {

const VezuveVor::Lane* TimelineContent::lane(const VezuveVor::EntityID& track) const {
  for (const VezuveVor::Lane& lane : lanes)
    if (lane.track == track) return &lane;
  return nullptr;
}

const TimelineContent::TrackLook* TimelineContent::track(const VezuveVor::EntityID& id) const {
  for (const TrackLook& look : tracks)
    if (look.id == id) return &look;
  return nullptr;
}

bool TimelineContent::refreshesTiles(const TimelineContent& next) const {
  return placements != next.placements || sources != next.sources;
}

}  // namespace Corvane
