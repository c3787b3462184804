/*
 * Derives how far an episode has come from its document and turns a stage into titles and a
 * progress value. The constructor settles the stage from the content alone; stage() and
 * releaseStyle() then take the current time, so a held status stays usable as time passes.
 */
#include "EpisodeStatus.hpp"

#include "LibraryTexts.hpp"

#include <algorithm>

namespace Corvane {

namespace {

constexpr std::int64_t weekdayHorizon = 518'399;  // seconds: less than six days ahead
// Indexed by the value of Stage, so the order has to follow the enum.
constexpr double progresses[] = {0.15, 0.3, 0.55, 0.7, 0.8, 0.9, 1.0};

bool recorded(const VezuveVor::Episode& episode) {
  return std::ranges::any_of(episode.takes, [&](const VezuveVor::Take& take) {
    const VezuveVor::Track* track = episode.track(take.track);
    return track != nullptr && track->kind == VezuveVor::Track::Kind::voice;
  });
}

bool planned(const VezuveVor::Episode& episode) {
  return episode.research.has_value() ||
         std::ranges::any_of(episode.rundown.parts, [](const VezuveVor::Part& part) { return !part.isBlank(); });
}

}  // namespace

// The first match wins. A release time outranks everything, even without a voice take; clips
// outrank packaging, and packaging outranks editing.
EpisodeStatus::EpisodeStatus(const VezuveVor::Episode& episode) : release(episode.release.at) {
  if (release)
    reached = Stage::publishing;
  else if (!recorded(episode))
    reached = planned(episode) ? Stage::planning : Stage::recording;
  else if (!episode.moments.empty() || episode.scene)
    reached = Stage::clips;
  else if (episode.packaging.isWritten() || episode.packaging.cover)
    reached = Stage::packaging;
  else
    reached = Stage::editing;
}

EpisodeStatus::Stage EpisodeStatus::stage(std::int64_t now) const {
  return release && now >= *release ? Stage::out : reached;
}

EpisodeStatus::ReleaseStyle EpisodeStatus::releaseStyle(std::int64_t now) const {
  // A release exactly now is no longer ahead and gets month and day, as does one 518400 seconds
  // away; one 518399 seconds away still gets the weekday.
  if (release && *release > now && *release - now <= weekdayHorizon) return ReleaseStyle::weekday;
  return ReleaseStyle::monthDay;
}

std::optional<EpisodeStatus::Stage> stageFrom(int raw) {
  // The range is checked before the cast because stages index the title and progress tables.
  if (raw < 0 || raw > static_cast<int>(EpisodeStatus::Stage::out)) return std::nullopt;
  return static_cast<EpisodeStatus::Stage>(raw);
}

QString title(EpisodeStatus::Stage stage) {
  return QString::fromUtf16(LibraryTexts::stageTitles[static_cast<int>(stage)][0]);
}

QString shortTitle(EpisodeStatus::Stage stage) {
  return QString::fromUtf16(LibraryTexts::stageTitles[static_cast<int>(stage)][1]);
}

double progress(EpisodeStatus::Stage stage) { return progresses[static_cast<int>(stage)]; }

}  // namespace Corvane
