#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The split as an item: its first visible child is the page's main panel, every further visible
// child a Producer panel, placed by ProducerSplit on each change of size or children.
class ProducerSplitLayout : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool columned READ columned NOTIFY columnedChanged)
 public:
  explicit ProducerSplitLayout(QQuickItem* parent = nullptr);

  // Whether the panel stands in a column of its own.
  bool columned() const { return m_columned; }

 Q_SIGNALS:
  void columnedChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void updatePolish() override;

 private:
  QList<QQuickItem*> shownChildren() const;
  bool m_columned = false;
};

}  // namespace Corvane
