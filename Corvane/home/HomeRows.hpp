#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace Corvane {

// The archive's rows as its list reads them: the places in the home list of the episodes found,
// each row's texts asked for only when a view reads that row. A new set of places is told as the
// runs of rows removed and inserted, so the rows that stay keep their views as drawn. Main thread.
class ArchiveRows : public QAbstractListModel {
  Q_OBJECT

 public:
  // The texts of the row of the home list's episode at a place (what `ArchiveRow` shows).
  using Texts = std::function<QVariantMap(qsizetype place)>;
  explicit ArchiveRows(Texts texts, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The places found now, ascending, in the same home list as before: the rows that went are
  // removed and the new ones inserted. Whether any row changed.
  bool narrow(const std::vector<qsizetype>& places);
  // The places of another home list, or of the same one with new texts: every row anew.
  void reset(std::vector<qsizetype> places);
  const std::vector<qsizetype>& places() const { return places_; }

 private:
  Texts texts_;
  std::vector<qsizetype> places_;
};

// The hits in what was said as a fixed number of rows (as many as a search finds at most), so a
// view makes its rows once; new hits change only the rows whose texts differ, and the rows past
// the hits are not shown. Main thread.
class SaidRows : public QAbstractListModel {
  Q_OBJECT

 public:
  struct Row {
    QString quote;
    QString detail;
    friend bool operator==(const Row&, const Row&) = default;
  };
  explicit SaidRows(int rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The hits' rows, at most as many as the model has; those past them are hidden.
  void show(std::vector<Row> hits);
  int shown() const { return shown_; }

 private:
  std::vector<Row> rows_;
  int shown_ = 0;
};

}  // namespace Corvane
