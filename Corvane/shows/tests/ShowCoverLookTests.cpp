/*
 * Checks the measures and colour names that a show cover is drawn from. Sizes are tried at a small
 * and a large side, to catch both the lower limits and the plain proportions. Colours are given as
 * token names, so no window or theme is needed.
 */
#include "ShowCoverLook.hpp"

#include "Brand.hpp"
#include "BrandFonts.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using Corvane::ShowCoverLook;
using namespace Qt::StringLiterals;

TEST(ShowCoverLook, MeasuresAtSixtyAndAThousandPoints) {
  ShowCoverLook look;
  look.setSize(60);
  EXPECT_DOUBLE_EQ(look.showSize(), 6);  // the minimum, not 3
  EXPECT_DOUBLE_EQ(look.numberSize(), 6);
  // 60 × 0.118 = 7.08, which a double can't hold exactly, hence the tolerance.
  EXPECT_NEAR(look.titleSize(), 7.08, 1e-12);
  // At 1000 the bar is 8 wide, a share of 0.008. That would give 0.48 at 60, so the lower limit of
  // 1 applies.
  EXPECT_DOUBLE_EQ(look.barWidth(), 1);
  EXPECT_DOUBLE_EQ(look.barHeight(0), 2);
  // A level below zero is drawn like silence, at the minimum height.
  EXPECT_DOUBLE_EQ(look.barHeight(-1), 2);

  look.setSize(1000);
  EXPECT_DOUBLE_EQ(look.corner(), 50);
  EXPECT_DOUBLE_EQ(look.padding(), 80);
  EXPECT_DOUBLE_EQ(look.photoWidth(), 500);
  EXPECT_DOUBLE_EQ(look.photoHeight(), 560);
  EXPECT_DOUBLE_EQ(look.photoTrailing(), 70);
  EXPECT_DOUBLE_EQ(look.barWidth(), 8);
  EXPECT_DOUBLE_EQ(look.barGap(), 8);
  EXPECT_DOUBLE_EQ(look.barHeight(1), 50);
  look.setRounded(false);
  EXPECT_DOUBLE_EQ(look.corner(), 0);
}

TEST(ShowCoverLook, ColoursOfEveryPalette) {
  struct Row {
    const char* palette;
    bool artwork;
    const char* ink;
    const char* from;
    const char* to;
  };
  // Paper has a flat ground and the one dark ink, which turns light again over artwork. An unknown
  // palette such as "sunset" takes the midnight colours.
  const Row rows[] = {
      {"midnight", false, "coverText", "coverMidnight", "coverMidnightDeep"},
      {"forest", false, "coverText", "coverForest", "coverForestDeep"},
      {"paper", false, "coverInk", "coverPaper", "coverPaper"},
      {"paper", true, "coverText", "coverPaper", "coverPaper"},
      {"oxblood", false, "coverText", "coverOxblood", "coverOxbloodDeep"},
      {"graphite", false, "coverText", "coverGraphite", "coverGraphiteDeep"},
      {"sunset", false, "coverText", "coverMidnight", "coverMidnightDeep"},
  };
  for (const Row& row : rows) {
    ShowCoverLook look;
    look.setPalette(QString::fromUtf8(row.palette));
    look.setArtwork(row.artwork);
    EXPECT_EQ(look.ink(), QString::fromUtf8(row.ink)) << row.palette;
    EXPECT_EQ(look.groundFrom(), QString::fromUtf8(row.from)) << row.palette;
    EXPECT_EQ(look.groundTo(), QString::fromUtf8(row.to)) << row.palette;
  }
  ShowCoverLook look;
  EXPECT_EQ(look.family(), u"Inter"_s);
  look.setFont(5);
  // Anton where the program carries it; else, as every brand font not shipped, the design face.
  const auto carried = Corvane::BrandFonts::carried();
  // Which fonts are carried can differ between builds, so the expected family is worked out from
  // the list and the test holds either way.
  const bool shipped = std::ranges::find(carried, Corvane::Brand::Font::anton) != carried.end();
  EXPECT_EQ(look.family(), shipped ? u"Anton"_s : u"Inter"_s);
}
