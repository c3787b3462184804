/*
 * Feeds an item's visible children to the wrapping layout and applies the frames it gives back.
 * Setters, child changes and width changes only ask for a polish, so several of them before a
 * frame share one pass in updatePolish(). That pass measures the children, publishes the implicit
 * size and then moves and sizes them.
 */
#include "WrapStack.hpp"

namespace Corvane {

WrapStack::WrapStack(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, false); }

void WrapStack::setAlignment(Alignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  layout_.alignment = alignment == Center     ? WrapLayout::Alignment::center
                      : alignment == Trailing ? WrapLayout::Alignment::trailing
                                              : WrapLayout::Alignment::leading;
  Q_EMIT alignmentChanged();
  polish();
}

void WrapStack::setSpacing(qreal spacing) {
  if (spacing == layout_.spacing) return;
  layout_.spacing = spacing;
  Q_EMIT spacingChanged();
  polish();
}

void WrapStack::setLineSpacing(qreal lineSpacing) {
  if (lineSpacing == layout_.lineSpacing) return;
  layout_.lineSpacing = lineSpacing;
  Q_EMIT lineSpacingChanged();
  polish();
}

QList<QQuickItem*> WrapStack::shown() const {
  QList<QQuickItem*> items;
  // isVisible() is the effective visibility, so children of a hidden stack count as hidden too.
  // Hidden children take no room and keep their last geometry.
  for (auto* child : childItems())
    if (child->isVisible()) items.append(child);
  return items;
}

void WrapStack::updatePolish() {
  const auto items = shown();
  // A child's ideal size is its implicit size; measured at a width, it is laid out at that
  // width and reports the height it then needs.
  const WrapLayout::Measure measure = [&items](int index, std::optional<double> width) {
    QQuickItem* item = items[index];
    if (!width) return QSizeF(item->implicitWidth(), item->implicitHeight());
    // The width must be set before the implicit height is read, since wrapping text works out its
    // height from it.
    item->setWidth(*width);
    return QSizeF(std::min(item->implicitWidth(), *width), item->implicitHeight());
  };
  const int count = int(items.size());
  // widthValid() tells a width set from outside from one that merely follows the implicit width.
  // Taking the latter as an offer would make the stack wrap at its own previous result.
  const std::optional<double> offered = widthValid() ? std::optional<double>(width()) : std::nullopt;
  const QSizeF wanted = layout_.size(offered, count, measure);
  setImplicitSize(wanted.width(), wanted.height());
  // Without an offered width the bounds are exactly as wide as the one row, so the alignment has
  // no free space to share out.
  const QRectF bounds(0, 0, offered.value_or(wanted.width()), wanted.height());
  const auto frames = layout_.place(bounds, count, measure);
  for (int i = 0; i < count; ++i) {
    items[i]->setPosition(frames[std::size_t(i)].topLeft());
    items[i]->setSize(frames[std::size_t(i)].size());
  }
}

void WrapStack::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange && data.item) {
    connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange && data.item) {
    // A removed child may live on under another parent, and its changes must no longer lay out
    // this stack.
    disconnect(data.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, data);
}

void WrapStack::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Rows depend on the width alone, and updatePolish() can itself change the height through the
  // implicit size, so a height change asks for nothing.
  if (newGeometry.width() != oldGeometry.width()) polish();
}

}  // namespace Corvane

#include "moc_WrapStack.cpp"
