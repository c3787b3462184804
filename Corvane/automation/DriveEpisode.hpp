#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Corvane {

// What the driver's status reads of the open episode: its document, its compiled mix plan and
// its player. Frames are at 48,000 a second.
struct DriveEpisode {
  struct Segment {
    std::int64_t start = 0;
    std::int64_t length = 0;
  };
  struct Clip {
    std::optional<QString> sourceName;  // none when the clip's source is not in the document
    std::int64_t level = 0;
    std::int64_t fadeIn = 0;
    std::int64_t fadeOut = 0;
  };

  std::int64_t sources = 0;
  std::int64_t takes = 0;
  std::int64_t clips = 0;
  std::int64_t cuts = 0;
  std::int64_t length = 0;  // the player's loaded length
  bool playing = false;
  std::optional<std::int64_t> position;  // the engine's position; none without an engine
  std::int64_t missing = 0;
  std::uint64_t underruns = 0;  // 0 without an engine
  std::optional<QString> undo;  // the Change undo would revert, by case name
  std::optional<QString> redo;
  std::vector<Segment> segments;
  std::vector<Clip> clipList;
};

}  // namespace Corvane
