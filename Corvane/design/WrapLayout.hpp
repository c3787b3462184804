#pragma once

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Corvane {

// The flow layout: children left to right in order, a new row whenever the next one would not
// fit in the width, like words in a paragraph. No cache: rows are worked out on every pass.
struct WrapLayout {
  enum class Alignment { leading, center, trailing };

  struct Row {
    std::vector<std::pair<int, QSizeF>> items;  // child index and measured size
    double width = 0;
    double height = 0;
  };
  // Measures child `index`: its ideal size without a width, or its size at the width given.
  using Measure = std::function<QSizeF(int index, std::optional<double> width)>;

  Alignment alignment = Alignment::leading;
  double spacing = 6;
  double lineSpacing = 6;

  std::vector<Row> rows(double maxWidth, int count, const Measure& measure) const;
  // The size wanted for a proposed width (none: an open width, every child on one row).
  QSizeF size(std::optional<double> proposedWidth, int count, const Measure& measure) const;
  // Each child's frame inside the bounds, by child index.
  std::vector<QRectF> place(const QRectF& bounds, int count, const Measure& measure) const;
};

}  // namespace Corvane
