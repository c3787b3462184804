#pragma once

#include "ClipRender.hpp"

#include <QPainter>
#include <QRectF>

namespace Corvane {

// The show name and episode number of a clip frame. With `lines` below 2 they stand side by
// side (18 apart, on one line); otherwise the number stands under the name (10 apart), the name
// on at most `lines` lines.
struct ClipCredit {
  const ClipRender::Look& look;
  double size;
  int lines;

  // What it takes within a width.
  QSizeF measure(double width) const;
  // Drawn in `frame` with the alignment given (leading always; top, centre or bottom).
  void draw(QPainter& painter, const QRectF& frame, Qt::Alignment vertical) const;
};

}  // namespace Corvane
