/*
 * Checks the conversion between frames and clock texts in both directions, at 48000 frames to the
 * second.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/ProducerClock.hpp"

namespace producer_clock_tests {

using namespace VezuveVor;

// Seconds are rounded down: 2879999 is one frame short of a minute and gives 0:59. Negative frames
// show as 0:00, and hours grow past two digits.
TEST(ProducerClock, WritesClockTexts) {
  struct Case {
    std::int64_t frames;
    const char* text;
  };
  const Case cases[] = {
      {0, "0:00"},  {2879999, "0:59"},  {172799999, "59:59"},   {172800000, "1:00:00"},
      {-5, "0:00"}, {20400000, "7:05"}, {178896000, "1:02:07"}, {std::int64_t{1000} * 172800000, "1000:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProducerClock::text(c.frames), c.text) << c.frames;
  EXPECT_EQ(ProducerClock::seconds(72000), "1.5");
  EXPECT_EQ(ProducerClock::seconds(0), "0.0");
}

// The first field may be any size, so 75:00 is 4500 seconds, but later ones stay below 60. A
// fraction is accepted in the last field only. Space is trimmed around the text, not inside it,
// and numbers too large for a frame count are refused along with inf and nan.
TEST(ProducerClock, ParsesClockTexts) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> frames;
  };
  const Case cases[] = {
      {"90", 90 * 48000},
      {"1:30", 90 * 48000},
      {"1:02:03", 3723 * 48000},
      {"75:00", 4500 * 48000},
      {"1:30.5", 4344000},
      {" \t1:30 ", 90 * 48000},
      {"0.00001", 0},
      {"1e1", 480000},
      {"0:00", 0},
      {"1:2:3:4", std::nullopt},
      {"-1", std::nullopt},
      {"1:60", std::nullopt},
      {"1.5:10", std::nullopt},
      {"1:", std::nullopt},
      {":30", std::nullopt},
      {"1: 30", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1:30x", std::nullopt},
      {"1e300", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProducerClock::frames(c.text), c.frames) << c.text;
}

TEST(ProducerClock, ClockTextsParseBackToTheSecond) {
  for (std::int64_t frames : {0LL, 47999LL, 48000LL, 2879999LL, 172799999LL, 172800000LL, 178896123LL}) {
    auto back = ProducerClock::frames(ProducerClock::text(frames));
    ASSERT_TRUE(back) << frames;
    // The text drops the part of a second, so 178896123 comes back as 178896000.
    EXPECT_EQ(*back, frames / 48000 * 48000);
  }
}

}  // namespace producer_clock_tests
