/*
 * Breaks measured children into rows and turns the rows into frames. Both the size and the
 * placement go through rows(), so they agree as long as they are given the same width and measure.
 */
#include "WrapLayout.hpp"

#include <algorithm>
#include <limits>

namespace Corvane {

std::vector<WrapLayout::Row> WrapLayout::rows(double maxWidth, int count, const Measure& measure) const {
  std::vector<Row> result;
  Row row;
  double x = 0;
  for (int index = 0; index < count; ++index) {
    QSizeF size = measure(index, std::nullopt);
    // Only a child wider than a whole row is measured again, at the row's width, so that it can
    // wrap inside itself.
    if (size.width() > maxWidth) size = measure(index, maxWidth);
    // x already includes the gap after the last child. With width 100, spacing 6 and children 40,
    // 50 and 20, x goes 46, then 102, so the third child starts a new row and the first is 96
    // wide. A row's first child is taken whatever its width.
    if (x > 0 && x + size.width() > maxWidth) {
      result.push_back(std::move(row));
      row = Row{};
      x = 0;
    }
    row.items.emplace_back(index, size);
    row.height = std::max(row.height, size.height());
    x += size.width() + spacing;
    row.width = x - spacing;
  }
  if (!row.items.empty()) result.push_back(std::move(row));
  return result;
}

QSizeF WrapLayout::size(std::optional<double> proposedWidth, int count, const Measure& measure) const {
  const auto all = rows(proposedWidth.value_or(std::numeric_limits<double>::infinity()), count, measure);
  if (all.empty()) return {0, 0};
  double width = 0;
  // Gaps lie only between rows, so three rows have two; the early return keeps the unsigned size()
  // - 1 from wrapping round.
  double height = lineSpacing * double(all.size() - 1);
  for (const auto& row : all) {
    width = std::max(width, row.width);
    height += row.height;
  }
  return {width, height};
}

std::vector<QRectF> WrapLayout::place(const QRectF& bounds, int count, const Measure& measure) const {
  std::vector<QRectF> frames(std::size_t(std::max(count, 0)));
  double y = bounds.top();
  for (const auto& row : rows(bounds.width(), count, measure)) {
    const double free = bounds.width() - row.width;
    double x = bounds.left() + (alignment == Alignment::trailing ? free
                                : alignment == Alignment::center ? free / 2
                                                                 : 0);
    for (const auto& [index, size] : row.items) {
      // Lower children are centred in their row: one 20 high in a row of 30 sits 5 down.
      frames[std::size_t(index)] = QRectF(QPointF(x, y + (row.height - size.height()) / 2), size);
      x += size.width() + spacing;
    }
    y += row.height + lineSpacing;
  }
  return frames;
}

}  // namespace Corvane
