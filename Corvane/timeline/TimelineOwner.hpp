#pragma once

#include "TimelineContent.hpp"
#include "TimelineSelection.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/timeline/Gesture.hpp"
#include "VezuveVor/timeline/Placement.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Corvane {

// How the timeline canvas reaches the model that owns it (the edit stage's): selecting,
// previewing and committing drags, dropping files, the transport. Called on the main thread.
class TimelineOwner {
 public:
  virtual ~TimelineOwner() = default;

  virtual bool timelineIsPlaying() const = 0;
  // Sets the selection and shows the content again.
  virtual void timelineSelect(std::optional<TimelineSelection> selection) = 0;
  // Plays the episode as the drag would leave it and gives its placements; none when the drag's
  // edit cannot be made (the last preview then stays).
  virtual std::optional<std::vector<VezuveVor::Placement>> timelinePreview(const VezuveVor::Gesture& gesture) = 0;
  // The drag, finished, as one undo step.
  virtual void timelineCommit(const VezuveVor::Gesture& gesture) = 0;
  // Ends a drag's preview without a change.
  virtual void timelineCancel() = 0;
  // Starts bringing the files onto the timeline at the frame and answers at once.
  virtual bool timelineDrop(const std::vector<std::filesystem::path>& files, std::int64_t at,
                            const std::optional<VezuveVor::EntityID>& track) = 0;
  virtual void timelineSeek(std::int64_t frame) = 0;
  virtual void timelineTogglePlay() = 0;
  virtual void timelineRemove() = 0;
  // The playhead in frames at a host time (the engine's clock): never before the frame playback
  // started from while playing; 0 without an engine.
  virtual double timelinePosition(std::uint64_t hostTime) const = 0;
  // What the timeline shows now; the canvas reads it when it is given this owner.
  virtual TimelineContent timelineContent() const = 0;
  // The owner object also emits a signal `timelinePlayingChanged()` whenever
  // timelineIsPlaying() changes.
};

}  // namespace Corvane
