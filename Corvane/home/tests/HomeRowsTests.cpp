// The archive's rows narrowed and widened by runs of rows removed and inserted, the rows that
// stay kept as they are; the said rows changed only where their hit changed.
#include "HomeRows.hpp"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace home_rows {

using namespace Corvane;
using namespace Qt::StringLiterals;

std::vector<qsizetype> placesShown(const ArchiveRows& rows) {
  std::vector<qsizetype> shown;
  for (int i = 0; i < rows.rowCount(); ++i)
    shown.push_back(rows.data(rows.index(i), rows.roleNames().key("row")).toMap().value(u"place"_s).value<qsizetype>());
  return shown;
}

TEST(ArchiveRows, NarrowByRemovingAndInsertingOnlyTheRowsThatWentOrCame) {
  const struct {
    const char* what;
    std::vector<qsizetype> before, after;
    int removes, inserts;
  } cases[] = {
      {"narrowed in three runs", {0, 1, 2, 3, 4, 5}, {1, 3}, 3, 0},
      {"widened before, between and after", {1, 3}, {0, 1, 2, 3, 4, 5}, 0, 3},
      {"every row another", {0, 2, 4}, {1, 3, 5}, 3, 3},
      {"all gone", {0, 1, 2}, {}, 1, 0},
      {"all come", {}, {0, 1, 2}, 0, 1},
      {"one more at the end", {0, 1}, {0, 1, 7}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveRows rows([](qsizetype place) { return QVariantMap{{u"place"_s, QVariant::fromValue(place)}}; });
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.reset(c.before);
    std::vector<QPersistentModelIndex> kept;
    for (int i = 0; i < rows.rowCount(); ++i) kept.emplace_back(rows.index(i));
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved), inserted(&rows, &QAbstractItemModel::rowsInserted),
        reset(&rows, &QAbstractItemModel::modelReset);
    EXPECT_TRUE(rows.narrow(c.after));
    EXPECT_EQ(rows.places(), c.after);
    EXPECT_EQ(placesShown(rows), c.after);
    EXPECT_EQ(removed.count(), c.removes);
    EXPECT_EQ(inserted.count(), c.inserts);
    EXPECT_EQ(reset.count(), 0);
    // A row whose episode is still found is the same row, at its new place in the list.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const bool stays = std::ranges::find(c.after, c.before[i]) != c.after.end();
      ASSERT_EQ(kept[i].isValid(), stays) << c.before[i];
      if (stays) {
        EXPECT_EQ(c.after[static_cast<std::size_t>(kept[i].row())], c.before[i]);
      }
    }
    EXPECT_FALSE(rows.narrow(c.after)) << "the same places change nothing";
  }
}

TEST(SaidRows, NewHitsChangeOnlyTheRowsWhoseTextsOrShowingDiffer) {
  SaidRows rows(4);
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto role = [&](const char* name) { return rows.roleNames().key(name); };
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  const auto changedRows = [&] {
    std::vector<int> found;
    for (const auto& signal : changed) {
      EXPECT_EQ(signal[0].toModelIndex(), signal[1].toModelIndex()) << "one row a signal";
      found.push_back(signal[0].toModelIndex().row());
    }
    changed.clear();
    return found;
  };
  EXPECT_EQ(rows.rowCount(), 4);
  EXPECT_EQ(rows.shown(), 0);
  EXPECT_FALSE(rows.data(rows.index(0), role("shown")).toBool());

  rows.show({{u"“one”"_s, u"1 · A · 0:01"_s}, {u"“two”"_s, u"2 · B · 0:02"_s}});
  EXPECT_EQ(rows.shown(), 2);
  EXPECT_EQ(changedRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(rows.data(rows.index(1), role("quote")).toString(), u"“two”"_s);
  EXPECT_EQ(rows.data(rows.index(1), role("detail")).toString(), u"2 · B · 0:02"_s);
  EXPECT_TRUE(rows.data(rows.index(1), role("shown")).toBool());
  EXPECT_FALSE(rows.data(rows.index(2), role("shown")).toBool());

  // The first hit the same, the second another, a third new.
  rows.show({{u"“one”"_s, u"1 · A · 0:01"_s}, {u"“too”"_s, u"2 · B · 0:09"_s}, {u"“three”"_s, u"3 · C · 0:03"_s}});
  EXPECT_EQ(changedRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(rows.data(rows.index(1), role("quote")).toString(), u"“too”"_s);

  // Fewer hits hide the rows past them, which keep their texts; the same hits change nothing.
  rows.show({{u"“one”"_s, u"1 · A · 0:01"_s}});
  EXPECT_EQ(changedRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(rows.shown(), 1);
  EXPECT_FALSE(rows.data(rows.index(1), role("shown")).toBool());
  rows.show({{u"“one”"_s, u"1 · A · 0:01"_s}});
  EXPECT_TRUE(changedRows().empty());

  // More hits than rows: the rows hold the first of them.
  std::vector<SaidRows::Row> many(6, {u"“many”"_s, u"4 · D · 0:04"_s});
  rows.show(many);
  EXPECT_EQ(rows.shown(), 4);
  EXPECT_EQ(changedRows(), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace home_rows
