#pragma once

#include "ClipRender.hpp"

#include <QImage>
#include <QPainter>

namespace Corvane {

// The background of every frame of the episode video: the cover's ground over the whole frame and
// the cover itself, 760 pixels square, rounded, with its level bars, on the left.
struct EpisodeVideoBase {
  const ClipRender::Look& look;

  static constexpr double coverX = 120;
  static constexpr double coverY = 160;
  static constexpr double coverSide = 760;

  void draw(QPainter& painter) const;
  // 1920 x 1080; a null image when it cannot be made.
  QImage render() const;
};

}  // namespace Corvane
