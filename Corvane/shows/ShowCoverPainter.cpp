#include "ShowCoverPainter.hpp"

#include "CoverArt.hpp"
#include "CoverText.hpp"
#include "ShowCoverLook.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

QColor colour(const QString& token, Appearance appearance) { return coverColour(token.toStdString(), appearance); }

QFont face(const QString& family, double pixels, QFont::Weight weight) {
  QFont font(family);
  font.setPixelSize(std::max(1, int(pixels)));
  font.setWeight(weight);
  return font;
}

// The picture scaled to cover the square, centred, the overflow cut.
QRectF covering(QSizeF picture, double side) {
  const double scale = std::max(side / picture.width(), side / picture.height());
  const QSizeF shown = picture * scale;
  return {(side - shown.width()) / 2, (side - shown.height()) / 2, shown.width(), shown.height()};
}

}  // namespace

void ShowCoverPainter::paint(QPainter& painter, const ShowCoverPicture& picture, const ShowCoverLook& look,
                             Appearance appearance) {
  const double side = look.size();
  if (side <= 0) return;
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  const QRectF square(0, 0, side, side);
  QPainterPath outline;
  outline.addRoundedRect(square, look.corner(), look.corner());
  painter.setClipPath(outline);

  QLinearGradient ground(square.topLeft(), square.bottomRight());
  ground.setColorAt(0, colour(look.groundFrom(), appearance));
  ground.setColorAt(1, colour(look.groundTo(), appearance));
  painter.fillRect(square, ground);

  if (!picture.artwork.isNull()) {
    painter.drawImage(covering(picture.artwork.size(), side), picture.artwork);
    QLinearGradient scrim(square.topLeft(), square.bottomLeft());
    scrim.setColorAt(0, colour(QStringLiteral("scrimMid"), appearance));
    scrim.setColorAt(0.5, Qt::transparent);
    scrim.setColorAt(1, colour(QStringLiteral("scrimStrong"), appearance));
    painter.fillRect(square, scrim);
  }

  if (!picture.photo.isNull() && picture.photo.height() > 0) {
    const double aspect = double(picture.photo.width()) / double(picture.photo.height());
    const double width = std::min(look.photoWidth(), look.photoHeight() * aspect);
    const double height = width / aspect;
    painter.drawImage(QRectF(side - look.photoTrailing() - width, side - height, width, height), picture.photo);
  }

  const QColor ink = colour(look.ink(), appearance);
  const QString family = look.family();
  const double inset = look.padding();
  const double width = side - 2 * inset;

  const CoverLines showLine = fitText(picture.show, face(family, look.showSize(), QFont::DemiBold), width, 1, 0.5);
  painter.setOpacity(0.72);
  showLine.draw(painter, QPointF(inset, inset), ink);

  const CoverLines numberLine = fitText(picture.number, face(family, look.numberSize(), QFont::Normal), width, 1, 1);
  double rowHeight = picture.number.isEmpty() ? 0 : numberLine.lineHeight;
  for (const double level : picture.bars) rowHeight = std::max(rowHeight, look.barHeight(level));
  const double rowTop = side - inset - rowHeight;
  const CoverLines titleLines = fitText(picture.title, face(family, look.titleSize(), QFont::Bold), width, 4, 0.7);
  painter.setOpacity(1);
  titleLines.draw(painter, QPointF(inset, rowTop - look.numberGap() - titleLines.height()), ink);

  const double middle = rowTop + rowHeight / 2;
  double x = inset;
  if (!picture.number.isEmpty()) {
    painter.setOpacity(0.8);
    numberLine.draw(painter, QPointF(x, middle - numberLine.lineHeight / 2), ink);
    x += QFontMetricsF(numberLine.font).horizontalAdvance(numberLine.lines.value(0));
  }
  if (!picture.bars.empty()) {
    if (!picture.number.isEmpty()) x += look.rowSpacing();
    painter.setOpacity(0.55);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const double barWidth = look.barWidth();
    for (const double level : picture.bars) {
      const double height = look.barHeight(level);
      painter.drawRoundedRect(QRectF(x, middle - height / 2, barWidth, height), barWidth / 2, barWidth / 2);
      x += barWidth + look.barGap();
    }
  }
  painter.restore();
}

QImage ShowCoverPainter::render(const ShowCoverPicture& picture, int side, Appearance appearance) {
  if (side < 1) return {};
  QImage image(side, side, picture.rounded ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  image.fill(picture.rounded ? QColor(Qt::transparent) : QColor(Qt::black));
  ShowCoverLook look;
  look.setSize(side);
  look.setPalette(picture.palette);
  look.setArtwork(!picture.artwork.isNull());
  look.setRounded(picture.rounded);
  look.setFont(picture.font);
  QPainter painter(&image);
  paint(painter, picture, look, appearance);
  painter.end();
  return image;
}

VezuveVor::CoverLook ShowCoverPainter::kit(const Brand& brand) {
  return {.palette = brand.palette.toStdString(), .font = rawValue(brand.font).toStdString(), .artwork = std::nullopt};
}

int ShowCoverPainter::fontIndex(const std::string& name) {
  const auto font = brandFont(QString::fromStdString(name));
  const auto& fonts = Brand::allFonts();
  const auto at = font ? std::ranges::find(fonts, *font) : fonts.end();
  return at == fonts.end() ? 0 : int(at - fonts.begin());
}

}  // namespace Corvane
