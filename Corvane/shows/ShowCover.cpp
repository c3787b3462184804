/*
 * Keeps two descriptions of one cover in step: `picture_` holds the content and `look_` the
 * measures, and the painter needs both. Palette, font and rounding are written to each of them,
 * and artwork also sets a flag in the look. Each setter returns early when nothing changed;
 * otherwise redraw() schedules a repaint and signals `changed`.
 */
#include "ShowCover.hpp"

#include "Theme.hpp"

#include <QPainter>
#include <QQmlEngine>

namespace Corvane {

ShowCover::ShowCover(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // look_ is a member and dies with this item, so the QML engine must not delete it.
  QQmlEngine::setObjectOwnership(&look_, QQmlEngine::CppOwnership);
  setAntialiasing(true);
  setMipmap(true);
  look_.setSize(200);
  setImplicitSize(200, 200);
  setSize(200);
  dark_ = Theme::shared()->dark();
  connect(Theme::shared(), &Theme::darkChanged, this, [this] {
    // Once setDark has been called, the studio's theme no longer decides the appearance.
    if (darkSet_) return;
    dark_ = Theme::shared()->dark();
    redraw();
  });
}

void ShowCover::redraw() {
  update();
  Q_EMIT changed();
}

void ShowCover::setTitle(const QString& title) {
  if (title == picture_.title) return;
  picture_.title = title;
  redraw();
}

void ShowCover::setShow(const QString& show) {
  if (show == picture_.show) return;
  picture_.show = show;
  redraw();
}

void ShowCover::setNumber(const QString& number) {
  if (number == picture_.number) return;
  picture_.number = number;
  redraw();
}

void ShowCover::setPalette(const QString& palette) {
  if (palette == look_.palette()) return;
  look_.setPalette(palette);
  picture_.palette = palette;
  redraw();
}

void ShowCover::setFont(int font) {
  if (font == look_.font()) return;
  look_.setFont(font);
  picture_.font = font;
  redraw();
}

void ShowCover::setSize(double size) {
  // The width is compared as well: if a layout stretched the item to 300 while the look stayed at
  // 200, setSize(200) still brings it back.
  if (size == look_.size() && width() == size) return;
  look_.setSize(size);
  setImplicitSize(size, size);
  QQuickItem::setSize(QSizeF(size, size));
  redraw();
}

void ShowCover::setPhoto(const QImage& photo) {
  // The cache key tells image data apart without comparing pixels; an equal picture loaded
  // separately merely causes one more redraw.
  if (photo.cacheKey() == picture_.photo.cacheKey()) return;
  picture_.photo = photo;
  redraw();
}

void ShowCover::setArtwork(const QImage& artwork) {
  if (artwork.cacheKey() == picture_.artwork.cacheKey()) return;
  picture_.artwork = artwork;
  // The look needs only to know that artwork is there, since this changes the colour of the words.
  look_.setArtwork(!artwork.isNull());
  redraw();
}

void ShowCover::setRounded(bool rounded) {
  if (rounded == look_.rounded()) return;
  look_.setRounded(rounded);
  picture_.rounded = rounded;
  redraw();
}

QVariantList ShowCover::bars() const {
  QVariantList levels;
  for (const double level : picture_.bars) levels << level;
  return levels;
}

void ShowCover::setBars(const QVariantList& bars) {
  std::vector<double> levels;
  for (const QVariant& level : bars) levels.push_back(level.toDouble());
  if (levels == picture_.bars) return;
  picture_.bars = std::move(levels);
  redraw();
}

void ShowCover::setDark(bool dark) {
  // Set before the comparison, so that even asking for the present value stops the item following
  // the theme.
  darkSet_ = true;
  if (dark == dark_) return;
  dark_ = dark;
  redraw();
}

void ShowCover::paint(QPainter* painter) {
  // The item may be laid out larger or smaller than its side: the drawing follows the box.
  const double side = std::min(width(), height());
  if (side <= 0) return;
  painter->save();
  // Drawing stays in the look's units: with size 200 in a box of 300 by 240, the side is 240 and
  // everything is scaled by 1.2 from the top left corner.
  if (side != look_.size()) painter->scale(side / look_.size(), side / look_.size());
  ShowCoverPainter::paint(*painter, picture_, look_, dark_ ? Appearance::dark : Appearance::light);
  painter->restore();
}

}  // namespace Corvane

#include "moc_ShowCover.cpp"
