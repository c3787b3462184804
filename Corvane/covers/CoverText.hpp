#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

namespace Corvane {

// Words laid out for a cover: the lines and the font they were fitted at.
struct CoverLines {
  QFont font;
  QStringList lines;
  double lineHeight = 0;

  double height() const { return lineHeight * double(lines.size()); }
  // Each line from `topLeft` down, left-aligned, in `colour`.
  void draw(QPainter& painter, QPointF topLeft, const QColor& colour) const;
};

// Lays `text` out in `width`, wrapping at words, at the font's pixel size or smaller, down to
// `smallest` of it, until at most `lines` lines are needed; what still does not fit is cut
// with an ellipsis on the last line. A single line is shrunk to fit its width first.
CoverLines fitText(const QString& text, const QFont& font, double width, int lines, double smallest);

}  // namespace Corvane
