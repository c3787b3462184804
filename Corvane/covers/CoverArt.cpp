/*
 * Draws a cover swatch from plain values, with every length worked out from its side. Painting
 * goes from back to front: gradient, optional figure, show name, title, then the number and bars.
 * The bottom row is measured before the title is placed, because the title stands on top of it and
 * grows upwards. Rendering to an image runs the same painting on a clear canvas, so both routes
 * give the same drawing.
 */
#include "CoverArt.hpp"

#include "ColorCatalogue.hpp"
#include "CoverText.hpp"
#include "DesignFonts.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Corvane {

// A token the catalogue has no colour for comes back transparent, so that part of the drawing is
// simply not seen.
QColor coverColour(std::string_view token, Appearance appearance) {
  return ColorCatalogue::shared()
      .set(QString::fromUtf8(token.data(), qsizetype(token.size())), appearance)
      .value_or(QColor(Qt::transparent));
}

// A full level is 5% of the side, and the floor keeps silent bars visible. At side 44 a level of 1
// gives 2.2, while levels below about 0.91 all give 2.
double CoverArt::Measures::barHeight(double level) const { return std::max(level * 0.05 * side, 2.0); }

// The floors take over on small covers: at side 44 the show name would be 2.2 and becomes 6, a
// floor that holds up to side 120. The title has no floor here, and figureDrop stays 8 at any
// size.
CoverArt::Measures CoverArt::measures() const {
  const double s = size;
  return {.corner = 0.05 * s,
          .padding = 0.08 * s,
          .showSize = std::max(0.05 * s, 6.0),
          .titleSize = 0.118 * s,
          .numberSize = std::max(0.05 * s, 6.0),
          .numberGap = 0.05 * s,
          .rowSpacing = 0.03 * s,
          .barGap = 0.008 * s,
          .barWidth = std::max(0.008 * s, 1.0),
          .figureSize = 0.6 * s,
          .figureDrop = 8,
          .side = s};
}

namespace {

QFont face(QString family, double pixels, QFont::Weight weight) {
  QFont font(family);
  // Pixel sizes are whole numbers above zero, so the fraction is dropped: a title of 5.19 is set
  // at 5.
  font.setPixelSize(std::max(1, int(pixels)));
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// A person's head and shoulders filling a square of side `side` at `origin`.
QPainterPath figure(QPointF origin, double side) {
  QPainterPath path;
  const double head = side * 0.44;
  path.addEllipse(QRectF(origin.x() + (side - head) / 2, origin.y() + side * 0.06, head, head));
  QPainterPath body;
  const QRectF shoulders(origin.x() + side * 0.1, origin.y() + side * 0.56, side * 0.8, side * 0.8);
  body.moveTo(shoulders.left(), origin.y() + side);
  // Qt counts angles anticlockwise from three o'clock, so this starts at the left end and sweeps
  // clockwise over the top to the right, leaving the shoulders rounded upwards.
  body.arcTo(shoulders, 180, -180);
  body.lineTo(shoulders.right(), origin.y() + side);
  body.closeSubpath();
  return path.united(body);
}

}  // namespace

void CoverArt::paint(QPainter& painter, Appearance appearance) const {
  const Measures m = measures();
  const Palettes::Tokens tokens = Palettes::tokens(palette);
  const QColor ink = coverColour(tokens.ink, appearance);
  const QRectF square(0, 0, size, size);
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath outline;
  outline.addRoundedRect(square, m.corner, m.corner);
  QLinearGradient ground(square.topLeft(), square.bottomRight());
  ground.setColorAt(0, coverColour(tokens.from, appearance));
  ground.setColorAt(1, coverColour(tokens.to, appearance));
  painter.fillPath(outline, ground);
  // The figure hangs 8 below the square and is cut off here. Its shoulders end 6% of the side
  // short of the right edge, clear of the corner's 5% radius, so a square clip is enough.
  painter.setClipRect(square);

  if (photo) {
    // Always in the light cover text, on paper too, pushed into the bottom-trailing corner.
    painter.setOpacity(0.3);
    painter.fillPath(figure(QPointF(size - m.figureSize, size - m.figureSize + m.figureDrop), m.figureSize),
                     coverColour("coverText", appearance));
    painter.setOpacity(1);
  }

  const QString family = DesignFonts::systemFamily();
  const double width = size - 2 * m.padding;
  QFont showFont = face(family, m.showSize, QFont::Bold);
  showFont.setCapitalization(QFont::AllUppercase);
  showFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  const CoverLines showLine = fitText(show, showFont, width, 1, 0.5);
  painter.setOpacity(0.72);
  showLine.draw(painter, QPointF(m.padding, m.padding), ink);

  const QFont numberFont = face(DesignFonts::monospacedFamily(), m.numberSize, QFont::DemiBold);
  const CoverLines numberLine = fitText(number, numberFont, width, 1, 1);
  // The row is as tall as its tallest part, number or bar, and both are centred on its middle. A
  // high bar therefore pushes the title up.
  double rowHeight = numberLine.lineHeight;
  for (const double level : bars) rowHeight = std::max(rowHeight, m.barHeight(level));
  const double rowTop = size - m.padding - rowHeight;
  const CoverLines titleLines = fitText(title, face(family, m.titleSize, QFont::Bold), width, 4, 0.7);
  painter.setOpacity(1);
  titleLines.draw(painter, QPointF(m.padding, rowTop - m.numberGap - titleLines.height()), ink);

  const double middle = rowTop + rowHeight / 2;
  double x = m.padding;
  if (!number.isEmpty()) {
    painter.setOpacity(0.8);
    numberLine.draw(painter, QPointF(x, middle - numberLine.lineHeight / 2), ink);
    // Measured in the font the fitting returned, which is the one drawn, so the bars start just
    // after the number. Without a number they start at the padding.
    x += QFontMetricsF(numberLine.font).horizontalAdvance(numberLine.lines.value(0)) + m.rowSpacing;
  }
  painter.setOpacity(0.55);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  for (const double level : bars) {
    const double height = m.barHeight(level);
    painter.drawRoundedRect(QRectF(x, middle - height / 2, m.barWidth, height), m.barWidth / 2, m.barWidth / 2);
    x += m.barWidth + m.barGap;
  }
  painter.restore();
}

QImage CoverArt::render(Appearance appearance) const {
  // A fractional side rounds up so the drawing is not cut: 44.5 gives 45 pixels. A side of zero
  // still gives a one-pixel image.
  const int side = std::max(1, int(std::ceil(size)));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the area outside the rounded corners is not painted
  // over.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, appearance);
  return image;
}

}  // namespace Corvane
