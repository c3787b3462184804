/*
 * Sets a clip's show name and episode number as one block, side by side or stacked according to
 * `lines`. partsOf() settles fonts, line breaks and sizes for a width; measure() turns them into
 * the block's size, and draw() places the same parts by it. The gaps of 18 and 10 appear in both,
 * so a change to one has to be made in each place.
 */
#include "ClipCredit.hpp"

#include "ClipText.hpp"

namespace Corvane {

namespace {

// What one width yields, worked out in one place so that measuring and drawing agree.
struct Parts {
  QFont showFont, numberFont;
  std::vector<QString> name;  // the show's lines
  QString number;
  QSizeF nameSize, numberSize;
};

Parts partsOf(const ClipCredit& credit, double width) {
  Parts parts;
  parts.showFont = ClipText::font(TextStyle::coverShow(), std::nullopt, credit.size);
  // Capitals and letter spacing widen the text, so they must be in the font before any metrics are
  // taken from it; otherwise the lines would be measured too short and break too late.
  parts.showFont.setCapitalization(QFont::AllUppercase);
  parts.showFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  parts.numberFont = ClipText::font(TextStyle::coverNumber(), std::nullopt, credit.size);
  const QFontMetricsF numberMetrics(parts.numberFont);
  parts.number = credit.look.number;
  parts.numberSize = credit.look.number.isEmpty()
                         ? QSizeF()
                         : QSizeF(numberMetrics.horizontalAdvance(parts.number), numberMetrics.height());
  // On one line the number is served first and the name gets the rest: with 840 and a number 100
  // wide, that is 840 - 100 - 18 = 722, and never below 0. Stacked, the name has the full width.
  const double nameWidth =
      credit.lines < 2 ? std::max(0.0, width - parts.numberSize.width() - (parts.number.isEmpty() ? 0 : 18)) : width;
  // A `lines` of 0 or less still gives the name one line.
  parts.name = ClipText::lines(credit.look.show, parts.showFont, nameWidth, std::max(1, credit.lines));
  const QFontMetricsF showMetrics(parts.showFont);
  double widest = 0;
  for (const QString& line : parts.name) widest = std::max(widest, showMetrics.horizontalAdvance(line));
  parts.nameSize = parts.name.empty() ? QSizeF() : QSizeF(widest, showMetrics.height() * double(parts.name.size()));
  return parts;
}

}  // namespace

QSizeF ClipCredit::measure(double width) const {
  const Parts parts = partsOf(*this, width);
  // The gap counts only between two texts. A name of 200 by 30 and a number of 60 by 32 take 278
  // by 32 side by side, and 200 by 72 stacked.
  const bool both = !parts.name.empty() && !parts.number.isEmpty();
  if (lines < 2)
    return {parts.nameSize.width() + parts.numberSize.width() + (both ? 18 : 0),
            std::max(parts.nameSize.height(), parts.numberSize.height())};
  return {std::max(parts.nameSize.width(), parts.numberSize.width()),
          parts.nameSize.height() + parts.numberSize.height() + (both ? 10 : 0)};
}

void ClipCredit::draw(QPainter& painter, const QRectF& frame, Qt::Alignment vertical) const {
  const Parts parts = partsOf(*this, frame.width());
  const QSizeF size = measure(frame.width());
  // Top is the default, and the two tests below move it. A block 30 high centred in a frame of 36
  // starts 3 below the frame's top.
  double top = frame.top();
  if (vertical & Qt::AlignBottom) top = frame.bottom() - size.height();
  if (vertical & Qt::AlignVCenter) top = frame.top() + (frame.height() - size.height()) / 2;
  const QColor ink = ClipText::ink(look.palette);
  painter.save();
  const QFontMetricsF showMetrics(parts.showFont);
  // Here y is the top of the first line; the ascent takes it to the baseline, and each line moves
  // it down by one line's height.
  const auto drawName = [&](double x, double y) {
    painter.setFont(parts.showFont);
    painter.setOpacity(0.72);
    painter.setPen(ink);
    for (const QString& line : parts.name) {
      painter.drawText(QPointF(x, y + showMetrics.ascent()), line);
      y += showMetrics.height();
    }
  };
  // Sets its own font and opacity, as drawName leaves different ones on the painter.
  const auto drawNumber = [&](double x, double y) {
    painter.setFont(parts.numberFont);
    painter.setOpacity(0.8);
    painter.setPen(ink);
    painter.drawText(QPointF(x, y + QFontMetricsF(parts.numberFont).ascent()), parts.number);
  };
  if (lines < 2) {
    // Side by side, on a common centre line.
    drawName(frame.left(), top + (size.height() - parts.nameSize.height()) / 2);
    const double x = frame.left() + parts.nameSize.width() + (parts.name.empty() ? 0 : 18);
    if (!parts.number.isEmpty()) drawNumber(x, top + (size.height() - parts.numberSize.height()) / 2);
  } else {
    drawName(frame.left(), top);
    if (!parts.number.isEmpty())
      drawNumber(frame.left(), top + parts.nameSize.height() + (parts.name.empty() ? 0 : 10));
  }
  // Gives the caller back the font, pen and opacity that the two helpers changed.
  painter.restore();
}

}  // namespace Corvane
