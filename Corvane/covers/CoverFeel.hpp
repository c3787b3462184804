#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Corvane {

// How a picture feels, measured on a 48 x 48 drawing of it: the middle luminance, the hue and
// colourfulness of the mean colour, and the share of pixels far from the middle luminance.
struct CoverFeel {
  double lightness = 0;      // 0 to 1
  double hue = 0;            // degrees, 0 to below 360
  double colourfulness = 0;  // 0 to 1
  double busyness = 0;       // 0 to 1

  // None when no bitmap can be made of the image.
  static std::optional<CoverFeel> read(const QImage& image);
  // "a dark ground (lightness 12%), a muted blue, little standing out of it, lots of space"
  QString description() const;

  bool operator==(const CoverFeel&) const = default;
};

}  // namespace Corvane
