// The track palette's wrapping and the timeline's colours for each appearance.
#include "ColorCatalogue.hpp"
#include "TimelineColors.hpp"
#include "TrackPalette.hpp"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

TEST(TrackPalette, EveryNumberNamesAColour) {
  // The eight colours repeat in both directions: 12 gives 4, and -1 and -9 both give 7. A plain
  // C++ remainder would leave -1 for both, so negative numbers need the wrap that these rows pin
  // down.
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "speakerHost"}, {8, "speakerHost"}, {-1, "warning"}, {5, "accentToken"}, {-9, "warning"}, {12, "music"}};
  for (const auto& [index, set] : cases) EXPECT_EQ(TrackPalette::color(index), QString::fromLatin1(set)) << index;
}

TEST(TimelineColors, PlaceholdersUntilResolvedThenTheAppearancesOwn) {
  // Made without an appearance, it holds no resolved sets, yet track() must still answer for
  // indexes inside, outside and below the range.
  const TimelineColors placeholder;
  for (int index : {0, 3, -7}) EXPECT_EQ(placeholder.track(index), placeholder.cream);

  const TimelineColors dark = TimelineColors::resolved(Appearance::dark);
  const TimelineColors light = TimelineColors::resolved(Appearance::light);
  ASSERT_EQ(dark.tracks.size(), 8u);
  EXPECT_EQ(dark.track(9), dark.track(1));
  // -3 + 8 = 5, the same wrap as the palette's.
  EXPECT_EQ(dark.track(-3), dark.track(5));
  EXPECT_EQ(dark.track(0), ColorCatalogue::shared().set(QStringLiteral("speakerHost"), Appearance::dark));
  EXPECT_EQ(dark.quiet, ColorCatalogue::shared().set(QStringLiteral("quaternaryLabelToken"), Appearance::dark));
  EXPECT_EQ(light.record, ColorCatalogue::shared().set(QStringLiteral("record"), Appearance::light));
  EXPECT_NE(dark, light) << "sets with two values resolve apart";
}

}  // namespace
}  // namespace Corvane
