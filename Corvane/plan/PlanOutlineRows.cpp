#include "PlanOutlineRows.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QVariant idOf(const QVariant& row) { return row.toMap().value(u"id"_s); }

}  // namespace

PlanOutlineRows::PlanOutlineRows(QObject* parent) : QAbstractListModel(parent) {}

void PlanOutlineRows::set(QVariantList rows) {
  const qsizetype before = rows_.size();
  const qsizetype after = rows.size();
  // The rows kept at the start and at the end, by id; what lies between them came or went.
  qsizetype head = 0;
  while (head < before && head < after && idOf(rows_[head]) == idOf(rows[head])) ++head;
  qsizetype tail = 0;
  while (tail < before - head && tail < after - head &&
         idOf(rows_[before - 1 - tail]) == idOf(rows[after - 1 - tail]))
    ++tail;
  const qsizetype gone = before - head - tail;
  const qsizetype came = after - head - tail;
  if (gone > 0) {
    beginRemoveRows({}, int(head), int(head + gone - 1));
    rows_.remove(head, gone);
    endRemoveRows();
  }
  if (came > 0) {
    beginInsertRows({}, int(head), int(head + came - 1));
    rows_.insert(head, came, QVariant());
    for (qsizetype i = head; i < head + came; ++i) rows_[i] = rows[i];
    endInsertRows();
  }
  for (qsizetype i = 0; i < after; ++i) {
    if (rows_[i] == rows[i]) continue;
    rows_[i] = rows[i];
    const QModelIndex at = index(int(i));
    Q_EMIT dataChanged(at, at, {partRole});
  }
}

int PlanOutlineRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PlanOutlineRows::data(const QModelIndex& index, int role) const {
  if (role != partRole || !index.isValid() || index.row() >= rows_.size()) return {};
  return rows_[index.row()];
}

QHash<int, QByteArray> PlanOutlineRows::roleNames() const { return {{partRole, "part"}}; }

}  // namespace Corvane
