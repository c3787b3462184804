/*
 * Checks how a page and a panel beside it share a width: place gives the frames, measure the size,
 * and both change their answer at 1248.
 */
#include "ProducerSplit.hpp"

#include <gtest/gtest.h>

using namespace Corvane;

TEST(ProducerSplit, PlacesByWidth) {
  struct Case {
    double width;
    int children;
    QList<QRectF> frames;
  };
  // From 1248 up the panel takes 340 and a gap of 8, leaving the page 1248 - 348 = 900. At 1247
  // the page keeps the full width and the panel lies over it from 1247 - 340 = 907. A third child
  // gets the second's frame.
  const Case cases[] = {
      {1248, 2, {QRectF(0, 0, 900, 700), QRectF(908, 0, 340, 700)}},
      {1500, 2, {QRectF(0, 0, 1152, 700), QRectF(1160, 0, 340, 700)}},
      {1247, 2, {QRectF(0, 0, 1247, 700), QRectF(907, 0, 340, 700)}},
      {1247, 1, {QRectF(0, 0, 1247, 700)}},
      {1600, 1, {QRectF(0, 0, 1600, 700)}},
      {1300, 3, {QRectF(0, 0, 952, 700), QRectF(960, 0, 340, 700), QRectF(960, 0, 340, 700)}},
      {1300, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProducerSplit::place(QRectF(0, 0, c.width, 700), c.children), c.frames) << c.width;
  // Bounds away from the origin keep their corners.
  EXPECT_EQ(ProducerSplit::place(QRectF(10, 20, 1000, 500), 2),
            (QList<QRectF>{QRectF(10, 20, 1000, 500), QRectF(670, 20, 340, 500)}));
}

TEST(ProducerSplit, MeasuresThePageOnly) {
  QList<std::optional<double>> asked;
  const ProducerSplit::Measure page = [&](std::optional<double> width, std::optional<double> height) {
    asked << width;
    return QSizeF(width.value_or(640), height.value_or(480));
  };
  EXPECT_EQ(ProducerSplit::measure(1248, 700, 2, page), QSizeF(1248, 700));
  EXPECT_EQ(ProducerSplit::measure(1247, 700, 2, page), QSizeF(1247, 700));
  EXPECT_EQ(ProducerSplit::measure(std::nullopt, std::nullopt, 2, page), QSizeF(640, 480));
  EXPECT_EQ(ProducerSplit::measure(1600, 700, 1, page), QSizeF(1600, 700));
  EXPECT_EQ(ProducerSplit::measure(1600, 700, 0, page), QSizeF(0, 0));
  // The page was asked for its 900 beside the panel, though 1248 was the answer. Without children
  // nothing is asked.
  EXPECT_EQ(asked, (QList<std::optional<double>>{900.0, 1247.0, std::nullopt, 1600.0}));
}
