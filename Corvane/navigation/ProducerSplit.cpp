/*
 * Divides a width between a page and its side panels by plain arithmetic. Both functions apply the
 * same test for a column, so the size asked for and the frames handed out follow one rule.
 */
#include "ProducerSplit.hpp"

namespace Corvane {

QSizeF ProducerSplit::measure(std::optional<double> width, std::optional<double> height, int children,
                              const Measure& page) {
  if (children == 0) return {0, 0};
  if (children >= 2 && width && *width >= threshold) {
    // At exactly 1248 the page is offered 1248 - 340 - 8 = 900. An unspecified width never makes a
    // column.
    const QSizeF main = page(*width - panelWidth - gap, height);
    return {main.width() + panelWidth + gap, main.height()};
  }
  return page(width, height);
}

QList<QRectF> ProducerSplit::place(const QRectF& bounds, int children) {
  QList<QRectF> frames;
  if (children == 0) return frames;
  const bool column = children >= 2 && bounds.width() >= threshold;
  const double mainWidth = column ? bounds.width() - panelWidth - gap : bounds.width();
  frames.append(QRectF(bounds.topLeft(), QSizeF(mainWidth, bounds.height())));
  // Every further panel gets the same frame, so several lie on top of each other.
  for (int i = 1; i < children; ++i)
    frames.append(QRectF(bounds.right() - panelWidth, bounds.top(), panelWidth, bounds.height()));
  return frames;
}

}  // namespace Corvane
