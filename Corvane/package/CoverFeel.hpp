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

// Pictures read from a file the person chose.
namespace CoverPhoto {

// Pictures declaring more pixels than this are refused before they are decoded.
inline constexpr qint64 largest = 64LL * 1000 * 1000;

// The file's first image as a thumbnail of at most `longest` pixels on its longest side, its
// orientation applied; none when it cannot be opened as an image, is too large, or fails to decode.
std::optional<QImage> read(const QString& file, int longest);

}  // namespace CoverPhoto

namespace CoverRender {

// The image as JPEG data at a quality from 0 to 1; none when the encoder fails.
std::optional<QByteArray> jpeg(const QImage& image, double quality);

}  // namespace CoverRender

}  // namespace Corvane
