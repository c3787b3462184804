/*
 * Places its visible children in Qt Quick's polish step. Changes of size, children or visibility
 * only request a polish, so several of them before the next frame cost one layout, done in
 * updatePolish.
 */
#include "ProducerSplitLayout.hpp"

#include "ProducerSplit.hpp"

namespace Corvane {

ProducerSplitLayout::ProducerSplitLayout(QQuickItem* parent) : QQuickItem(parent) {}

QList<QQuickItem*> ProducerSplitLayout::shownChildren() const {
  QList<QQuickItem*> shown;
  for (QQuickItem* child : childItems())
    if (child->isVisible()) shown.append(child);
  return shown;
}

void ProducerSplitLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  polish();
}

void ProducerSplitLayout::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // A hidden child takes no frame, so showing or hiding one can make another child the main panel
  // or end the column.
  if (change == ItemChildAddedChange && data.item)
    connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
  if (change == ItemChildAddedChange || change == ItemChildRemovedChange) polish();
}

void ProducerSplitLayout::updatePolish() {
  const QList<QQuickItem*> children = shownChildren();
  // One frame comes back per child, in the same order, so the index below fits both lists.
  const QList<QRectF> frames = ProducerSplit::place(QRectF(0, 0, width(), height()), int(children.size()));
  for (qsizetype i = 0; i < children.size(); ++i) {
    children[i]->setPosition(frames[i].topLeft());
    children[i]->setSize(frames[i].size());
  }
  const bool columned = children.size() >= 2 && width() >= ProducerSplit::threshold;
  // Told only when the state flips, after the children have their new geometry.
  if (columned != m_columned) {
    m_columned = columned;
    Q_EMIT columnedChanged();
  }
}

}  // namespace Corvane

#include "moc_ProducerSplitLayout.cpp"
