// The social values: wire texts of platforms and audiences, the account rows built from a
// backend answer, post equality, and internet times read and written.
#include "ScheduledPost.hpp"
#include "SocialAccount.hpp"
#include "SocialTime.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

TEST(SocialValues, OnlyTheExactWireTextsMakeAPlatformOrAnAudience) {
  // The order matters as well as the content: the account rows checked further down follow it.
  EXPECT_EQ(SocialPlatforms::all,
            (std::array{SocialPlatform::instagram, SocialPlatform::tiktok, SocialPlatform::youtube}));
  EXPECT_EQ(TikTokAudiences::all,
            (std::array{TikTokAudience::everyone, TikTokAudience::friends, TikTokAudience::onlyMe}));
  for (const auto platform : SocialPlatforms::all)
    EXPECT_EQ(SocialPlatforms::fromRaw(SocialPlatforms::rawValue(platform)), platform);
  EXPECT_EQ(TikTokAudiences::rawValue(TikTokAudience::onlyMe), u"only_me"_s);
  EXPECT_EQ(TikTokAudiences::fromRaw(u"only_me"_s), TikTokAudience::onlyMe);
  // The first is the enumerator's name, the next two differ from a wire text only in an underscore
  // or a capital, and the last is empty. None may be accepted by a lenient comparison.
  for (const auto& refused : {u"onlyMe"_s, u"onlyme"_s, u"Everyone"_s, u""_s})
    EXPECT_EQ(TikTokAudiences::fromRaw(refused), std::nullopt) << refused.toStdString();
  for (const auto& refused : {u"YouTube"_s, u" tiktok"_s, u"vine"_s, u""_s})
    EXPECT_EQ(SocialPlatforms::fromRaw(refused), std::nullopt) << refused.toStdString();
}

TEST(SocialValues, PlaceholdersStandForEachPlatformByItsName) {
  // A platform without an account still has a row, identified by the platform's own wire text and
  // usable for nothing.
  const auto rows = SocialAccount::placeholders();
  ASSERT_EQ(rows.size(), 3);
  const QString ids[] = {u"instagram"_s, u"tiktok"_s, u"youtube"_s};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].id, ids[i]);
    EXPECT_EQ(rows[i].platform, SocialPlatforms::all[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(rows[i].handle.isEmpty() && rows[i].detail.isEmpty());
    EXPECT_FALSE(rows[i].connected || rows[i].needsReauth || rows[i].usable());
  }
  // Merging an empty answer must give the same rows as having no answer at all.
  EXPECT_EQ(SocialAccount::merged({}), rows);
}

TEST(SocialValues, MergingTakesEachPlatformsFirstExactItem) {
  // The items are out of platform order on purpose: youtube comes first here but must end up in
  // the last row. The unknown platform adds no row, and of the two tiktok items the first wins
  // although only the second is connected.
  const QList<SocialAccountItem> items = {
      {u"y1"_s, u"youtube"_s, u"@night"_s, u"1.2K subscribers"_s, u"connected"_s},
      {u"m1"_s, u"myspace"_s, u"@old"_s, u""_s, u"connected"_s},
      {u"i1"_s, u"Instagram"_s, u"@caps"_s, u""_s, u"connected"_s},
      {u"t1"_s, u"tiktok"_s, u"@first"_s, u"first"_s, u"attention"_s},
      {u"t2"_s, u"tiktok"_s, u"@second"_s, u"second"_s, u"connected"_s},
  };
  const auto rows = SocialAccount::merged(items);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], SocialAccount::placeholder(SocialPlatform::instagram)) << "another capitalisation is no match";
  EXPECT_EQ(rows[1], (SocialAccount{u"t1"_s, SocialPlatform::tiktok, u"@first"_s, u"first"_s, false, true}));
  EXPECT_EQ(rows[2], (SocialAccount{u"y1"_s, SocialPlatform::youtube, u"@night"_s, u"1.2K subscribers"_s, true, false}));
}

TEST(SocialValues, StatusWords) {
  struct Case {
    QString status;
    bool connected, needsReauth;
  };
  // Two different words ask for a new sign-in. A word that is unknown, capitalised or empty sets
  // neither flag, so such an account is not usable but is not reported as needing a sign-in
  // either.
  const Case cases[] = {{u"connected"_s, true, false},
                        {u"reauth"_s, false, true},
                        {u"attention"_s, false, true},
                        {u"Connected"_s, false, false},
                        {u"pending"_s, false, false},
                        {u""_s, false, false}};
  for (const auto& c : cases) {
    const auto rows = SocialAccount::merged({{u"i1"_s, u"instagram"_s, {}, {}, c.status}});
    EXPECT_EQ(rows[0].connected, c.connected) << c.status.toStdString();
    EXPECT_EQ(rows[0].needsReauth, c.needsReauth) << c.status.toStdString();
    EXPECT_EQ(rows[0].usable(), c.connected) << c.status.toStdString();
    // The row keeps the item's id whatever its status; an unknown status does not turn it back
    // into a placeholder, whose id would be "instagram".
    EXPECT_EQ(rows[0].id, u"i1"_s);
  }
}

TEST(SocialValues, PostsDifferingOnlyInTheirAudienceDiffer) {
  ScheduledPost open{u"slot-3"_s, u"Day 7"_s, u"Mon, Mar 9"_s, u"Key takeaway"_s, u"Key takeaway — Pilot"_s,
                     SocialPlatform::tiktok, Palette::oxblood, 1'800'000'000, std::nullopt};
  ScheduledPost chosen = open;
  EXPECT_EQ(open, chosen);
  // No choice yet and a choice of everyone are different states, so equality has to include the
  // audience; otherwise making the choice would look like no change.
  chosen.tiktokAudience = TikTokAudience::everyone;
  EXPECT_NE(open, chosen);
}

TEST(SocialValues, ReadsInternetTimesOnly) {
  constexpr std::int64_t friday = 1'800'007'200;  // 2027-01-15 10:00:00 UTC
  struct Case {
    QString text;
    std::optional<std::int64_t> seconds;
  };
  // The offsets are taken off to reach UTC: 12:30 at +02:30 and 05:00 at -05:00 are both 10:00.
  // February 29 exists in 2024 but not in 2027, so the second is refused rather than rolled over
  // to March 1. A time without a zone is refused too, since its moment is unknown.
  const Case cases[] = {
      {u"2027-01-15T10:00:00Z"_s, friday},
      {u"2027-01-15T12:30:00+02:30"_s, friday},
      {u"2027-01-15T05:00:00-05:00"_s, friday},
      {u"2024-02-29T00:00:00Z"_s, 1'709'164'800},
      {u"2027-01-15T10:00:00.250Z"_s, std::nullopt},
      {u"2027-02-29T10:00:00Z"_s, std::nullopt},
      {u"2027-01-15 10:00:00Z"_s, std::nullopt},
      {u"2027-01-15T10:00:00"_s, std::nullopt},
      {u"tomorrow"_s, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SocialTime::read(c.text), c.seconds) << c.text.toStdString();
}

TEST(SocialValues, WritesUtcToTheSecondWithZ) {
  struct Case {
    std::int64_t seconds;
    QString text;
  };
  // The cases sit at edges of the calendar: the second before and the first second of a leap day,
  // the day after February 29 in 2000, which is a leap year though it ends a century, and one
  // second before 1970, which is negative.
  const Case cases[] = {
      {0, u"1970-01-01T00:00:00Z"_s},
      {1'800'007'200, u"2027-01-15T10:00:00Z"_s},
      {1'709'164'799, u"2024-02-28T23:59:59Z"_s},
      {1'709'164'800, u"2024-02-29T00:00:00Z"_s},
      {951'868'800, u"2000-03-01T00:00:00Z"_s},
      {-1, u"1969-12-31T23:59:59Z"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SocialTime::write(c.seconds), c.text) << c.seconds;
    // Reading the text back must give the same number, so the two functions stay each other's
    // inverse here, below zero included.
    EXPECT_EQ(SocialTime::read(c.text), c.seconds) << c.text.toStdString();
  }
}

}  // namespace
