/*
 * Checks a layout that sets children in rows and starts a new row when the next child doesn't fit.
 * Rows, total size and frames all come from the same measuring callback, which is asked for a
 * child's size with or without a width on offer. The tests feed it fixed sizes, so each expected
 * number can be worked out by hand.
 */
#include "WrapLayout.hpp"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using namespace Corvane;

namespace {

// Children of fixed sizes; `wraps` children take the width offered and grow taller (text).
struct Children {
  std::vector<QSizeF> sizes;
  std::vector<bool> wraps;

  WrapLayout::Measure measure() const {
    // The callback holds a pointer to these children, so they must outlive it.
    return [this](int i, std::optional<double> width) {
      const QSizeF size = sizes[std::size_t(i)];
      // Text 300 wide and 10 high offered 100 takes three lines, 30 high. The width counts as at
      // least 1 to avoid dividing by zero.
      if (width && !wraps.empty() && wraps[std::size_t(i)])
        return QSizeF(*width, size.height() * std::ceil(size.width() / std::max(*width, 1.0)));
      return size;
    };
  }
  int count() const { return int(sizes.size()); }
};

WrapLayout layout(double spacing, double lineSpacing,
                  WrapLayout::Alignment alignment = WrapLayout::Alignment::leading) {
  WrapLayout l;
  l.spacing = spacing;
  l.lineSpacing = lineSpacing;
  l.alignment = alignment;
  return l;
}

}  // namespace

TEST(WrapLayout, RowsAndReportedSizes) {
  struct Case {
    const char* what;
    std::vector<QSizeF> sizes;
    std::optional<double> width;
    std::vector<std::size_t> rowLengths;
    QSizeF size;
  };
  // Three children of 40 with two gaps of 8 need 136. At 135 the third moves down, leaving 88
  // across and 10 + 8 + 10 = 28 down.
  const Case cases[] = {
      {"no children", {}, 100.0, {}, {0, 0}},
      {"exactly filling the width", {{40, 10}, {40, 10}, {40, 10}}, 136.0, {3}, {136, 10}},
      {"one point short", {{40, 10}, {40, 10}, {40, 10}}, 135.0, {2, 1}, {88, 28}},
      {"open width", {{40, 10}, {50, 12}, {60, 8}}, std::nullopt, {3}, {166, 12}},
      {"zero width", {{40, 10}, {50, 12}, {60, 8}}, 0.0, {1, 1, 1}, {60, 10 + 12 + 8 + 16}},
      {"a wide first child keeps its row", {{200, 10}, {20, 10}}, 100.0, {1, 1}, {200, 28}},
  };
  for (const auto& c : cases) {
    const Children children{c.sizes, {}};
    const auto l = layout(8, 8);
    const auto rows =
        l.rows(c.width.value_or(std::numeric_limits<double>::infinity()), children.count(), children.measure());
    ASSERT_EQ(rows.size(), c.rowLengths.size()) << c.what;
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].items.size(), c.rowLengths[r]) << c.what;
    EXPECT_EQ(l.size(c.width, children.count(), children.measure()), c.size) << c.what;
  }
}

TEST(WrapLayout, RowHeightsAndLineSpacing) {
  // 50 + 6 + 50 exceeds 80, so there are two rows of their own heights: 18 + 6 + 24 = 48.
  const Children children{{{50, 18}, {50, 24}}, {}};
  EXPECT_EQ(layout(6, 6).size(80.0, 2, children.measure()), QSizeF(50, 48));
}

TEST(WrapLayout, AWideTextIsMeasuredAgainAtTheWidthAndSitsAlone) {
  const Children children{{{30, 10}, {300, 10}, {30, 10}}, {false, true, false}};
  const auto frames = layout(6, 6).place(QRectF(0, 0, 100, 0), 3, children.measure());
  EXPECT_EQ(frames[0], QRectF(0, 0, 30, 10));
  // The top is the first row plus the gap, 10 + 6 = 16; the next row starts at 16 + 30 + 6 = 52.
  EXPECT_EQ(frames[1], QRectF(0, 16, 100, 30));
  EXPECT_EQ(frames[2], QRectF(0, 52, 30, 10));
}

TEST(WrapLayout, PlacementAlignsRowsAndCentresChildren) {
  struct Case {
    WrapLayout::Alignment alignment;
    double left;
  };
  const Case cases[] = {
      {WrapLayout::Alignment::leading, 10},
      {WrapLayout::Alignment::center, 60},
      {WrapLayout::Alignment::trailing, 110},
  };
  // Two children 10 and 20 high make a row 100 wide in bounds 200 wide starting at x 10.
  const Children children{{{45, 10}, {45, 20}}, {}};
  // The row leaves 100 free: centring adds 50 to the left edge of 10, trailing adds all of it.
  for (const auto& c : cases) {
    const auto frames = layout(10, 6, c.alignment).place(QRectF(10, 5, 200, 20), 2, children.measure());
    EXPECT_EQ(frames[0].left(), c.left);
    EXPECT_EQ(frames[1].left(), c.left + 55);
    EXPECT_EQ(frames[0].top(), 10);  // 5 lower than the taller one's top
    EXPECT_EQ(frames[1].top(), 5);
    EXPECT_EQ(frames[1].size(), QSizeF(45, 20));
  }
}
