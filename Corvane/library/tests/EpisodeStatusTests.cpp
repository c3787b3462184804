// The stage an episode has reached, how its release shows, and a show's release rhythm.
#include "EpisodeStatus.hpp"
#include "ReleaseCadence.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace Corvane;
using Stage = EpisodeStatus::Stage;
using VezuveVor::EntityID;
using VezuveVor::Episode;

// The cases below index its tracks: tracks[0] stands for a voice track and tracks[1] for the music
// track, so they depend on the order in which makeNew lays them out.
Episode blank() { return Episode::makeNew("Talk", 0, 1); }

// Adds a take of 48000 frames on the first track. Its source id is fresh and no source is added
// for it, so the stage must follow from the take and its track alone.
void recordVoice(Episode& e) {
  e.takes.push_back({EntityID::make('k'), EntityID::make('s'), e.tracks[0].id, 0, 0, 48000, std::nullopt});
}

TEST(EpisodeStatus, StageReachedByTheFirstRuleThatHolds) {
  struct Case {
    const char* name;
    std::function<void(Episode&)> change;
    Stage reached;
  };
  const Case cases[] = {
      {"new and empty", [](Episode&) {}, Stage::recording},
      {"research, nothing recorded", [](Episode& e) { e.research = VezuveVor::Research{}; }, Stage::planning},
      {"a written part",
       [](Episode& e) {
         e.rundown.parts.push_back({EntityID::make('p'), "Intro", "", {}, ""});
       },
       Stage::planning},
      {"a blank part only",
       [](Episode& e) {
         // A title of one space counts as nothing written, so this ends at the same stage as the
         // new and empty episode.
         e.rundown.parts.push_back({EntityID::make('p'), " ", "", {}, ""});
       },
       Stage::recording},
      {"research and a take on a voice track",
       [](Episode& e) {
         e.research = VezuveVor::Research{};
         recordVoice(e);
       },
       Stage::editing},
      {"takes only on the music track",
       [](Episode& e) {
         e.takes.push_back({EntityID::make('k'), EntityID::make('s'), e.tracks[1].id, 0, 0, 48000, std::nullopt});
       },
       Stage::recording},
      {"a take whose track is gone",
       [](Episode& e) {
         // The fresh track id matches no track of the episode, so the take cannot be traced to a
         // voice.
         e.takes.push_back({EntityID::make('k'), EntityID::make('s'), EntityID::make('t'), 0, 0, 48000, std::nullopt});
       },
       Stage::recording},
      {"a release time, nothing recorded", [](Episode& e) { e.release.at = 1'000; }, Stage::publishing},
      {"a moment beats written notes",
       [](Episode& e) {
         // Notes and a moment are both present, so this case pins the order of the rules: the
         // moment is asked about first.
         recordVoice(e);
         e.packaging.notes = "Notes";
         e.moments.push_back({EntityID::make('v'),
                              0,
                              48000,
                              "Moment",
                              std::nullopt,
                              false,
                              VezuveVor::Moment::Behind::cover,
                              VezuveVor::Moment::Captions::word,
                              {}});
       },
       Stage::clips},
      {"a cover look alone",
       [](Episode& e) {
         // The look and the title are each set alone, here and in the next case, to show that
         // either is enough for packaging.
         recordVoice(e);
         e.packaging.cover = VezuveVor::CoverLook{"midnight", "inter", std::nullopt};
       },
       Stage::packaging},
      {"a title alone",
       [](Episode& e) {
         recordVoice(e);
         e.packaging.titles = {"A title"};
       },
       Stage::packaging},
  };
  for (const auto& c : cases) {
    // Each case changes its own new episode, so nothing carries over from the case before.
    Episode e = blank();
    c.change(e);
    const EpisodeStatus status(e);
    EXPECT_EQ(status.reached, c.reached) << c.name;
    // The release time is carried along unchanged at every stage, including when there is none.
    EXPECT_EQ(status.release, e.release.at) << c.name;
  }
}

// The stage reached is stored, while being out depends on the time asked about: the same status
// moves from publishing to out with no change to the episode.
TEST(EpisodeStatus, OutOnceTheReleaseTimeHasCome) {
  const std::int64_t now = 1'700'000'000;
  struct Case {
    std::optional<std::int64_t> release;
    Stage shown;
  };
  // The release second itself already counts as out; one second earlier it is still publishing.
  // Without a release time the stage reached is shown as it is.
  for (const auto& [release, shown] : {Case{now - 1, Stage::out}, Case{now, Stage::out},
                                       Case{now + 1, Stage::publishing}, Case{std::nullopt, Stage::editing}}) {
    const EpisodeStatus status{release ? Stage::publishing : Stage::editing, release};
    EXPECT_EQ(status.stage(now), shown) << (release ? *release - now : 0);
  }
}

TEST(EpisodeStatus, WeekdayOnlyForAReleaseLessThanSixDaysAhead) {
  const std::int64_t now = 1'700'000'000;
  using Style = EpisodeStatus::ReleaseStyle;
  struct Case {
    std::optional<std::int64_t> release;
    Style style;
  };
  // Six days are 518,400 seconds. The weekday shows from 1 to 518,399 seconds ahead; at exactly
  // six days, at the release second and after it, the style is month and day.
  for (const auto& [release, style] :
       {Case{now + 518'399, Style::weekday}, Case{now + 518'400, Style::monthDay}, Case{now + 1, Style::weekday},
        Case{now, Style::monthDay}, Case{now - 10, Style::monthDay}, Case{std::nullopt, Style::monthDay}}) {
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ((EpisodeStatus{Stage::publishing, release}.releaseStyle(now)), style) << (release ? *release - now : 0);
  }
}

TEST(EpisodeStatus, StagesByRawValueWithTheirTitles) {
  // Raw values run from 0 to 6, and a number on either side of that range gives no stage rather
  // than the nearest one.
  EXPECT_EQ(stageFrom(0), Stage::planning);
  EXPECT_EQ(stageFrom(6), Stage::out);
  EXPECT_EQ(stageFrom(7), std::nullopt);
  EXPECT_EQ(stageFrom(-1), std::nullopt);
  EXPECT_EQ(title(Stage::clips), "Making clips");
  EXPECT_EQ(title(Stage::publishing), "Scheduled");
  EXPECT_EQ(shortTitle(Stage::publishing), "Publish");
  EXPECT_EQ(shortTitle(Stage::out), "Live");
  EXPECT_DOUBLE_EQ(progress(Stage::editing), 0.55);
  EXPECT_LT(Stage::packaging, Stage::clips);
}

TEST(ReleaseCadence, MedianGapInWholeDays) {
  const std::int64_t day = 86'400;
  // Release times made from gaps in days, given out of order.
  auto from = [&](std::vector<std::int64_t> gaps) {
    // Gaps make one more time than there are gaps: {7, 7} gives three releases, the fewest that
    // can have a rhythm, and {7} gives two.
    std::vector<std::int64_t> times{5'000'000};
    for (auto gap : gaps) times.push_back(times.back() + gap * day);
    // Newest first, so a result that relied on the order given would see negative gaps.
    std::ranges::reverse(times);
    return times;
  };
  struct Case {
    std::vector<std::int64_t> gaps;
    std::optional<ReleaseCadence> cadence;
  };
  // The gaps sit on the edges of the ranges and between them. For an even count the upper middle
  // one decides: {12, 17, 17, 1} sorts to 1, 12, 17, 17 and gives 17, still every two weeks, while
  // {18, 25} gives 25, a day short of monthly.
  const Case cases[] = {
      {{7, 7}, ReleaseCadence::weekly},
      {{7}, std::nullopt},
      {{7, 10}, std::nullopt},
      {{6, 13, 14}, ReleaseCadence::everyTwoWeeks},
      {{28, 35}, ReleaseCadence::monthly},
      {{5, 9, 9}, ReleaseCadence::weekly},
      {{11, 11}, std::nullopt},
      {{18, 25}, std::nullopt},
      {{12, 17, 17, 1}, ReleaseCadence::everyTwoWeeks},
      {{36, 36}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto times = from(c.gaps);
    EXPECT_EQ(releaseCadence(times), c.cadence) << testing::PrintToString(c.gaps);
  }
  // A gap a second short of a whole day counts as the day before.
  const std::vector<std::int64_t> short_{0, 5 * day - 1, 10 * day - 2};
  // Both gaps are 5 days less a second, so both count as 4 and fall below the weekly range.
  EXPECT_EQ(releaseCadence(short_), std::nullopt);
  EXPECT_EQ(title(ReleaseCadence::everyTwoWeeks), "Every two weeks");
}

}  // namespace
