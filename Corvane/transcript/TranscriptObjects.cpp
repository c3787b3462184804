/*
 * Describes a speaker's dot, a symbol or a pill as properties on a character format, then measures
 * and paints it from those properties. The static builders write the format; the document's layout
 * hands it back to intrinsicSize for the room it takes and to drawObject for the painting. The two
 * must agree on the spacing numbers, or text and icon leave their frame. Rendered icons are kept
 * in a hash, so repeated draws reuse them.
 */
#include "TranscriptObjects.hpp"

#include "ColorCatalogue.hpp"
#include "IconCatalogue.hpp"
#include "IconImageProvider.hpp"
#include "TextStyle.hpp"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Corvane {

namespace {

// Built on the first call and then kept; pillWidth and drawObject both use it, since a label
// painted in another font would not fit the width measured for it.
const QFont& labelFont() {
  static const QFont font = TextStyle::textCaption().layerFont();
  return font;
}

}  // namespace

TranscriptObjects::TranscriptObjects(Appearance appearance, QObject* parent)
    : QObject(parent), appearance_(appearance) {}

QTextCharFormat TranscriptObjects::pillFormat(const QString& text, const QString& iconId, const QString& fillSet,
                                              const QString& tintSet, bool isFaint) {
  QTextCharFormat format;
  format.setObjectType(pill);
  format.setProperty(label, text);
  format.setProperty(icon, iconId);
  format.setProperty(fill, fillSet);
  format.setProperty(tint, tintSet);
  format.setProperty(faint, isFaint);
  // Centred on the words' lowercase letters, so it stays inside the line as the words do.
  format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  return format;
}

QTextCharFormat TranscriptObjects::dotFormat(const QString& colorSet) {
  QTextCharFormat format;
  format.setObjectType(glyph);
  format.setProperty(tint, colorSet);
  format.setProperty(side, 7.0);
  return format;
}

// Starts from the dot's format and overwrites its side. The icon id is what sends drawObject to
// the image branch instead of the ellipse.
QTextCharFormat TranscriptObjects::symbolFormat(const QString& iconId, double size, const QString& colorSet) {
  QTextCharFormat format = dotFormat(colorSet);
  format.setProperty(icon, iconId);
  // A symbol that is not in the catalogue takes no room.
  format.setProperty(side, IconCatalogue::resolve(iconId).known ? size : 0.0);
  return format;
}

// The 27 is 7 before the icon, 9 for the icon, 4 up to the text and 7 after it, matching the
// offsets in drawObject. A label 40.2 wide gives 41 + 27 = 68.
double TranscriptObjects::pillWidth(const QString& text) {
  return std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text)) + 27;
}

QSizeF TranscriptObjects::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  if (format.objectType() == pill) return {pillWidth(format.property(label).toString()), pillHeight};
  const double size = format.doubleProperty(side);
  // A size of 0 drops the gap too, so an unknown symbol leaves no hole. The dot's 7 gives a frame
  // 15 wide and 7 high.
  return {size > 0 ? size + glyphGap : 0, size};
}

QColor TranscriptObjects::color(const QString& set) const {
  // A set without a colour falls back to transparent: the object keeps its room but that part is
  // not seen.
  return ColorCatalogue::shared().set(set, appearance_).value_or(QColor(Qt::transparent));
}

const QImage* TranscriptObjects::iconImage(const QString& id, double points, const QColor& colour, int weight,
                                           double scale) {
  const IconArt art = IconCatalogue::resolve(id);
  if (!art.known) return nullptr;
  // 9 points at scale 2 become 18 pixels; the lower bound of 1 avoids an empty image.
  const int pixels = std::max(1, int(std::lround(points * scale)));
  // HexArgb puts the alpha into the key, so inks that differ only in opacity get separate images.
  const QString key = id + u'/' + QString::number(pixels) + u'/' + colour.name(QColor::HexArgb) + u'/' +
                      QString::number(weight);
  auto found = icons_.find(key);
  if (found == icons_.end()) {
    QImage image = IconImageProvider::render(art, pixels, colour, weight);
    // With the ratio set, those 18 pixels count as 9 points when drawObject centres the image.
    image.setDevicePixelRatio(scale);
    found = icons_.insert(key, image);
  }
  // Points into the hash, where a later insertion may move the entry, so the image must be used
  // before the next call.
  return &found.value();
}

void TranscriptObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                   const QTextFormat& format) {
  const double scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (format.objectType() == pill) {
    const QRectF& body = rect;
    painter->setOpacity(format.boolProperty(faint) ? 0.45 : 1.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(format.stringProperty(fill)));
    painter->drawRoundedRect(body, 9, 9);
    const QColor ink = color(format.stringProperty(tint));
    if (const QImage* image = iconImage(format.stringProperty(icon), 9, ink, 600, scale)) {
      const QSizeF size = image->deviceIndependentSize();
      painter->drawImage(QPointF(body.left() + 7 + (9 - size.width()) / 2, body.center().y() - size.height() / 2),
                         *image);
    }
    painter->setFont(labelFont());
    painter->setPen(ink);
    // The lower bound keeps the text rectangle from a negative width when the frame is narrower
    // than 20.
    painter->drawText(QRectF(body.left() + 20, body.top(), std::max(0.0, body.width() - 20), body.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, format.stringProperty(label));
  } else {
    const double size = format.doubleProperty(side);
    const QColor ink = color(format.stringProperty(tint));
    const QString id = format.stringProperty(icon);
    if (id.isEmpty()) {
      // The dot is raised by a point.
      painter->setPen(Qt::NoPen);
      painter->setBrush(ink);
      painter->drawEllipse(QRectF(rect.left(), rect.top() - 1, size, size));
    } else if (const QImage* image = iconImage(id, size, ink, 400, scale)) {
      painter->drawImage(QPointF(rect.left(), rect.top() + 2), *image);
    }
  }
  painter->restore();
}

}  // namespace Corvane

#include "moc_TranscriptObjects.cpp"
