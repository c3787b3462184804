// The voice history: bar heights from levels, the microphones' levels and their run of zeros.
#include "VoiceHistory.hpp"

#include <gtest/gtest.h>

using Corvane::VoiceHistory;

TEST(VoiceHistory, BarsFromLevels) {
  // A level in decibels becomes 1 + level / 60, held between 0.03 and 1: -30 gives 0.5 and 3 is
  // cut to 1. For -59 the sum is 1/60, about 0.017, which the check below lifts to the 0.03 floor.
  const std::pair<std::optional<double>, double> cases[] = {
      {-30.0, 0.5}, {-75.0, 0.03}, {std::nullopt, 0.03}, {-60.0, 0.03}, {3.0, 1.0}, {-59.0, 1.0 / 60},
  };
  for (const auto& [level, height] : cases) {
    VoiceHistory history;
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(5));
    // Marks the oldest bar, so that finding 0.03 there afterwards proves the bars moved along by
    // one.
    history.heights.front() = 0.7;
    history.add(level, std::nullopt, at);
    ASSERT_EQ(history.heights.size(), 180);
    EXPECT_DOUBLE_EQ(history.heights.back(), std::max(height, 0.03)) << (level ? *level : 999);
    EXPECT_DOUBLE_EQ(history.heights.front(), 0.03) << "the oldest bar went";
    EXPECT_EQ(history.newest, at);
  }
}

TEST(VoiceHistory, MicrophoneLevelsAndTheirZeros) {
  VoiceHistory history;
  const auto at = std::chrono::system_clock::now();
  for (int i = 0; i < 3; ++i) history.add(-20.0, 0.0f, at);
  EXPECT_EQ(history.zeros, 3);
  EXPECT_EQ(history.levels, (std::vector<double>{-120, -120, -120}));
  history.add(-20.0, 0.001f, at);
  EXPECT_EQ(history.zeros, 0);
  // The amplitude is kept in decibels: 20 * log10(0.001) is -60, while an exact zero is stored as
  // -120 above. One nonzero value also ends the run of zeros.
  EXPECT_NEAR(history.levels.back(), -60, 1e-4);

  for (int i = 0; i < 200; ++i) history.add(-20.0, 0.5f, at);
  EXPECT_EQ(history.levels.size(), 100) << "at most 100, the oldest dropped";
  history.add(-20.0, std::nullopt, at);
  EXPECT_TRUE(history.levels.empty()) << "no recorder: nothing to judge";
  EXPECT_EQ(history.zeros, 0);

  EXPECT_EQ(VoiceHistory(), (VoiceHistory{std::vector<double>(180, 0.03), std::nullopt, {}, 0})) << "the reset value";
}
