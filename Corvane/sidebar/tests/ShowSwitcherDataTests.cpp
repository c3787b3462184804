/*
 * Checks the show menu's data against a real show store, library and router, with the store kept
 * in a temporary folder. The fixture's library starts in the loading state, and a test moves it on
 * by publishing rows, so the texts before and after the read can be compared. The tests cover the
 * header line, the row counts, the ways the menu closes, a stored current show that does not
 * exist, and the release rhythm.
 */
#include "AppRouter.hpp"
#include "Library.hpp"
#include "ShowSwitcherData.hpp"
#include "SignInState.hpp"
#include "StudioSetup.hpp"
#include "SignedIn.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

using CorvaneTesting::SignedIn;

// The name serves as both file name and title, and the status stays at its default, so no release
// date is set.
LibrarySummary row(const QString& name) { return {QUrl::fromLocalFile(u"/lib/"_s + name), name, {}}; }

class Switcher : public ::testing::Test {
 protected:
  Switcher() {
    switcher.setRouter(&router);
    switcher.setLibrary(&library);
  }
  // Adding a show also makes it the current one, and claim() gives episodes to the current show,
  // so the last call decides what the header tells.
  void show(const QString& name, const QStringList& episodes) {
    setup.add(name, StudioSetup::People::solo);
    for (const QString& episode : episodes) setup.claim(episode);
  }

  // Declaration order matters: the folder must exist before the store uses its path, and each
  // later member points to earlier ones, which are destroyed after it.
  QTemporaryDir dir;
  StudioSetup setup{dir.path(), nullptr};
  Library library{u"/lib"_s, Library::State::loading, &setup, nullptr};
  SignedIn session;
  // Starting away from home lets a test see that choosing a show really moves the route.
  AppRouter router{Route::to(Route::Kind::brandKit), &session, &setup};
  ShowSwitcherData switcher;
};

}  // namespace

TEST_F(Switcher, HeaderAndRowsOfTheCurrentShow) {
  show(u"The Night Shift"_s, {u"a.corvane"_s, u"b.corvane"_s});
  EXPECT_EQ(switcher.showLine(), QString());  // loading
  library.publish(Library::State::loaded, {row(u"a.corvane"_s), row(u"b.corvane"_s), row(u"c.corvane"_s)});
  EXPECT_EQ(switcher.initials(), u"NS"_s);
  EXPECT_EQ(switcher.name(), u"The Night Shift"_s);
  // The first show also holds the episode that no show lists.
  EXPECT_EQ(switcher.showLine(), u"3 episodes"_s);
  auto rows = switcher.rows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].toMap()[u"current"_s].toBool());
  EXPECT_TRUE(rows[0].toMap()[u"count"_s].toString().isEmpty());

  // The new show claims the episode that had fallen to the first one, so the first drops from 3 to
  // 2 and the new one holds 1.
  show(u"Radio 4 Live"_s, {u"c.corvane"_s});
  rows = switcher.rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()[u"count"_s].toString(), u"2 episodes"_s);
  EXPECT_TRUE(rows[1].toMap()[u"current"_s].toBool());
  EXPECT_EQ(switcher.initials(), u"R4"_s);
  EXPECT_EQ(switcher.showLine(), u"1 episode"_s);
}

// While the library is read (the window's first frame comes before the read) no count is told,
// rather than none of the episodes.
TEST_F(Switcher, NoCountWhileTheLibraryIsRead) {
  show(u"The Night Shift"_s, {u"a.corvane"_s});
  show(u"Radio 4 Live"_s, {u"b.corvane"_s});
  EXPECT_EQ(switcher.showLine(), QString());
  ASSERT_EQ(switcher.rows().size(), 2);
  // Row 0 is not the current show, so its empty count comes from the loading state and not from
  // being current.
  EXPECT_EQ(switcher.rows()[0].toMap()[u"count"_s].toString(), QString());
  library.publish(Library::State::loaded, {row(u"a.corvane"_s), row(u"b.corvane"_s)});
  EXPECT_EQ(switcher.showLine(), u"1 episode"_s);
  EXPECT_EQ(switcher.rows()[0].toMap()[u"count"_s].toString(), u"1 episode"_s);
}

TEST_F(Switcher, ChoosingAndAddingCloseTheMenu) {
  show(u"One"_s, {});
  // Taken now, while "One" is still current; adding "Two" moves the current show on.
  const QString one = setup.show()->id;
  show(u"Two"_s, {});
  switcher.toggle();
  EXPECT_TRUE(switcher.open());
  switcher.choose(one);
  EXPECT_FALSE(switcher.open());
  EXPECT_EQ(setup.show()->id, one);
  EXPECT_EQ(router.route().kind, Route::Kind::home);

  // The current show again: nothing changes in the store, and it still goes home.
  router.go(Route::to(Route::Kind::brandKit));
  // The store's file is compared byte by byte around the second choice.
  const QByteArray before = [&] {
    QFile file(setup.file());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
  }();
  switcher.toggle();
  switcher.choose(one);
  EXPECT_EQ(router.route().kind, Route::Kind::home);
  QFile file(setup.file());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);

  switcher.toggle();
  switcher.add();
  EXPECT_FALSE(switcher.open());
  EXPECT_EQ(router.route().kind, Route::Kind::welcome);

  // Going anywhere else closes it too.
  for (const auto kind : {Route::Kind::settings, Route::Kind::newEpisode, Route::Kind::home}) {
    // Each target differs from the route before it, from welcome through settings and newEpisode
    // to home, so each step is a real route change.
    switcher.toggle();
    ASSERT_TRUE(switcher.open());
    router.go(Route::to(kind));
    EXPECT_FALSE(switcher.open());
  }
  switcher.toggle();
  switcher.close();
  EXPECT_FALSE(switcher.open());
}

TEST_F(Switcher, AnUnknownCurrentShowIsTheFirst) {
  // A folder of its own lets the file be written before a store reads it, apart from the fixture's
  // store.
  QTemporaryDir other;
  QFile file(QDir(other.path()).filePath(u"Shows.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"current":"gone","shows":[{"id":"1","name":"One","people":"solo","episodes":[]},
                 {"id":"2","name":"Two","people":"solo","episodes":[]}]})");
  // Closing writes out the buffered text, which the store created next has to find on disk.
  file.close();
  StudioSetup gone{other.path(), nullptr};
  Library goneLibrary{u"/lib"_s, Library::State::loaded, &gone, nullptr};
  // No router is set here; the name and the rows need only the library and its store.
  ShowSwitcherData data;
  data.setLibrary(&goneLibrary);
  EXPECT_EQ(data.name(), u"One"_s);
  EXPECT_TRUE(data.rows()[0].toMap()[u"current"_s].toBool());
  EXPECT_FALSE(data.rows()[1].toMap()[u"current"_s].toBool());
}

TEST_F(Switcher, TheShowLineCarriesTheCadenceOfTheReleasesOut) {
  show(u"Night Shift"_s, {});
  const std::int64_t day = 86'400;
  const std::int64_t first = 1'760'000'000;  // long before the library's clock
  QList<LibrarySummary> rows;
  for (int i = 0; i < 5; ++i) {
    LibrarySummary released = row(QString::number(i) + u".corvane"_s);
    // Five releases 14 days apart, the last 56 days after the first. The stage stays at editing,
    // so the rhythm has to come from the dates.
    released.status = EpisodeStatus(EpisodeStatus::Stage::editing, first + i * 14 * day);
    rows.append(released);
  }
  library.publish(Library::State::loaded, rows);
  EXPECT_EQ(switcher.showLine(), u"Every two weeks · 5 episodes"_s);

  // Releases a week apart, and a sixth episode not out yet.
  for (int i = 0; i < 5; ++i) rows[i].status.release = first + i * 7 * day;
  // The draft has no release date: it raises the count to 6 but leaves the weekly rhythm of the
  // other five alone.
  rows.append(row(u"draft.corvane"_s));
  library.publish(Library::State::loaded, rows);
  EXPECT_EQ(switcher.showLine(), u"Weekly · 6 episodes"_s);

  // Too few releases to tell a rhythm: the count alone.
  library.publish(Library::State::loaded, rows.mid(3));
  EXPECT_EQ(switcher.showLine(), u"3 episodes"_s);
}
