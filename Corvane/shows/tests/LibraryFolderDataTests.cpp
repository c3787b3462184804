/*
 * Follows the app from a library folder that can't be opened to one that can. The fixture puts a
 * plain file where the folder belongs, so the store, the router and the card all start in the
 * failed state. Tests then choose a folder through the card and read the outcome from the store,
 * the router and the settings. The first test stands apart and checks only which paths count as
 * openable.
 */
#include "AppRouter.hpp"
#include "LibraryFolder.hpp"
#include "LibraryFolderData.hpp"
#include "SignedIn.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

using CorvaneTesting::SignedIn;

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
// return, so a store opened afterwards reads all the bytes.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A home whose library path "Music/Corvane" is a plain file, and the studio's settings.
class FolderCard : public ::testing::Test {
 protected:
  FolderCard() { card.setRouter(&router); }

  QString in(const QString& name) const { return QDir(home.path()).filePath(name); }
  // The library path, with a plain file made there before the show store looks at it.
  QString inTheWay() const {
    QDir(home.path()).mkpath(u"Music"_s);
    write(in(u"Music/Corvane"_s), "not a folder");
    return in(u"Music/Corvane"_s);
  }

  QTemporaryDir home;
  // Member order matters here: this initialiser writes into home, so home must come first, and the
  // store below must come later so that it meets the plain file at once.
  const QString standard = inTheWay();
  QSettings settings{in(u"settings.ini"_s), QSettings::IniFormat};
  StudioSetup setup{LibraryFolder::chosen(&settings, standard), &settings};
  SignedIn session;
  // The route asked for is home, yet place() answers welcome as long as the store has no show. The
  // tests tell the two apart by this.
  AppRouter router{Route::to(Route::Kind::home), &session, &setup};
  LibraryFolderData card;
};

}  // namespace

TEST(LibraryFolder, OpensAFolderOrWhereOneCanBeMade) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  ASSERT_TRUE(root.mkpath(u"shows"_s));
  write(root.filePath(u"file"_s), "x");
  const struct {
    QString path;
    bool opens;
  } cases[] = {
      {root.filePath(u"shows"_s), true},         // a folder
      {root.filePath(u"missing"_s), true},       // made when needed
      {root.filePath(u"missing/deeper"_s), true},
      {root.filePath(u"file"_s), false},         // a plain file in its place
      {root.filePath(u"file/Corvane"_s), false},  // under a plain file
      {QString(), false},
  };
  // A missing folder counts as openable if it could be made, at any depth shown here. A plain file
  // at the path or above it rules that out, and so does an empty path.
  for (const auto& each : cases) EXPECT_EQ(LibraryFolder::opens(each.path), each.opens) << each.path.toStdString();
  EXPECT_FALSE(QFileInfo::exists(root.filePath(u"missing"_s))) << "a check makes nothing";
}

TEST_F(FolderCard, AFileInPlaceOfTheFolderIsSaidAndNoShowOffered) {
  EXPECT_FALSE(setup.opens());
  EXPECT_TRUE(card.unavailable());
  EXPECT_EQ(LibraryFolderData::texts()[u"title"_s].toString(), u"The Corvane folder in Music can't be opened."_s);
  EXPECT_TRUE(card.problem().isEmpty());
  // The router is at the welcome, where the card stands in for the first show's.
  EXPECT_EQ(router.place().kind, Route::Kind::welcome);
}

TEST_F(FolderCard, AFolderThatCannotBeUsedEitherIsSaidAndChangesNothing) {
  // Three kinds of unusable choice: the plain file itself, a path beneath it, and an address that
  // is not a local file.
  for (const QUrl& chosen : {QUrl::fromLocalFile(standard), QUrl::fromLocalFile(in(u"Music/Corvane/Inside"_s)),
                             QUrl(u"https://example.com/shows"_s)}) {
    card.choose({chosen});
    EXPECT_TRUE(card.unavailable()) << chosen.toString().toStdString();
    EXPECT_EQ(card.problem(), u"The folder you chose can't be opened either. Choose another one."_s);
    EXPECT_EQ(setup.folder(), standard);
    // A refused folder must not reach the settings, or the next start would take it up.
    EXPECT_FALSE(settings.contains(u"library/folder"_s));
  }
  QFile file(standard);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "not a folder") << "the file in the way is left as it was";
  // An empty choice leaves the earlier message standing instead of clearing it.
  card.choose({});
  EXPECT_FALSE(card.problem().isEmpty()) << "nothing chosen changes nothing";
}

TEST_F(FolderCard, ANewFolderLeadsOnToTheFirstShowAndIsKeptForTheNextStart) {
  // Neither "Shows elsewhere" nor the folder inside it exists yet. The card takes the path because
  // it can be made.
  card.choose({QUrl::fromLocalFile(in(u"Shows elsewhere/Corvane"_s))});
  EXPECT_FALSE(card.unavailable());
  EXPECT_TRUE(card.problem().isEmpty());
  EXPECT_TRUE(setup.opens());
  EXPECT_EQ(setup.folder(), in(u"Shows elsewhere/Corvane"_s));
  EXPECT_EQ(router.place().kind, Route::Kind::welcome) << "onboarding in the new folder";

  // Adding the first show is enough to move the router from the welcome to home; no route is set
  // here.
  setup.add(u"Night Shift"_s, StudioSetup::People::solo);
  EXPECT_TRUE(setup.problem().isEmpty()) << setup.problem().toStdString();
  EXPECT_EQ(router.place().kind, Route::Kind::home);

  // The next start: the remembered folder and the show kept in it.
  QSettings again(settings.fileName(), QSettings::IniFormat);
  // The standard path is passed again, so getting the other folder back proves that chosen()
  // prefers the remembered one.
  const StudioSetup next(LibraryFolder::chosen(&again, standard), &again);
  EXPECT_EQ(next.folder(), in(u"Shows elsewhere/Corvane"_s));
  ASSERT_EQ(next.shows().size(), 1);
  EXPECT_EQ(next.shows().first().name, u"Night Shift"_s);
}

TEST_F(FolderCard, AFolderWithShowsGoesOnToThem) {
  const QString kept = in(u"Kept"_s);
  ASSERT_TRUE(QDir().mkpath(kept));
  // The file names no current show, so the first one stands in for it and show() below has a
  // value.
  write(QDir(kept).filePath(u"Shows.json"_s), R"({"shows":[{"id":"A1","name":"Night Shift","people":"solo","episodes":[]}]})");
  int told = 0;
  QObject::connect(&router, &AppRouter::placeChanged, [&] { ++told; });
  card.choose({QUrl::fromLocalFile(kept)});
  EXPECT_FALSE(card.unavailable());
  ASSERT_EQ(setup.shows().size(), 1);
  EXPECT_EQ(setup.show()->name, u"Night Shift"_s);
  EXPECT_EQ(router.place().kind, Route::Kind::home);
  // New folder, loaded shows and the move to home must reach listeners as a single change of
  // place.
  EXPECT_EQ(told, 1);
}
