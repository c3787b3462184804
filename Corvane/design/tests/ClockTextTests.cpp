/*
 * Checks the texts made from frame counts, from ready-made words and from byte counts. The clock
 * cases count 48,000 frames to the second, and their tables sit on either side of each rounding
 * limit, where a changed rule shows first.
 */
#include "ByteCount.hpp"
#include "ClockText.hpp"
#include "Format.hpp"

#include <gtest/gtest.h>
#include <limits>

using namespace Corvane;
using namespace Qt::StringLiterals;

// Half a second rounds up: 24,000 frames give 0:01 and 23,999 give 0:00. Rounding comes before the
// split into fields, so 2,878,000 frames (59.96 s) carry over to 1:00. Negative counts show as
// zero.
TEST(ClockText, RoundsToTheNearestSecond) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0:00"},
      {-1, "0:00"},
      {std::numeric_limits<std::int64_t>::min(), "0:00"},
      {23'999, "0:00"},
      {24'000, "0:01"},
      {2'880'000, "1:00"},
      {2'878'000, "1:00"},
      {172'775'999, "59:59"},
      {172'776'000, "1:00:00"},
      {172'800'000 * 10LL + 48'000 * 61, "10:01:01"},
  };
  for (const auto& [frames, text] : cases) EXPECT_EQ(clockText(frames), QString::fromLatin1(text)) << frames;
  // Pins no particular text, only that the largest count still gives some.
  EXPECT_FALSE(clockText(std::numeric_limits<std::int64_t>::max()).isEmpty());
}

// A tenth is 4,800 frames and the rest is dropped, so 2,878,000 frames read 0:59.9 here but 1:00
// in clockText.
TEST(ClockText, PreciseCutsToTheTenthBelow) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0:00.0"},
      {-48'000, "0:00.0"},
      {4'799, "0:00.0"},
      {4'800, "0:00.1"},
      {2'884'800, "1:00.1"},
      {2'878'000, "0:59.9"},
      {172'799'999, "59:59.9"},
      {172'800'000, "1:00:00.0"},
      {172'804'800, "1:00:00.1"},
  };
  for (const auto& [frames, text] : cases) EXPECT_EQ(preciseClockText(frames), QString::fromLatin1(text)) << frames;
  EXPECT_FALSE(preciseClockText(std::numeric_limits<std::int64_t>::max()).isEmpty());
}

TEST(FormatWords, EmptyTextIsTheEmptyResource) {
  EXPECT_EQ(Format::words(QString()), TextResource{});
  EXPECT_TRUE(Format::words(QString()).resolved().isEmpty());
  // The text travels as an argument under the bare key, so a %1 inside it comes out literally
  // instead of being taken for a placeholder.
  const auto words = Format::words(u"12:04 · Part 3 %1"_s);
  EXPECT_EQ(words.key, u"%1"_s);
  EXPECT_EQ(words.arguments, QStringList{u"12:04 · Part 3 %1"_s});
  EXPECT_EQ(words.resolved(), u"12:04 · Part 3 %1"_s);
}

// The unit is chosen after rounding: 999,500 bytes would round to 1000 KB and so become 1 MB.
// Halves move away from zero, as -2500 gives -3 KB.
TEST(ByteCount, CountsInThousandsAsFilesAre) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "Zero KB"},          {1, "1 byte"},           {999, "999 bytes"},          {1000, "1 KB"},
      {1499, "1 KB"},          {1500, "2 KB"},          {999'499, "999 KB"},         {999'500, "1 MB"},
      {1'250'000, "1.3 MB"},   {10'000'000, "10 MB"},   {1'234'567'890, "1.23 GB"}, {2'000'000'000'000, "2 TB"},
      {-2500, "-3 KB"},        {152'045'219, "152 MB"}, {152'084'195, "152 MB"},     {43'640'000, "43.6 MB"},
      {12'345'000'000, "12.3 GB"}, {99'960'000, "100 MB"}, {9'996'000, "10 MB"},
  };
  // A fixed locale keeps the expected decimal sign independent of the machine's settings.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (const auto& c : cases) EXPECT_EQ(Corvane::byteCount(c.bytes, english).toStdString(), c.text) << c.bytes;
  // The locale's decimal sign.
  EXPECT_EQ(Corvane::byteCount(1'500'000, QLocale(QLocale::German, QLocale::Germany)).toStdString(), "1,5 MB");
}
