#pragma once

#include "WrapLayout.hpp"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The flow layout as a view: lays its visible children out in wrapping rows. Without a width of
// its own it takes one row; its implicit size is the size the rows want.
class WrapStack : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

 public:
  enum Alignment { Leading, Center, Trailing };
  Q_ENUM(Alignment)

  explicit WrapStack(QQuickItem* parent = nullptr);

  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);
  qreal spacing() const { return layout_.spacing; }
  void setSpacing(qreal spacing);
  qreal lineSpacing() const { return layout_.lineSpacing; }
  void setLineSpacing(qreal lineSpacing);

 Q_SIGNALS:
  void alignmentChanged();
  void spacingChanged();
  void lineSpacingChanged();

 protected:
  void updatePolish() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  QList<QQuickItem*> shown() const;
  Alignment alignment_ = Leading;
  WrapLayout layout_;
};

}  // namespace Corvane
