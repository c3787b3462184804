/*
 * Feeds two lists to their views while touching as few rows as it can. One model holds ascending
 * places and fetches a row's texts through a callback on each read; a new search walks the old and
 * new places together and reports runs removed and inserted. The other keeps a fixed number of
 * rows and reports changed texts and visibility through dataChanged, so its row count stays the
 * same.
 */
#include "HomeRows.hpp"

#include <algorithm>
#include <utility>

namespace Corvane {

namespace {

enum Role { rowRole = Qt::UserRole + 1, quoteRole, detailRole, shownRole };

}  // namespace

ArchiveRows::ArchiveRows(Texts texts, QObject* parent) : QAbstractListModel(parent), texts_(std::move(texts)) {}

int ArchiveRows::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(places_.size());
}

QVariant ArchiveRows::data(const QModelIndex& index, int role) const {
  if (role != rowRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  return texts_(places_[static_cast<std::size_t>(index.row())]);
}

QHash<int, QByteArray> ArchiveRows::roleNames() const { return {{rowRole, "row"}}; }

bool ArchiveRows::narrow(const std::vector<qsizetype>& places) {
  // The same places again emit nothing, and the caller learns that no row changed.
  if (places == places_) return false;
  // Both are ascending: one walk over them, the row where `places_` stands beside `places`.
  std::size_t row = 0, next = 0;
  // From {0, 2, 5} to {2, 3, 5}: row 0 is removed, 2 stays, 3 is inserted at row 1, and 5 stays.
  // Each pass moves on or edits a run, so the walk ends.
  while (row < places_.size() || next < places.size()) {
    if (row < places_.size() && next < places.size() && places_[row] == places[next]) {
      ++row;
      ++next;
      continue;
    }
    // The run of rows whose episodes are no longer found.
    std::size_t end = row;
    while (end < places_.size() && (next == places.size() || places_[end] < places[next])) ++end;
    // An empty run means the next new place comes before the row reached, so the insertion below
    // has at least one row.
    if (end > row) {
      beginRemoveRows({}, static_cast<int>(row), static_cast<int>(end) - 1);
      places_.erase(places_.begin() + std::ptrdiff_t(row), places_.begin() + std::ptrdiff_t(end));
      endRemoveRows();
      continue;
    }
    // The run of episodes found anew before the next row that stays.
    end = next;
    while (end < places.size() && (row == places_.size() || places[end] < places_[row])) ++end;
    // Qt wants the first and last row inclusive, and the vector changed between the begin and end
    // calls.
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + end - next) - 1);
    places_.insert(places_.begin() + std::ptrdiff_t(row), places.begin() + std::ptrdiff_t(next),
                   places.begin() + std::ptrdiff_t(end));
    endInsertRows();
    // Steps over the rows just inserted, which already match.
    row += end - next;
    next = end;
  }
  return true;
}

void ArchiveRows::reset(std::vector<qsizetype> places) {
  beginResetModel();
  places_ = std::move(places);
  endResetModel();
}

// A negative number of rows counts as zero.
SaidRows::SaidRows(int rows, QObject* parent) : QAbstractListModel(parent), rows_(std::size_t(std::max(rows, 0))) {}

int SaidRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

QVariant SaidRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case quoteRole:
      return row.quote;
    case detailRole:
      return row.detail;
    case shownRole:
      return index.row() < shown_;
    default:
      return {};
  }
}

QHash<int, QByteArray> SaidRows::roleNames() const {
  return {{quoteRole, "quote"}, {detailRole, "detail"}, {shownRole, "shown"}};
}

void SaidRows::show(std::vector<Row> hits) {
  // Surplus hits are dropped first, so that the indexes below stay inside both vectors.
  if (hits.size() > rows_.size()) hits.resize(rows_.size());
  // Set before any signal, since a view answering dataChanged reads the shown role from it.
  const int before = std::exchange(shown_, static_cast<int>(hits.size()));
  // A hidden row keeps its texts: only a row shown with other texts, or shown or hidden anew, changes.
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const auto at = static_cast<std::size_t>(i);
    QList<int> roles;
    if (i < shown_ && !(rows_[at] == hits[at])) {
      rows_[at] = std::move(hits[at]);
      roles = {quoteRole, detailRole};
    }
    // From three hits to one, rows 1 and 2 report only this role.
    if ((i < before) != (i < shown_)) roles.append(shownRole);
    if (!roles.isEmpty()) Q_EMIT dataChanged(index(i), index(i), roles);
  }
}

}  // namespace Corvane
