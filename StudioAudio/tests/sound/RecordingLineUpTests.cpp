/*
 * Checks the edge cases of lineUp on small takes written to a temporary directory: an empty list,
 * a single recording, recordings too short to pair, a missing file and a stop. A success carries
 * placements and pairs separately, while a failure ends the whole call and tells a stop from a
 * file that did not open.
 */
#include <gtest/gtest.h>

#include "../StudioTestSupport.hpp"
#include "StudioAudio/sound/RecordingLineUp.hpp"

using namespace StudioAudio;
using StudioTest::TempDir;

namespace {

TEST(RecordingLineUp, NoRecordingsGiveNothingAndOneGivesOnePlacement) {
  auto none = lineUp({});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->placed.empty());
  EXPECT_TRUE(none->pairs.empty());

  TempDir dir;
  ASSERT_TRUE(StudioTest::makeTake(dir.path / "a.caf", StudioTest::tone(48000, 220, 0.3, 1), 1));
  auto one = lineUp({dir.path / "a.caf"});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->placed.size(), 1u);
  EXPECT_TRUE(one->pairs.empty());
}

TEST(RecordingLineUp, ShortRecordingsPairWithNothing) {
  TempDir dir;
  ASSERT_TRUE(StudioTest::makeTake(dir.path / "a.caf", StudioTest::tone(48000 * 5, 220, 0.3, 1), 1));
  ASSERT_TRUE(StudioTest::makeTake(dir.path / "b.caf", StudioTest::tone(48000 * 5, 220, 0.3, 1), 1));
  // Both five-second takes hold the same tone and still form no pair, but each keeps its
  // placement.
  auto result = lineUp({dir.path / "a.caf", dir.path / "b.caf"});
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->pairs.empty());
  ASSERT_EQ(result->placed.size(), 2u);
}

TEST(RecordingLineUp, AFileThatDoesNotOpenOrAStopEndsTheWhole) {
  TempDir dir;
  ASSERT_TRUE(StudioTest::makeTake(dir.path / "a.caf", StudioTest::tone(48000, 220, 0.3, 1), 1));
  auto missing = lineUp({dir.path / "a.caf", dir.path / "gone.caf"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().cancelled);
  // The error names the file by its index in the list passed in: gone.caf is second, so 1.
  EXPECT_EQ(missing.error().file, 1u);

  std::stop_source stop;
  stop.request_stop();
  auto stopped = lineUp({dir.path / "a.caf", dir.path / "a.caf"}, stop.get_token());
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().cancelled);
}

}  // namespace
