/*
 * Paints a small cover in one palette and repaints it when the palette, the bars or the theme's
 * darkness changes. The setters store a value and emit one shared signal, which the constructor
 * ties to update(); paint() then builds the cover afresh from the stored values.
 */
#include "BrandSwatch.hpp"

#include "CoverArt.hpp"
#include "Theme.hpp"

#include <QPainter>

namespace Corvane {

BrandSwatch::BrandSwatch(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setImplicitSize(44, 44);
  setAntialiasing(true);
  connect(Theme::shared(), &Theme::darkChanged, this, [this] { update(); });
  connect(this, &BrandSwatch::changed, this, [this] { update(); });
}

void BrandSwatch::setPalette(const QString& palette) {
  // An equal value stops before the signal, so assigning the same palette again causes no repaint.
  if (palette == palette_) return;
  palette_ = palette;
  Q_EMIT changed();
}

void BrandSwatch::setBars(const QVariantList& bars) {
  if (bars == bars_) return;
  bars_ = bars;
  Q_EMIT changed();
}

void BrandSwatch::paint(QPainter* painter) {
  CoverArt art;
  art.palette = Palettes::drawn(palette_.toStdString());
  // The shorter side counts: an item of 60 by 44 gets a cover of size 44.
  art.size = std::min(width(), height());
  for (const QVariant& bar : bars_) art.bars.push_back(bar.toDouble());
  art.paint(*painter, Theme::shared()->dark() ? Appearance::dark : Appearance::light);
}

}  // namespace Corvane

#include "moc_BrandSwatch.cpp"
