// What the episode card and the archive row say of library rows at a fixed time, in UTC and
// the United States' English.
#include "Brand.hpp"
#include "EpisodeRowText.hpp"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Stage = EpisodeStatus::Stage;

namespace {

// Tuesday, 10 March 2026, noon UTC.
const std::int64_t now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
// Passed to every call below, so month and weekday names such as "Mar 9" and "Wed" don't depend on
// the machine's own locale.
const QLocale english(QLocale::English, QLocale::UnitedStates);
constexpr std::int64_t day = 86'400;
// A length in frames, 48,000 to the second: 95 seconds, which the rows show as 1:35.
constexpr std::int64_t seconds95 = 95 * 48'000;

// The default title is what the archive test's "12 · Talk" relies on. A release only matters here
// together with the publishing stage; the other cases pass none.
LibrarySummary row(Stage reached, std::optional<std::int64_t> release, std::int64_t length, QString title = u"Talk"_s) {
  LibrarySummary summary;
  summary.title = std::move(title);
  summary.length = length;
  summary.status = EpisodeStatus(reached, release);
  return summary;
}

// One clip is enough to turn "Making clips" into "Clips made"; the card's progress stays at 0.8.
LibrarySummary picked(LibrarySummary summary) {
  summary.clips = {u"The kitchen radio"_s};
  return summary;
}

}  // namespace

TEST(EpisodeCard, SaysTheStageTheTimeLineAndHowFarAlong) {
  struct Case {
    const char* name;
    LibrarySummary episode;
    QString stage, when;
    double progress;
  };
  // A release equal to `now` already counts as live. Tomorrow is named by its weekday, while six
  // days ahead (518,400 = 6 × 86,400 seconds) gets a date. Without a release the time line is the
  // length, and it stays empty when the length is 0.
  const Case cases[] = {
      {"new and empty", row(Stage::recording, std::nullopt, 0), u"Recording"_s, u""_s, 0.3},
      {"recorded", row(Stage::editing, std::nullopt, seconds95), u"Editing"_s, u"1:35"_s, 0.55},
      {"moments found", row(Stage::clips, std::nullopt, seconds95), u"Making clips"_s, u"1:35"_s, 0.8},
      {"a clip picked", picked(row(Stage::clips, std::nullopt, seconds95)), u"Clips made"_s, u"1:35"_s, 0.8},
      {"released yesterday", row(Stage::publishing, now - day, seconds95), u"Live"_s, u"Out Mar 9"_s, 1.0},
      {"released now", row(Stage::publishing, now, 0), u"Live"_s, u"Out Mar 10"_s, 1.0},
      {"due tomorrow", row(Stage::publishing, now + day, seconds95), u"Scheduled"_s, u"Due Wed"_s, 0.9},
      {"due in six days", row(Stage::publishing, now + 518'400, 0), u"Scheduled"_s, u"Due Mar 16"_s, 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto card = EpisodeRowText::card(c.episode, 3, u"Night Shift"_s, now, english);
    EXPECT_EQ(card.value(u"stage"_s).toString(), c.stage);
    EXPECT_EQ(card.value(u"when"_s).toString(), c.when);
    EXPECT_DOUBLE_EQ(card.value(u"progress"_s).toDouble(), c.progress);
    EXPECT_EQ(card.value(u"show"_s).toString(), u"Night Shift"_s);
  }
}

// The locale would group 1234 as "1,234", so a number of four digits is needed to show that none
// is added.
TEST(EpisodeCard, NamesTheCoverWithoutSeparatorsOrUnknownLooks) {
  auto episode = row(Stage::editing, std::nullopt, 0, QString());
  // Neither name is known, so the palette falls back to midnight and the font to inter.
  episode.cover = VezuveVor::CoverLook{"plum", "nosuchfont", std::nullopt};
  const auto card = EpisodeRowText::card(episode, 1234, QString(), now, english);
  EXPECT_EQ(card.value(u"title"_s).toString(), u"1234 · Untitled episode"_s) << "numbered, as the sidebar does";
  EXPECT_EQ(card.value(u"number"_s).toString(), u"EP 1234"_s);
  EXPECT_EQ(card.value(u"palette"_s).toString(), u"midnight"_s);
  EXPECT_EQ(card.value(u"font"_s).toInt(), int(Brand::Font::inter));
  EXPECT_EQ(card.value(u"bars"_s).toList().size(), 12);
  // Known names must come through unchanged, which shows that the values above were fallbacks and
  // not constants.
  episode.cover = VezuveVor::CoverLook{"forest", "Anton", std::nullopt};
  const auto named = EpisodeRowText::card(episode, 2, QString(), now, english);
  EXPECT_EQ(named.value(u"palette"_s).toString(), u"forest"_s);
  EXPECT_EQ(named.value(u"font"_s).toInt(), int(Brand::Font::anton));
}

TEST(ArchiveRow, SaysWhetherItIsOutItsNumberAndItsCaption) {
  struct Case {
    const char* name;
    LibrarySummary episode;
    bool out;
    QString detail;
  };
  // The cases one second either side of `now` pin the switch from due to out. A week ahead falls
  // on a Tuesday again, so it needs the date to differ from today. An episode that is out shows
  // its length even at 0:00, while a scheduled one leaves it out even when it has one.
  const Case cases[] = {
      {"new and empty", row(Stage::recording, std::nullopt, 0), false, u"Recording"_s},
      {"recorded", row(Stage::editing, std::nullopt, seconds95), false, u"Editing · 1:35"_s},
      {"a clip picked", picked(row(Stage::clips, std::nullopt, seconds95)), false, u"Clips made · 1:35"_s},
      {"out a second ago", row(Stage::publishing, now - 1, seconds95), true, u"Out Mar 10 · 1:35"_s},
      {"out, no length", row(Stage::publishing, now - 1, 0), true, u"Out Mar 10 · 0:00"_s},
      {"due in a second", row(Stage::publishing, now + 1, seconds95), false, u"Scheduled · due Tue"_s},
      {"due in a week", row(Stage::publishing, now + 7 * day, 0), false, u"Scheduled · due Mar 17"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shown = EpisodeRowText::archive(c.episode, 12, now, english);
    EXPECT_EQ(shown.value(u"out"_s).toBool(), c.out);
    EXPECT_EQ(shown.value(u"detail"_s).toString(), c.detail);
    EXPECT_EQ(shown.value(u"titleLine"_s).toString(), u"12 · Talk"_s);
  }
  // Only an empty title gets the placeholder. A single space counts as a title, hence the two
  // spaces after the dot below.
  EXPECT_EQ(EpisodeRowText::titleLine(1234, QString(), english), u"1234 · Untitled episode"_s);
  EXPECT_EQ(EpisodeRowText::titleLine(7, u" "_s, english), u"7 ·  "_s) << "a blank title is shown as it is";
}
