#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace Corvane {

// The two-column layout of a page and the Producer panel: from 1248 points of width the panel
// has a column of its own, 8 points beside the page; below that the page keeps the whole width
// and the panel lies over its trailing 340 points.
struct ProducerSplit {
  static constexpr double threshold = 1248;
  static constexpr double panelWidth = 340;
  static constexpr double gap = 8;

  // A child's size for a proposed width and height, either of which may be unspecified.
  using Measure = std::function<QSizeF(std::optional<double> width, std::optional<double> height)>;

  // The size the split wants: the page's own size, widened by the column when there is room.
  // The panels are never measured.
  static QSizeF measure(std::optional<double> width, std::optional<double> height, int children, const Measure& page);
  // Where each of `children` goes inside the bounds: the page first, then every panel.
  static QList<QRectF> place(const QRectF& bounds, int children);
};

}  // namespace Corvane
