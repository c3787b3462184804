#pragma once

#include "ProducerData.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Corvane {



// The rows of the thread the panel shows, one per item, identified by the item's id. An item
// appended adds one row and a growing reply redraws its own row only, so a long thread costs
// only the rows on screen. A change row carries its card's texts and what its card offers.
class ProducerItems : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::ProducerData* producer READ producer WRITE setProducer NOTIFY producerChanged)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
 public:
  enum Role { kindRole = Qt::UserRole + 1, textRole, detailRole, lookRole, undoRole, hintRole, idRole };

  explicit ProducerItems(QObject* parent = nullptr);

  ProducerData* producer() const { return producer_; }
  void setProducer(ProducerData* producer);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A change row's buttons.
  Q_INVOKABLE void review(int row);
  Q_INVOKABLE void undo(int row);

 Q_SIGNALS:
  void producerChanged();
  void countChanged();

 private:
  void follow();
  void grew();
  void cardsChanged();
  const void* itemAt(int row) const;

  QPointer<ProducerData> producer_;
  QString key_;
  int count_ = 0;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace Corvane
