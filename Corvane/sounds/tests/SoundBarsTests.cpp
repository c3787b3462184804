// The card's bars: how many are lit at a progress, and the size they ask for.
#include "SoundBars.hpp"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Corvane::SoundBars;

TEST(SoundBars, BarIIsLitWhileProgressTimesTheCountIsAboveI) {
  struct Case {
    double progress;
    int lit;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {{0, 0}, {0.01, 1}, {1.0 / 36, 1}, {0.5, 18}, {0.51, 19}, {1, 36}, {2, 36},
                                   {-1, 0}, {nan, 0}};
  for (const Case& c : cases) EXPECT_EQ(SoundBars::lit(c.progress, 36), c.lit) << c.progress;
  EXPECT_EQ(SoundBars::lit(0.5, 0), 0);
}

TEST(SoundBars, ItPaintsLitBarsInTheTintAndTheRestInTheirColour) {
  SoundBars bars;
  bars.setBars(QList<double>(36, 1.0));
  EXPECT_EQ(bars.implicitWidth(), 36 * 2 + 35 * 2);
  EXPECT_EQ(bars.implicitHeight(), 18);
  bars.setSize({bars.implicitWidth(), bars.implicitHeight()});
  bars.setTint(Qt::red);
  bars.setRest(Qt::blue);
  bars.setProgress(0.5);
  QImage image(int(bars.width()), int(bars.height()), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  bars.paint(&painter);
  painter.end();
  // The middle of bar 0 and of bar 35.
  EXPECT_EQ(image.pixelColor(1, 9).red(), 255);
  EXPECT_EQ(image.pixelColor(35 * 4 + 1, 9).blue(), 255);
  // A silent bar is still 2 points tall, centred.
  bars.setBars(QList<double>(36, 0.0));
  image.fill(Qt::transparent);
  QPainter again(&image);
  bars.paint(&again);
  again.end();
  EXPECT_GT(image.pixelColor(1, 9).alpha(), 0);
  EXPECT_EQ(image.pixelColor(1, 2).alpha(), 0);
}

}  // namespace
