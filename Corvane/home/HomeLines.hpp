#pragma once

#include "EpisodeStage.hpp"
#include "HomeFacts.hpp"
#include "LibrarySummary.hpp"
#include "ScheduledPost.hpp"

#include <QLocale>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <optional>

// What the home page says and where its taps lead, from the home model's values at a time in
// whole seconds since 1970, in the user's locale.
namespace Corvane::HomeLines {

// Where the current episode stands ("Episode 12 is in edit."), with the clips ready to share
// after it; the invitation to start when there is no current episode.
QString status(const std::optional<LibrarySummary>& current, std::int64_t number,
               const std::optional<HomeFacts::Clips>& clips, std::int64_t now, const QLocale& locale);
// The stage an episode opens at from home: publish once released, else the stage it reached
// (never mix).
EpisodeStage stage(const LibrarySummary& episode, std::int64_t now);
// The stage a fact opens its episode at, and whether it asks for the scene video's tab.
struct FactOpening {
  EpisodeStage stage;
  bool sceneTab = false;
};
FactOpening opening(const HomeFacts::Item& item);
// A fact's two lines: "Made 5 clips for episode 7" over "12 MB, with captions burned in".
QString title(const HomeFacts::Item& item, const QLocale& locale);
QString detail(const HomeFacts::Item& item, const QLocale& locale);
// Minutes as "42 m", an hour or more as "1 h 6 m".
QString hours(std::int64_t frames);
// The three number tiles: label, value, change, good.
QVariantList tiles(std::int64_t outAll, std::int64_t outThisMonth, std::int64_t editedFrames,
                   std::int64_t editedEpisodes, const std::optional<HomeFacts::Clips>& clips, const QLocale& locale);
// A post's row: id, day, date, title, palette, platform icon and name, its tag and tone.
QVariantMap post(const ScheduledPost& post);
// A said hit's episode: "12 · Title" ("Untitled episode" without one); empty for none.
QString saidEpisode(const std::optional<LibrarySummary>& episode, std::int64_t number);
// "All 12 episodes", "1 episode" for one, "No episodes yet" for none.
QString allEpisodes(std::int64_t count);

}  // namespace Corvane::HomeLines
