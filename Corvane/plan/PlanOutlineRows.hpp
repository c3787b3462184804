#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>

namespace Corvane {

// The outline's rows as a list model, one role `part` holding a row's map (PlanData::outline()).
// `set` takes the whole new list and tells the views only what differs: a row whose map changed
// is redrawn in place, and rows that came or went between an unchanged start and end (matched by
// their "id") are inserted or removed, so typing into one part never makes the other rows again.
class PlanOutlineRows : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { partRole = Qt::UserRole + 1 };

  explicit PlanOutlineRows(QObject* parent = nullptr);

  void set(QVariantList rows);
  const QVariantList& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QVariantList rows_;
};

}  // namespace Corvane
