/*
 * Lays out and paints the caption column from the top down: the wrapped words, the rail's track,
 * then the credit if the layout puts it here. wordFrames() is the shared source of positions:
 * height() measures by it and draw() places the words by it. Both must add the same gaps, as
 * render() makes its image exactly as tall as height() says.
 */
#include "ClipColumn.hpp"

#include "ClipCredit.hpp"
#include "ClipText.hpp"

#include <WrapLayout.hpp>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace Corvane {

namespace {

// These three are tied to railFromFoot in ClipLayout, which is the distance from the column's foot
// to the top of this track. With the credit it is 8 + 20 + 36 = 64, without it 8; a change here
// needs the same change there.
constexpr double track = 8;
constexpr double creditAbove = 20;
constexpr double creditRow = 36;

QFont wordFont(const ClipLayout& layout, const ClipRender::Look& look) {
  return ClipText::font(TextStyle::coverTitle(), look.font, look.captionScale * layout.captionSize);
}

}  // namespace

std::vector<QRectF> ClipColumn::wordFrames() const {
  if (!words || words->empty()) return {};
  const QFontMetricsF metrics(wordFont(layout, look));
  WrapLayout wrap;
  wrap.spacing = layout.wordGap;
  wrap.lineSpacing = layout.lineGap;
  const auto measure = [&](int i, std::optional<double> width) {
    const double w = metrics.horizontalAdvance((*words)[std::size_t(i)]);
    // A word wider than the width offered reports just that width, so its frame stays within the
    // column. The height is the font's, the same for each word.
    return QSizeF(width ? std::min(w, *width) : w, metrics.height());
  };
  const int count = int(words->size());
  // The size comes first because place() needs a rectangle. Both calls must get the same measure
  // and width, or their line breaks could differ.
  const QSizeF size = wrap.size(layout.columnWidth, count, measure);
  return wrap.place(QRectF(0, 0, layout.columnWidth, size.height()), count, measure);
}

double ClipColumn::height() const {
  double words = 0;
  for (const QRectF& frame : wordFrames()) words = std::max(words, frame.bottom());
  // Without words the gap goes too, and the rail moves to the top. In the vertical layout, words
  // reaching down to 200 put the rail at 248 and make the column 312 high; without words it is 64.
  const double above = words > 0 ? words + layout.wordsToRail : 0;
  return above + track + (layout.creditInColumn ? creditAbove + creditRow : 0);
}

void ClipColumn::draw(QPainter& painter) const {
  const QColor ink = ClipText::ink(look.palette);
  const auto frames = wordFrames();
  double top = 0;
  if (!frames.empty()) {
    painter.save();
    painter.setFont(wordFont(layout, look));
    painter.setPen(ink);
    const QFontMetricsF metrics(painter.font());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // `lit` counts from the first word: with 2, the words 0 and 1 are at full strength.
      painter.setOpacity(i < lit ? 1.0 : 0.4);
      // Text drawn at a point stands on its baseline, so the ascent is added to the frame's top.
      painter.drawText(QPointF(frames[i].left(), frames[i].top() + metrics.ascent()), (*words)[i]);
      top = std::max(top, frames[i].bottom());
    }
    painter.restore();
    top += layout.wordsToRail;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.setOpacity(0.25);
  painter.drawRoundedRect(QRectF(0, top, layout.columnWidth, track), track / 2, track / 2);
  painter.restore();
  if (layout.creditInColumn)
    ClipCredit{look, layout.creditSize, 1}.draw(painter, QRectF(0, top + track + creditAbove, layout.columnWidth, creditRow),
                                               Qt::AlignVCenter);
}

QImage ClipColumn::render() const {
  // Rounded up so that a fraction of the last row is not cut off.
  return ClipText::layer(QSize(int(layout.columnWidth), std::max(1, int(std::ceil(height())))),
                         [&](QPainter& painter) { draw(painter); });
}

}  // namespace Corvane
