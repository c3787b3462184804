#pragma once

#include "ClipLayout.hpp"
#include "ClipRender.hpp"
#include "ShowCoverPainter.hpp"

#include <VezuveVor/document/Moment.hpp>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <vector>

namespace Corvane {

// The still behind every frame of a clip, drawn once per clip and size: the palette's ground,
// what stands in the picture slot, and the credit beside the slot where the column has none.
struct ClipBase {
  const ClipLayout& layout;
  const ClipRender::Look& look;
  VezuveVor::Moment::Behind behind;

  void draw(QPainter& painter) const;
  // What stands in the slot, drawn into `slot`.
  void slot(QPainter& painter, const QRectF& slot) const;
  QImage render() const;

  // An image scaled to cover `target`, centred, clipped to a rounded rectangle (radius 0.05 of
  // the width); the frame writer fills the slot the same way.
  static void fill(QPainter& painter, const QImage& image, const QRectF& target);
  // The palette's ground over `area`: its gradient from the top-left to the bottom-right corner.
  static QLinearGradient ground(Palette palette, const QRectF& area);
  // The episode's cover, as every cover is drawn, rounded, at the slot's width.
  static void cover(QPainter& painter, const QRectF& slot, const ClipRender::Look& look, std::vector<double> bars = {});
  // What the cover of this look shows: its words, palette, font, photo and artwork.
  static ShowCoverPicture picture(const ClipRender::Look& look, bool rounded, std::vector<double> bars = {});
};

}  // namespace Corvane
