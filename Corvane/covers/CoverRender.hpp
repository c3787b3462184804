#pragma once

#include <QByteArray>
#include <QImage>

#include <array>
#include <optional>

namespace Corvane {

// The one JPEG encoder and the PNG writer of the studio's pictures.
namespace CoverRender {

// The level bars printed on every offered cover look and on the covers for podcast hosts.
inline constexpr std::array<double, 12> bars{0.3, 0.6, 1.0, 0.5, 0.8, 0.35, 0.7, 0.45, 0.9, 0.4, 0.6, 0.25};

// The image as baseline JPEG data (libjpeg-turbo, JFIF, sRGB, 4:2:0) at a quality from 0 to 1;
// an image with transparency is flattened onto black. None when the image is empty or the
// encoder fails.
std::optional<QByteArray> jpeg(const QImage& image, double quality);

// The image as an 8-bit RGBA PNG marked sRGB; none when the writer fails.
std::optional<QByteArray> png(const QImage& image);

}  // namespace CoverRender

}  // namespace Corvane
