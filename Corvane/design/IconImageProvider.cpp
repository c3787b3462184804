#include "IconImageProvider.hpp"

#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Symbol artwork is ink on transparency; white inside a symbol cuts a hole (a digit in a
// filled circle), so the ink of a pixel is its opacity times its darkness.
QImage inkOf(const QImage& drawn) {
  QImage ink(drawn.size(), QImage::Format_Alpha8);
  ink.fill(0);
  for (int y = 0; y < drawn.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    auto* to = ink.scanLine(y);
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb p = from[x];
      const int alpha = qAlpha(p);
      if (alpha == 0) continue;
      // Premultiplied: the colour's lightness relative to its opacity.
      const double lightness = (qRed(p) * 0.299 + qGreen(p) * 0.587 + qBlue(p) * 0.114) / alpha;
      const double darkness = std::clamp((1.0 - lightness) * 2.0, 0.0, 1.0);
      to[x] = uchar(std::lround(alpha * darkness));
    }
  }
  return ink;
}

}  // namespace

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString IconImageProvider::source(const QString& iconId, const QColor& colour, int weight) {
  return u"image://icon/"_s + QString::number(colour.rgba(), 16).rightJustified(8, u'0') + u'/' +
         QString::number(weight) + u'/' + QString::fromUtf8(QUrl::toPercentEncoding(iconId));
}

QImage IconImageProvider::render(const IconArt& art, int side, const QColor& colour, int weight) {
  side = std::clamp(side, 1, 1024);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (art.kind == IconArt::Kind::empty) return image;
  QSvgRenderer svg(art.file);
  if (!svg.isValid()) svg.load(IconCatalogue::fallbackFile());
  QSizeF box = svg.defaultSize().isEmpty() ? QSizeF(side, side) : QSizeF(svg.defaultSize());
  box.scale(side, side, Qt::KeepAspectRatio);
  const QRectF target((side - box.width()) / 2, (side - box.height()) / 2, box.width(), box.height());
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, target);
  }
  if (art.kind == IconArt::Kind::brand) return image;
  const QImage ink = inkOf(image);
  // Heavier weights thicken the strokes: each pixel takes the most ink of the ink moved around a
  // small ring. The most, not the ink laid over itself, which would fill the soft edges of
  // narrow gaps and run the bars of a small symbol together.
  const double spread = std::max(0.0, (weight - 400) / 500.0) * side / 28.0;
  QImage thick = ink;
  if (spread > 0.05) {
    for (int i = 0; i < 8; ++i) {
      const double angle = i * M_PI / 4;
      QImage moved(ink.size(), QImage::Format_Alpha8);
      moved.fill(0);
      {
        QPainter shift(&moved);
        shift.setRenderHint(QPainter::SmoothPixmapTransform);
        shift.drawImage(QPointF(spread * std::cos(angle), spread * std::sin(angle)), ink);
      }
      for (int y = 0; y < side; ++y) {
        const uchar* from = moved.constScanLine(y);
        uchar* to = thick.scanLine(y);
        for (int x = 0; x < side; ++x) to[x] = std::max(to[x], from[x]);
      }
    }
  }
  QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::transparent);
  QPainter painter(&tinted);
  painter.drawImage(0, 0, thick);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), colour);
  return tinted;
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  // <argb>/<weight>/<percent-encoded icon id>
  const qsizetype first = id.indexOf(u'/');
  const qsizetype second = first < 0 ? -1 : id.indexOf(u'/', first + 1);
  QColor colour(Qt::black);
  int weight = 400;
  QString iconId = id;
  if (second > 0) {
    colour = QColor::fromRgba(id.left(first).toUInt(nullptr, 16));
    weight = id.mid(first + 1, second - first - 1).toInt();
    iconId = QUrl::fromPercentEncoding(id.mid(second + 1).toUtf8());
  }
  const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 32;
  QImage image = render(IconCatalogue::resolve(iconId), side, colour, weight);
  if (size) *size = image.size();
  return image;
}

}  // namespace Corvane
