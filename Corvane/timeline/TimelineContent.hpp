#pragma once

#include "TimelineSelection.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Track.hpp"
#include "VezuveVor/timeline/Lanes.hpp"
#include "VezuveVor/timeline/Placement.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane {

// Everything the timeline draws apart from the playhead, the zoom and the scroll position: a
// snapshot that owns copies of what it holds and never refers back to the episode. The edit
// stage builds a fresh one after every change; the canvas compares it with the one it shows to
// know what to redo. Frames are at 48,000 a second on the edited timeline.
struct TimelineContent {
  // How a track's blocks look: its colour number (an index into the track palette; any value,
  // it wraps) and whether it is drawn dimmed (muted, or another track is soloed).
  struct TrackLook {
    VezuveVor::EntityID id;
    VezuveVor::Track::Kind kind;
    int color = 0;
    bool dimmed = false;
    bool operator==(const TrackLook&) const = default;
  };
  // Where a source's waveform is read from, and the label its blocks show (only imported files
  // have one).
  struct SourceLook {
    std::filesystem::path peaks;
    std::string name;
    bool operator==(const SourceLook&) const = default;
  };
  // The span being recorded again in place, on its track.
  struct NewTake {
    VezuveVor::EntityID track;
    std::int64_t start = 0;
    std::int64_t length = 0;
    bool operator==(const NewTake&) const = default;
  };

  std::vector<VezuveVor::Placement> placements;  // drawing order: later ones above
  std::vector<VezuveVor::Lane> lanes;
  std::vector<TrackLook> tracks;
  std::unordered_map<VezuveVor::EntityID, SourceLook> sources;
  std::vector<std::int64_t> joins;  // where the two sides of each cut meet, in cut order
  std::int64_t length = 0;          // the largest placement end
  std::optional<TimelineSelection> selection;
  std::optional<NewTake> newTake;

  // The first lane or look of the track, or none.
  const VezuveVor::Lane* lane(const VezuveVor::EntityID& track) const;
  const TrackLook* track(const VezuveVor::EntityID& id) const;

  // Whether showing `next` after this content must forget the tiles that failed to draw: the
  // placements or the sources differ, so a tile that failed may now be drawable.
  bool refreshesTiles(const TimelineContent& next) const;

  // Field by field in the order above, stopping at the first difference.
  bool operator==(const TimelineContent&) const = default;
};

}  // namespace Corvane
