#pragma once

#include "VezuveVor/document/Episode.hpp"

#include <QString>
#include <cstdint>
#include <optional>

namespace Corvane {

// How far an episode has come, and its release time in whole seconds since 1970 UTC. Computed
// for every library row; `out` is never stored, only derived with the current time.
struct EpisodeStatus {
  enum class Stage { planning, recording, editing, packaging, clips, publishing, out };
  // The date format a release time is shown with.
  enum class ReleaseStyle { weekday, monthDay };

  Stage reached = Stage::planning;
  std::optional<std::int64_t> release;

  EpisodeStatus() = default;
  EpisodeStatus(Stage reached, std::optional<std::int64_t> release) : reached(reached), release(release) {}
  explicit EpisodeStatus(const VezuveVor::Episode& episode);

  // `out` once the release time has come, else the stage reached.
  Stage stage(std::int64_t now) const;
  // The weekday alone for a release less than six days ahead, else month and day.
  ReleaseStyle releaseStyle(std::int64_t now) const;

  friend bool operator==(const EpisodeStatus&, const EpisodeStatus&) = default;
};

// The stage of a raw value 0 to 6; none for any other.
std::optional<EpisodeStatus::Stage> stageFrom(int raw);
// "Planning" ... "Live", and "Plan" ... "Live".
QString title(EpisodeStatus::Stage stage);
QString shortTitle(EpisodeStatus::Stage stage);
// How far along the episode card shows the stage, 0.15 to 1.
double progress(EpisodeStatus::Stage stage);

}  // namespace Corvane
