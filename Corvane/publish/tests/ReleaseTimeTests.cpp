// The release time: the offered list, typed phrases accepted and refused, the label's four forms
// and rounding to the second, across UTC, America/New_York and Europe/Berlin, daylight-saving days
// included; choosing them on the publish model as one undo step.
#include "PublishPackage.hpp"

#include "PublishData.hpp"
#include "ReleaseTime.hpp"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using ReleaseTime::Moment;

namespace {

// Tables that loop over these zones state one wall-clock expectation and check it against three
// different offsets from UTC.
const char* const zones[] = {"UTC", "America/New_York", "Europe/Berlin"};

// A wall time in a zone, "2026-03-10T18:00", as milliseconds since 1970.
Moment wall(const char* zone, const char* when) {
  // The parsed value only carries the date and the clock time; the zone is applied when the next
  // line rebuilds it, so "2026-03-10T18:00" means 18:00 in whichever zone is passed.
  const QDateTime local = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate);
  return Moment(QDateTime(local.date(), local.time(), QTimeZone(zone)).toMSecsSinceEpoch());
}

std::vector<std::optional<Moment>> walls(const char* zone, std::initializer_list<const char*> whens) {
  // The leading empty moment stands for "Now", which every offered list starts with, so the tables
  // below leave it out.
  std::vector<std::optional<Moment>> moments{std::nullopt};
  for (const char* when : whens) moments.push_back(wall(zone, when));
  return moments;
}

}  // namespace

// The first dated offer is 18:00 today while that is still ahead; at exactly 18:00 it is already
// 06:00 tomorrow. Thursday and Monday follow, nearest first. A morning that equals the first offer
// is dropped rather than listed twice, which leaves three entries instead of four. The list is not
// sorted by time: on Thursday at 05:00, 18:00 comes before 06:00 of the same day. At Monday 06:00
// sharp, the Monday offered is the next week's.
TEST(ReleaseTimeOffers, NowTheEveningOrNextMorningThenThursdayAndMonday) {
  struct Case {
    const char* now;
    std::initializer_list<const char*> offered;
  };
  // 10 March 2026 is a Tuesday.
  const Case cases[] = {
      {"2026-03-10T10:00", {"2026-03-10T18:00", "2026-03-12T06:00", "2026-03-16T06:00"}},
      {"2026-03-10T19:00", {"2026-03-11T06:00", "2026-03-12T06:00", "2026-03-16T06:00"}},
      {"2026-03-11T19:00", {"2026-03-12T06:00", "2026-03-16T06:00"}},  // Thursday's morning is the first
      {"2026-03-15T20:00", {"2026-03-16T06:00", "2026-03-19T06:00"}},  // so is Monday's
      {"2026-03-12T05:00", {"2026-03-12T18:00", "2026-03-12T06:00", "2026-03-16T06:00"}},
      {"2026-03-16T06:00", {"2026-03-16T18:00", "2026-03-19T06:00", "2026-03-23T06:00"}},
      {"2026-03-10T18:00", {"2026-03-11T06:00", "2026-03-12T06:00", "2026-03-16T06:00"}},
  };
  for (const char* zone : zones)
    for (const auto& c : cases)
      EXPECT_EQ(ReleaseTime::whens(wall(zone, c.now), {zone, "en_US"}), walls(zone, c.offered)) << zone << " " << c.now;
}

TEST(ReleaseTimeOffers, TheNextMorningIsSixOnTheWallClockAcrossADaylightSavingChange) {
  // From 19:00 to 06:00 is 11 hours on the clock but only 10 elapsed, because New York skips an
  // hour that night. Adding a fixed number of hours would land on 07:00.
  EXPECT_EQ(ReleaseTime::whens(wall("America/New_York", "2026-03-07T19:00"), {"America/New_York", "en_US"}),
            walls("America/New_York", {"2026-03-08T06:00", "2026-03-09T06:00", "2026-03-12T06:00"}));
  EXPECT_EQ(ReleaseTime::whens(wall("Europe/Berlin", "2026-03-28T19:00"), {"Europe/Berlin", "en_US"}),
            walls("Europe/Berlin", {"2026-03-29T06:00", "2026-03-30T06:00", "2026-04-02T06:00"}));
  // Here the clocks go back, so 20:00 to 06:00 takes 11 elapsed hours instead of 10.
  EXPECT_EQ(ReleaseTime::whens(wall("Europe/Berlin", "2026-10-24T20:00"), {"Europe/Berlin", "en_US"}),
            walls("Europe/Berlin", {"2026-10-25T06:00", "2026-10-26T06:00", "2026-10-29T06:00"}));
}

TEST(ReleaseTimeReading, PhrasesGiveTheFirstFutureTime) {
  // Tuesday 10 March 2026, 10:00.
  struct Case {
    const char* typed;
    const char* expected;  // none: refused
  };
  // A bare time or weekday rolls forward when it has passed, while a phrase tied to a past day
  // ("yesterday 5 pm", "today 9 am") is refused. A date without a time means 09:00, and "tonight"
  // means 20:00. With several times in one phrase, the first one still ahead wins, even if a later
  // one in the text is sooner.
  const Case cases[] = {
      {"Friday 7 am", "2026-03-13T07:00"},
      {"friday 7am", "2026-03-13T07:00"},
      {"7 a.m. on Friday", "2026-03-13T07:00"},
      {"7:30 pm", "2026-03-10T19:30"},
      {"19:00", "2026-03-10T19:00"},
      {"7 am", "2026-03-11T07:00"},  // passed today: tomorrow's
      {"tomorrow at noon", "2026-03-11T12:00"},
      {"tonight", "2026-03-10T20:00"},
      {"midnight", "2026-03-11T00:00"},
      {"next Monday 6 am", "2026-03-16T06:00"},
      {"Tuesday 8 am", "2026-03-17T08:00"},  // today's has passed
      {"Tuesday 11 am", "2026-03-10T11:00"},
      {"March 14 9am", "2026-03-14T09:00"},
      {"14th of March", "2026-03-14T09:00"},
      {"Mar 2", "2027-03-02T09:00"},  // passed this year
      {"yesterday, or Friday at 7 am", "2026-03-13T07:00"},
      {"Friday 7 am, then tomorrow at noon", "2026-03-13T07:00"},
      {"yesterday 5 pm", nullptr},
      {"today 9 am", nullptr},
      {"", nullptr},
      {"whenever it's ready", nullptr},
      {"13 pm", nullptr},
      {"25:00", nullptr},
      {"Feb 30", nullptr},
  };
  for (const char* zone : zones) {
    // Rebuilt for each zone, so "now" reads 10:00 on the local clock everywhere although the
    // instants differ.
    const Moment now = wall(zone, "2026-03-10T10:00");
    for (const auto& c : cases) {
      const auto read = ReleaseTime::read(QString::fromUtf8(c.typed), now, {zone, "en_US"});
      if (c.expected)
        EXPECT_EQ(read, wall(zone, c.expected)) << zone << " " << c.typed;
      else
        EXPECT_FALSE(read) << zone << " " << c.typed;
    }
  }
  const Moment now = wall("UTC", "2026-03-10T10:00");
  // Friday the 13th stays ahead of Wednesday the 11th: the order is that of the text, not of the
  // calendar.
  EXPECT_EQ(ReleaseTime::times(u"Friday 7 am, then tomorrow at noon"_s, now, {"UTC", "en_US"}),
            (std::vector<Moment>{wall("UTC", "2026-03-13T07:00"), wall("UTC", "2026-03-11T12:00")}))
      << "every time in order of appearance";
}

TEST(ReleaseTimeReading, SkippedWallTimesMoveOnAndRepeatedOnesTakeTheFirst) {
  const char* york = "America/New_York";
  // 8 March 2026 skips 02:00-03:00; 1 November repeats 01:00-02:00.
  EXPECT_EQ(ReleaseTime::read(u"March 8 2:30 am"_s, wall(york, "2026-03-01T10:00"), {york, "en_US"}),
            wall(york, "2026-03-08T03:00"));
  // Expected in UTC because a wall time cannot say which 01:30 is meant. Daylight time is four
  // hours behind UTC, so the first is 05:30 UTC; the second would be 06:30.
  EXPECT_EQ(ReleaseTime::read(u"November 1 1:30 am"_s, wall(york, "2026-10-20T10:00"), {york, "en_US"}),
            Moment(QDateTime(QDate(2026, 11, 1), QTime(5, 30), QTimeZone::utc()).toMSecsSinceEpoch()))
      << "the first 01:30, still on daylight time";
}

TEST(ReleaseTimeLabel, NowTodayTomorrowOrTheDate) {
  const QString at = u"\u202F"_s;  // ICU puts a narrow no-break space before AM and PM in en_US
  for (const char* zone : zones) {
    const ReleaseTime::Zone in{zone, "en_US"};
    const Moment now = wall(zone, "2026-03-10T10:00");
    // Only today and tomorrow get a word. The day before is written out as a date like days
    // further off.
    const std::pair<const char*, QString> cases[] = {
        {"2026-03-10T09:00", u"Today \u00B7 9:00"_s + at + u"AM"_s},  // already past, still today
        {"2026-03-10T23:59", u"Today \u00B7 11:59"_s + at + u"PM"_s},
        {"2026-03-11T00:05", u"Tomorrow \u00B7 12:05"_s + at + u"AM"_s},
        {"2026-03-13T09:00", u"Friday, Mar 13 \u00B7 9:00"_s + at + u"AM"_s},
        {"2026-03-09T18:30", u"Monday, Mar 9 \u00B7 6:30"_s + at + u"PM"_s},
        {"2027-03-12T09:00", u"Friday, Mar 12 \u00B7 9:00"_s + at + u"AM"_s},  // no year
    };
    EXPECT_EQ(ReleaseTime::label(std::nullopt, now, in), u"Now"_s);
    for (const auto& [when, expected] : cases) EXPECT_EQ(ReleaseTime::label(wall(zone, when), now, in), expected) << zone << " " << when;
  }
  // The day after is the calendar's next day: 23:45 on the day clocks go forward is tomorrow,
  // though 24 hours after 23:30 the evening before is already past midnight.
  const char* york = "America/New_York";
  EXPECT_EQ(ReleaseTime::label(wall(york, "2026-03-08T23:45"), wall(york, "2026-03-07T23:30"), {york, "en_US"}),
            u"Tomorrow \u00B7 11:45"_s + at + u"PM"_s);
}

TEST(ReleaseTimeSeconds, RoundsToTheNearestSecond) {
  // Halves go away from zero: 500 ms rounds up, and -1500 ms becomes -2 rather than -1. A moment
  // too large for a 64-bit count, or not a number, gives no value instead of an undefined
  // conversion.
  const std::pair<Moment, std::optional<std::int64_t>> cases[] = {
      {1'700'000'000'499.0, 1'700'000'000}, {1'700'000'000'500.0, 1'700'000'001}, {-1'500.0, -2},
      {0.0, 0}, {1e300, std::nullopt}, {std::nan(""), std::nullopt}};
  for (const auto& [at, expected] : cases) EXPECT_EQ(ReleaseTime::seconds(at), expected) << at;
}

TEST(ReleaseTimeChoosing, EachChoiceIsOneUndoStepAndClosesTheChoices) {
  // Declared before the model, which is handed the address of its setup, so it is destroyed after
  // the model.
  PublishTest::Episode made;
  PublishData data(made.open, &made.setup, 1, QString::fromStdString(made.exports.string()), {});
  const ReleaseTime::Zone utc{"UTC", "en_US"};
  data.setPicking(true);
  // Choosing the value already set still closes the choices but must not leave an empty step in
  // the undo history.
  data.choose(std::nullopt);
  EXPECT_FALSE(data.picking());
  EXPECT_FALSE(made.open->canUndo()) << "now was already chosen";
  // The model stores whole seconds, so the extra 600 ms round up to the next one.
  data.choose(1'800'000'000'600.0);
  EXPECT_EQ(made.open->episode().release.at, 1'800'000'001);
  EXPECT_EQ(made.open->history().undoName(), Change::release);

  const Moment now = wall("UTC", "2026-03-10T10:00");
  data.setTyped(u"yesterday 5 pm"_s);
  // A refused phrase changes nothing: the release keeps the time chosen before, and the text stays
  // for the user to correct.
  EXPECT_FALSE(data.chooseTyped(now, utc));
  EXPECT_EQ(data.typed(), u"yesterday 5 pm"_s) << "the field keeps its text";
  EXPECT_EQ(made.open->episode().release.at, 1'800'000'001);
  // Opened again because the earlier choice closed it; otherwise the check that typing closes it
  // would prove nothing.
  data.setPicking(true);
  data.setTyped(u"Friday 7 am"_s);
  EXPECT_TRUE(data.chooseTyped(now, utc));
  EXPECT_TRUE(data.typed().isEmpty());
  EXPECT_FALSE(data.picking());
  EXPECT_EQ(made.open->episode().release.at, ReleaseTime::seconds(wall("UTC", "2026-03-13T07:00")));
  // A single undo returns to the time chosen earlier, which shows that the typed choice was
  // recorded as one step.
  made.open->undo();
  EXPECT_EQ(made.open->episode().release.at, 1'800'000'001);
  // With a time set, choosing now is a real change and clears it.
  data.choose(std::nullopt);
  EXPECT_EQ(made.open->episode().release.at, std::nullopt);
}
