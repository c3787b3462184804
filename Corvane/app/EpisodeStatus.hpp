#pragma once

#include <cstdint>
#include <optional>

namespace Corvane {

// How far an episode has come, and its release moment in whole seconds since 1970.
struct EpisodeStatus {
  enum class Stage { planning, recording, editing, packaging, clips, publishing, out };

  Stage reached = Stage::planning;
  std::optional<std::int64_t> release;

  friend bool operator==(const EpisodeStatus&, const EpisodeStatus&) = default;
};

}  // namespace Corvane
