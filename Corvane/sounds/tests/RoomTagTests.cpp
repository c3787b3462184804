/*
 * Checks the text and tone that RoomTag gives a noise level, with rows placed on and around the
 * limits at -50 and -40 dB.
 */
#include "RoomTag.hpp"

#include <gtest/gtest.h>

#include <limits>

using Corvane::RoomTag;

TEST(RoomTag, LabelRoundsAndToneDoesNot) {
  struct Row {
    double level;
    const char* label;
    const char* tone;
  };
  // -49.6 is the telling row: its label rounds to 50, yet its tone is judged on the unrounded
  // level and is no longer quiet. NaN counts as noisy.
  const Row rows[] = {
      {-50, "Room \u221250 dB, quiet", "success"},
      {-62.4, "Room \u221262 dB, quiet", "success"},
      {-49.6, "Room \u221250 dB, some noise", "neutral"},
      {-40, "Room \u221240 dB, some noise", "neutral"},
      {-39.6, "Room \u221240 dB, noisy", "warning"},
      {-45.5, "Room \u221246 dB, some noise", "neutral"},
      {-0.3, "Room \u22120 dB, noisy", "warning"},
      {0, "Room 0 dB, noisy", "warning"},
      {std::numeric_limits<double>::quiet_NaN(), "Room \u2014 dB, noisy", "warning"},
  };
  for (const Row& row : rows) {
    const auto look = RoomTag::look(row.level);
    EXPECT_EQ(look.label.toStdString(), row.label) << row.level;
    EXPECT_EQ(look.tone.toStdString(), row.tone) << row.level;
  }
}
