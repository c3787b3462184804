/*
 * Finds the largest font size at which a text fits a width and a number of lines, and paints the
 * result. `fitText` lays the text out afresh through `wrapped`, one pixel size at a time, and
 * keeps the font, lines and line height of the attempt it accepts. `CoverLines::draw` paints with
 * that same font, so the breaks still hold.
 */
#include "CoverText.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

QStringList wrapped(const QString& text, const QFont& font, double width, int most, bool& fits) {
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(most == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  fits = true;
  int cut = -1;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // A line beyond the limit proves the text too long. `cut` still points at the start of the
    // last line kept.
    if (lines.size() == most) {
      fits = false;
      break;
    }
    // Catches a single word wider than the line, which wrapping at words can't break; half a pixel
    // is allowed for rounding.
    if (line.naturalTextWidth() > width + 0.5) fits = false;
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
    cut = line.textStart();
  }
  layout.endLayout();
  if (!fits && !lines.isEmpty()) {
    // The last line takes the rest of the words and is cut with an ellipsis.
    const QFontMetricsF metrics(font);
    lines.back() = metrics.elidedText(text.mid(cut).simplified(), Qt::ElideRight, width);
  }
  return lines;
}

}  // namespace

void CoverLines::draw(QPainter& painter, QPointF topLeft, const QColor& colour) const {
  painter.setFont(font);
  painter.setPen(colour);
  const QFontMetricsF metrics(font);
  // `drawText` takes the baseline, so the ascent is added, with half of any spare height above it:
  // ascent 18, height 24 and line height 30 give 18 + 3 = 21.
  double y = topLeft.y() + metrics.ascent() + (lineHeight - metrics.height()) / 2;
  for (const QString& line : lines) {
    painter.drawText(QPointF(topLeft.x(), y), line);
    y += lineHeight;
  }
}

CoverLines fitText(const QString& text, const QFont& font, double width, int lines, double smallest) {
  CoverLines fitted;
  fitted.font = font;
  if (text.isEmpty() || width <= 0) {
    fitted.lineHeight = QFontMetricsF(font).height();
    return fitted;
  }
  // The font needs a pixel size: one set in points reports -1 and would be tried at 1.
  const int largest = std::max(1, font.pixelSize());
  const int least = std::max(1, int(std::floor(largest * smallest)));
  for (int size = largest;; --size) {
    QFont tried = font;
    tried.setPixelSize(size);
    bool fits = false;
    QStringList laid = wrapped(text, tried, width, lines, fits);
    // The smallest size is taken even when the text doesn't fit, with its last line elided, so the
    // loop ends.
    if (fits || size <= least) {
      fitted.font = tried;
      fitted.lines = std::move(laid);
      fitted.lineHeight = QFontMetricsF(tried).height();
      return fitted;
    }
  }
}

}  // namespace Corvane
