#pragma once

#include "ClipLayout.hpp"
#include "ClipRender.hpp"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace Corvane {

// The caption column of a clip frame, drawn whenever the caption state changes: the page's words
// wrapped to the column, the lit ones at full strength and the rest at 0.4, the progress rail's
// track, and the credit as the last row where the layout puts it there. As tall as its rows.
struct ClipColumn {
  const ClipLayout& layout;
  const ClipRender::Look& look;
  std::optional<std::vector<QString>> words;  // nothing: no page shown
  std::size_t lit = 0;

  // Each word's frame in the column, in order.
  std::vector<QRectF> wordFrames() const;
  double height() const;
  // Drawn with its top-left corner at the painter's origin.
  void draw(QPainter& painter) const;
  QImage render() const;
};

}  // namespace Corvane
