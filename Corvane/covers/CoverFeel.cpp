/*
 * Reduces a picture to four numbers and puts them into words. `read` draws the image onto a small
 * square bitmap, collects one luminance per pixel along with the sums of the three channels, then
 * takes lightness and busyness from the luminances and hue and colourfulness from the mean colour.
 * `description` works from the stored numbers alone, so it needs no image.
 */
#include "CoverFeel.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane {

namespace {

// Fixes the work at 48 * 48 = 2304 pixels whatever the picture's size; it is stretched to the
// square, so its proportions are lost.
constexpr int side = 48;

// Upper bounds are exclusive and tested in rising order, so 45 is yellow, not orange. Red wraps
// round the circle: below 15 and from 335 up.
const char* hueName(double hue) {
  if (hue < 15) return "red";
  if (hue < 45) return "orange";
  if (hue < 70) return "yellow";
  if (hue < 160) return "green";
  if (hue < 200) return "teal";
  if (hue < 255) return "blue";
  if (hue < 290) return "violet";
  if (hue < 335) return "magenta";
  return "red";
}

}  // namespace

std::optional<CoverFeel> CoverFeel::read(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QImage bitmap(side, side, QImage::Format_RGBA8888_Premultiplied);
  if (bitmap.isNull()) return std::nullopt;
  // A new QImage holds undefined pixels. Where the picture is transparent this fill stays, and
  // counts as black below.
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side), image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
  }
  std::vector<double> luminances;
  luminances.reserve(side * side);
  double red = 0, green = 0, blue = 0;
  for (int y = 0; y < side; ++y) {
    const uchar* row = bitmap.constScanLine(y);
    for (int x = 0; x < side; ++x) {
      const double r = row[x * 4] / 255.0, g = row[x * 4 + 1] / 255.0, b = row[x * 4 + 2] / 255.0;
      luminances.push_back(0.2126 * r + 0.7152 * g + 0.0722 * b);
      red += r;
      green += g;
      blue += b;
    }
  }
  const double count = double(side * side);
  red /= count;
  green /= count;
  blue /= count;
  std::vector<double> sorted = luminances;
  std::ranges::sort(sorted);
  CoverFeel feel;
  // The median, at index 1152 of 2304: a few bright letters on a dark cover hardly move it, as
  // they would a mean.
  feel.lightness = sorted[sorted.size() / 2];
  const double most = std::max({red, green, blue}), least = std::min({red, green, blue});
  // A mean of (0.2, 0.3, 0.4) gives (0.4 - 0.2) / 0.4 = 0.5. Pure black would divide by zero, so
  // it gets 0.
  feel.colourfulness = most > 0 ? (most - least) / most : 0;
  // A grey mean has no hue and would divide by a zero span; its hue stays 0. For (0.2, 0.3, 0.4)
  // blue leads: 60 * (-0.5 + 4) = 210.
  if (most > least) {
    const double span = most - least;
    double hue;
    if (most == red)
      hue = 60 * std::fmod((green - blue) / span, 6.0);
    else if (most == green)
      hue = 60 * ((blue - red) / span + 2);
    else
      hue = 60 * ((red - green) / span + 4);
    // `fmod` keeps the sign, so a red with more blue than green comes out negative: (0.4, 0.2,
    // 0.3) gives -30, hence 330.
    if (hue < 0) hue += 360;
    // Adding 360 to a tiny negative hue can round to 360 itself, which must read as 0.
    feel.hue = hue >= 360 ? 0 : hue;
  }
  const auto far = std::ranges::count_if(luminances, [&](double l) { return std::abs(l - feel.lightness) > 0.35; });
  feel.busyness = double(far) / count;
  return feel;
}

QString CoverFeel::description() const {
  QString ground = lightness < 0.25  ? QStringLiteral("a dark ground")
                   : lightness > 0.7 ? QStringLiteral("a light ground")
                                     : QStringLiteral("a mid-toned ground");
  const long percent = std::lround(lightness * 100);
  // The hue goes unnamed below 0.15, or a grey picture, whose hue is 0, would be called red.
  QString colour = colourfulness < 0.15 ? QStringLiteral("hardly any colour")
                                        : (colourfulness > 0.5 ? QStringLiteral("a strong ") : QStringLiteral("a muted ")) +
                                              QString::fromLatin1(hueName(hue));
  QString standing = busyness < 0.08   ? QStringLiteral("little standing out of it, lots of space")
                     : busyness < 0.25 ? QStringLiteral("some words or shapes standing out")
                                       : QStringLiteral("much standing out of it");
  return ground + QStringLiteral(" (lightness ") + QString::number(percent) + QStringLiteral("%), ") + colour +
         QStringLiteral(", ") + standing;
}

}  // namespace Corvane
