#pragma once

#include "ProducerData.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace Corvane {



// The rows of the thread the panel shows, one per item, identified by the item's id. An item
// appended adds one row and a growing reply redraws its own row only, so a long thread costs
// only the rows on screen. A reply that grows many times a frame is redrawn at most once a frame
// (`redrawEvery`); a row added after it redraws it first. A change row carries its card's texts
// and what its card offers.
class ProducerItems : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::ProducerData* producer READ producer WRITE setProducer NOTIFY producerChanged)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
 public:
  enum Role { kindRole = Qt::UserRole + 1, textRole, detailRole, lookRole, undoRole, hintRole, idRole };
  static constexpr std::chrono::milliseconds redrawEvery{16};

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
  void redraw();
  void cardsChanged();
  const void* itemAt(int row) const;

  QPointer<ProducerData> producer_;
  QString key_;
  int count_ = 0;
  // The grown row not redrawn yet (-1 for none), and the wait that gathers its growth.
  int grown_ = -1;
  QTimer redraw_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace Corvane
