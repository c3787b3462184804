/*
 * Draws a cover in layers, from the gradient through artwork with its scrim and the photo up to
 * the words and level bars. The text layout comes from wordsOf, which paint and titleArea share,
 * so the measured title box is where the title is drawn. paint takes the look as given, so its
 * palette, font, rounding and artwork flag must match the picture; render and hardToRead build a
 * matching one with measure.
 */
#include "ShowCoverPainter.hpp"

#include "CoverArt.hpp"
#include "CoverText.hpp"
#include "ShowCoverLook.hpp"

#include <QFontMetricsF>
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
  // Qt takes only pixel sizes above zero, and the cast cuts the fraction off, so a tiny cover
  // would otherwise ask for size 0.
  font.setPixelSize(std::max(1, int(pixels)));
  font.setWeight(weight);
  return font;
}

// The picture scaled to cover the square, centred, the overflow cut.
QRectF covering(QSizeF picture, double side) {
  // The larger ratio fills both directions: a 400 by 200 picture on a side of 100 is scaled by 0.5
  // to 200 by 100 and starts at x = -50. The cover's clip cuts the rest.
  const double scale = std::max(side / picture.width(), side / picture.height());
  const QSizeF shown = picture * scale;
  return {(side - shown.width()) / 2, (side - shown.height()) / 2, shown.width(), shown.height()};
}

// Where the photo's person stands: in the lower right, at most the look's width and height.
QRectF figureOf(const QImage& photo, const ShowCoverLook& look) {
  if (photo.isNull() || photo.height() <= 0) return {};
  const double side = look.size();
  const double aspect = double(photo.width()) / double(photo.height());
  // The narrower limit wins and the proportions stay. At side 200 the limits are 100 by 112, so a
  // 300 by 400 photo becomes 84 by 112 with its left edge at 200 - 14 - 84 = 102.
  const double width = std::min(look.photoWidth(), look.photoHeight() * aspect);
  const double height = width / aspect;
  return {side - look.photoTrailing() - width, side - height, width, height};
}

// The words of the cover laid out: the show at the top, the number row at the bottom and the
// title over it. Beside a photo the title and the number keep to the room left of the person, so
// no line runs over the figure (its face stands in the photo's upper half, where the title
// would reach); there the title may take more lines.
struct Words {
  CoverLines show, title, number;
  double inset = 0, rowTop = 0, rowHeight = 0;
  double room = 0;  // the width the title and the number row may take
  QPointF titleAt;
};

// The look of the picture's cover at `side` pixels.
void measure(ShowCoverLook& look, const ShowCoverPicture& picture, int side) {
  look.setSize(side);
  look.setPalette(picture.palette);
  look.setArtwork(!picture.artwork.isNull());
  look.setRounded(picture.rounded);
  look.setFont(picture.font);
}

Words wordsOf(const ShowCoverPicture& picture, const ShowCoverLook& look) {
  const double side = look.size();
  const QString family = look.family();
  Words words;
  words.inset = look.padding();
  const double width = side - 2 * words.inset;
  const QRectF figure = figureOf(picture.photo, look);
  // With that photo at side 200, the room is 102 - 16 - 6 = 80. A quarter of the side, here 50, is
  // the least the words get, however wide the figure is.
  const double beside = figure.isNull() ? width : std::max(0.25 * side, figure.left() - words.inset - look.rowSpacing());
  words.room = beside;
  words.show = fitText(picture.show, face(family, look.showSize(), QFont::DemiBold), width, 1, 0.5);
  words.number = fitText(picture.number, face(family, look.numberSize(), QFont::Normal), beside, 1, 1);
  // The row is as high as its tallest part, number or bar, and has no height when both are
  // missing.
  words.rowHeight = picture.number.isEmpty() ? 0 : words.number.lineHeight;
  for (const double level : picture.bars) words.rowHeight = std::max(words.rowHeight, look.barHeight(level));
  words.rowTop = side - words.inset - words.rowHeight;
  words.title = fitText(picture.title, face(family, look.titleSize(), QFont::Bold), beside, figure.isNull() ? 4 : 6,
                        figure.isNull() ? 0.7 : 0.55);
  // The layout is built from the bottom up: the title's lower edge stays one gap above the row, so
  // more lines push its top upwards. At side 200 without a row, that edge lies at 184 - 10 = 174.
  words.titleAt = QPointF(words.inset, words.rowTop - look.numberGap() - words.title.height());
  return words;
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
  // The clip holds for every layer below, so artwork and photo follow the rounded corners too.
  painter.setClipPath(outline);

  QLinearGradient ground(square.topLeft(), square.bottomRight());
  ground.setColorAt(0, colour(look.groundFrom(), appearance));
  ground.setColorAt(1, colour(look.groundTo(), appearance));
  painter.fillRect(square, ground);

  if (!picture.artwork.isNull()) {
    painter.drawImage(covering(picture.artwork.size(), side), picture.artwork);
    QLinearGradient scrim(square.topLeft(), square.bottomLeft());
    scrim.setColorAt(0, colour(QStringLiteral("scrimMid"), appearance));
    // The scrim darkens towards the top and bottom, where the words stand, and leaves the middle
    // of the artwork clear.
    scrim.setColorAt(0.5, Qt::transparent);
    scrim.setColorAt(1, colour(QStringLiteral("scrimStrong"), appearance));
    painter.fillRect(square, scrim);
  }

  if (const QRectF figure = figureOf(picture.photo, look); !figure.isNull()) painter.drawImage(figure, picture.photo);

  const QColor ink = colour(look.ink(), appearance);
  const Words words = wordsOf(picture, look);
  const double inset = words.inset;
  const CoverLines& numberLine = words.number;
  painter.setOpacity(0.72);
  words.show.draw(painter, QPointF(inset, inset), ink);
  // Opacity stays on the painter until it is set again, so the title needs it put back to full.
  painter.setOpacity(1);
  words.title.draw(painter, words.titleAt, ink);

  // Number and bars are both centred on this line, whichever of them is the taller.
  const double middle = words.rowTop + words.rowHeight / 2;
  double x = inset;
  if (!picture.number.isEmpty()) {
    painter.setOpacity(0.8);
    numberLine.draw(painter, QPointF(x, middle - numberLine.lineHeight / 2), ink);
    // Moves past the number so the bars follow it; value(0) gives an empty string when there is no
    // line.
    x += QFontMetricsF(numberLine.font).horizontalAdvance(numberLine.lines.value(0));
  }
  if (!picture.bars.empty()) {
    if (!picture.number.isEmpty()) x += look.rowSpacing();
    painter.setOpacity(0.55);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const double barWidth = look.barWidth();
    // Bars that do not fit are dropped from the end. At side 200 a bar and its gap take 3.2, so a
    // room of 80 holds 25 bars when there is no number.
    for (const double level : picture.bars) {
      // Beside a photo the row ends where the person begins.
      if (x + barWidth > inset + words.room) break;
      const double height = look.barHeight(level);
      painter.drawRoundedRect(QRectF(x, middle - height / 2, barWidth, height), barWidth / 2, barWidth / 2);
      x += barWidth + look.barGap();
    }
  }
  painter.restore();
}

QImage ShowCoverPainter::render(const ShowCoverPicture& picture, int side, Appearance appearance) {
  if (side < 1) return {};
  // Rounded corners need alpha to stay see-through; a square cover fills every pixel and does
  // without it.
  QImage image(side, side, picture.rounded ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  image.fill(picture.rounded ? QColor(Qt::transparent) : QColor(Qt::black));
  ShowCoverLook look;
  measure(look, picture, side);
  QPainter painter(&image);
  paint(painter, picture, look, appearance);
  // The painter must finish with the image before it is handed out.
  painter.end();
  return image;
}

QRectF ShowCoverPainter::titleArea(const ShowCoverPicture& picture, const ShowCoverLook& look) {
  const Words words = wordsOf(picture, look);
  double widest = 0;
  const QFontMetricsF metrics(words.title.font);
  // The box is as wide as the longest line, not the whole room, so hardToRead judges only the
  // ground near the words.
  for (const QString& line : words.title.lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  return {words.titleAt, QSizeF(widest, words.title.height())};
}

// Gives the share, from 0 to 1, of pixels in the title's box whose ground is too close to the ink.
// A blank title, or a box wholly outside the cover, gives 0.
double ShowCoverPainter::hardToRead(const ShowCoverPicture& picture, int side, Appearance appearance) {
  if (side < 1 || picture.title.trimmed().isEmpty()) return 0;
  ShowCoverLook look;
  measure(look, picture, side);
  // The box is widened to whole pixels, then cut to the cover, so that every pixel read below
  // exists.
  const QRect area = titleArea(picture, look).toAlignedRect().intersected(QRect(0, 0, side, side));
  if (area.isEmpty()) return 0;
  // What lies under the words: the cover drawn without any of them.
  ShowCoverPicture ground = picture;
  // Artwork and photo stay, since the title may stand on them; removing the words does not move
  // either.
  ground.title.clear();
  ground.show.clear();
  ground.number.clear();
  ground.bars.clear();
  const QImage under = render(ground, side, appearance).convertToFormat(QImage::Format_RGB32);
  const QColor ink = colour(look.ink(), appearance);
  const auto luminance = [](QColor c) {
    // Undoes the sRGB curve first, because the weighted sum below holds for linear light only.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double inkLight = luminance(ink);
  long hard = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const double groundLight = luminance(QColor(under.pixel(x, y)));
      // The lighter of the two goes on top, so light and dark ink are judged alike: black against
      // white gives 1.05 / 0.05 = 21, equal colours give 1.
      const double contrast = (std::max(inkLight, groundLight) + 0.05) / (std::min(inkLight, groundLight) + 0.05);
      // Large type reads at 3:1.
      if (contrast < 3) ++hard;
    }
  // The box was found not to be empty above, so this cannot divide by zero.
  return double(hard) / double(area.width() * area.height());
}

VezuveVor::CoverLook ShowCoverPainter::kit(const Brand& brand) {
  return {.palette = brand.palette.toStdString(), .font = rawValue(brand.font).toStdString(), .artwork = std::nullopt};
}

// Turns a font name into the index that ShowCoverLook::family() reads back, so both must use the
// order of Brand::allFonts().
int ShowCoverPainter::fontIndex(const std::string& name) {
  const auto font = brandFont(QString::fromStdString(name));
  const auto& fonts = Brand::allFonts();
  const auto at = font ? std::ranges::find(fonts, *font) : fonts.end();
  // An unknown name ends here as well and gives 0, the index a new look starts with.
  return at == fonts.end() ? 0 : int(at - fonts.begin());
}

}  // namespace Corvane
