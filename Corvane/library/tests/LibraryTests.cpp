// The library over a fixture folder: which packages become rows and in what order, the rows kept
// up to date, the release rhythm, and scans that never bring back a document older than a save.
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include "AudioCore/Engine.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include "Finished.hpp"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;
namespace fs = std::filesystem;

// A library over a folder that does not exist until a test writes into it. The members are built
// in the order declared: root needs dir, and the library needs both root and setup. Episodes are
// opened with a fake engine.
struct Folder : testing::Test {
  QTemporaryDir dir;
  QString root = dir.filePath(QStringLiteral("Music/Corvane"));
  StudioSetup setup{root, nullptr};
  Library library{root, Library::State::loading, &setup, nullptr};
  std::int64_t now = 1'800'000'000;

  Folder() {
    // The clock reads the member on every call, so a test moves time by changing `now`.
    library.setClock([this] { return now; });
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
  }

  // The same package as a path for the file system and as a url for the library; an empty name
  // gives the folder itself.
  fs::path path(const QString& name) const { return (root + u'/' + name).toStdString(); }
  QUrl url(const QString& name) const { return QUrl::fromLocalFile(root + u'/' + name); }
  // A package of a new episode with this title, created at that second.
  Episode package(const QString& name, const std::string& title, std::int64_t created) {
    // The document is returned as it was written, so a test can change its copy and hand that to
    // the library without saving it.
    Episode episode = Episode::makeNew(title, created, 1);
    EXPECT_TRUE(EpisodePackage::create(path(name), episode).has_value());
    return episode;
  }
  // Makes the parent folders too, which lets a test build a damaged package from a bare document
  // file.
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  QStringList titles() const {
    QStringList list;
    for (const auto& row : library.rows()) list << row.title;
    return list;
  }
  void refresh() { CorvaneTesting::finished(library.refresh()); }
};

TEST_F(Folder, NoFolderIsAnEmptyLibraryAndMakesNone) {
  refresh();
  EXPECT_EQ(library.state(), Library::State::loaded);
  EXPECT_TRUE(library.rows().isEmpty());
  // Looking for packages must not create the folder as a side effect.
  EXPECT_FALSE(fs::exists(path({})));
}

// Created 300 comes first and 100 last; the two at 200 are ordered by path, the greater one first.
// The packages with a wrong extension are created at 900, so either would lead the list if it were
// let in.
TEST_F(Folder, ReadablePackagesOnlyNewestFirst) {
  package(QStringLiteral("a.corvane"), "Oldest", 100);
  package(QStringLiteral("b.corvane"), "Newest", 300);
  package(QStringLiteral("c.corvane"), "Same second, lower path", 200);
  package(QStringLiteral("d.corvane"), "Same second, greater path", 200);
  package(QStringLiteral("e.CORVANE"), "Wrong letter case", 900);
  package(QStringLiteral("f.corvane.old"), "Other extension", 900);
  // This name and the next three pass the check of the extension, so they are left out only
  // because no episode can be read from them.
  write(path(QStringLiteral("plain.corvane")), "a file, not a folder");
  fs::create_directories(path(QStringLiteral("empty.corvane")));
  write(path(QStringLiteral("damaged.corvane/episode.json")), "{\"format\": 10, \"id\": ");
  write(path(QStringLiteral("newer.corvane/episode.json")), "{\"format\": 11}");
  fs::create_directories(path(QStringLiteral("Notes")));
  refresh();
  EXPECT_EQ(titles(), (QStringList{"Newest", "Same second, greater path", "Same second, lower path", "Oldest"}));
  // Nothing left out was touched.
  EXPECT_TRUE(fs::exists(path(QStringLiteral("damaged.corvane/episode.json"))));
}

TEST_F(Folder, AFolderOfManyPackagesGivesEachReadableOneOnceInOrder) {
  // Enough packages to be read on several threads, with damaged ones among them and many created
  // in the same second, which the path then orders.
  std::vector<std::pair<std::int64_t, QString>> expected;
  // Every ninth package, from 4 to 85, is damaged: 10 of the 90, which leaves 80 rows. The number
  // is padded to two digits so that names sort as their numbers do.
  for (int i = 0; i < 90; ++i) {
    const QString name = QStringLiteral("p%1.corvane").arg(i, 2, 10, QLatin1Char('0'));
    if (i % 9 == 4) {
      write(path(name).append("episode.json"), "{\"format\": 10, \"id\": ");
      continue;
    }
    // Only seven different seconds, 1000 to 1006, so most of the order rests on the path.
    const std::int64_t created = 1000 + i % 7;
    package(name, name.toStdString(), created);
    expected.emplace_back(created, name);
  }
  // Pairs compare by second and then by name, both descending here. That matches the scan's order
  // by path, since all the packages share one folder.
  std::ranges::sort(expected, std::greater{});
  QStringList titlesInOrder;
  for (const auto& [created, name] : expected) titlesInOrder << name;
  refresh();
  EXPECT_EQ(titles(), titlesInOrder);
}

TEST_F(Folder, RowsCarryTheDocumentsFacts) {
  Episode episode = package(QStringLiteral("a.corvane"), "Talk", 100);
  refresh();
  ASSERT_EQ(library.rows().size(), 1);
  const LibrarySummary row = library.rows().first();
  EXPECT_EQ(row.url, url(QStringLiteral("a.corvane")));
  EXPECT_EQ(row.created, 100);
  EXPECT_EQ(row.length, 0);
  EXPECT_FALSE(row.hasAudio);
  // A new episode with nothing in it is already at recording, not at planning.
  EXPECT_EQ(row.status.reached, EpisodeStatus::Stage::recording);
  EXPECT_EQ(row.cover, std::nullopt);
  // The row's time is that of the document inside the package, not of the package folder. The file
  // clock may count from another epoch, so it is converted to system time before the seconds are
  // compared.
  const auto stamp = fs::last_write_time(path(QStringLiteral("a.corvane/episode.json")));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(stamp).time_since_epoch());
  EXPECT_EQ(row.modified, seconds.count());
}

TEST_F(Folder, AFolderThatCannotBeListedFails) {
  // Something exists at the path, so this is not the missing folder that counts as empty: listing
  // it fails, and that is an error.
  write(root.toStdString(), "a file where the folder should be");
  refresh();
  EXPECT_EQ(library.state(), Library::State::failed);
  EXPECT_EQ(library.error(), LibraryError::folderUnavailable);
  EXPECT_EQ(message(LibraryError::folderUnavailable), "The Corvane folder in Music can't be opened.");
  // After a failure the questions about rows still have answers: no episodes and no rhythm.
  EXPECT_TRUE(library.episodes(StudioSetup::Show{}).isEmpty());
  EXPECT_EQ(library.cadence(), std::nullopt);
}

TEST_F(Folder, UpdateWritesOneRowAndTellsOnlyOfChanges) {
  Episode a = package(QStringLiteral("a.corvane"), "First", 100);
  package(QStringLiteral("b.corvane"), "Second", 200);
  refresh();
  // Made after the refresh, so it counts only what the updates below tell.
  QSignalSpy told(&library, &Library::stateChanged);
  const auto before = library.rows();

  library.update(a, url(QStringLiteral("a.corvane")));
  EXPECT_EQ(told.count(), 0) << "the same row";
  // The comparison includes the modification time, so an update with an unchanged document does
  // not stamp the row with the clock's time.
  EXPECT_EQ(library.rows(), before);

  a.title = "First, renamed";
  now += 60;
  library.update(a, url(QStringLiteral("a.corvane")));
  EXPECT_EQ(told.count(), 1);
  EXPECT_EQ(titles(), (QStringList{"Second", "First, renamed"})) << "in place";
  // The renamed document was never saved, so this time comes from the clock and not from the disk.
  EXPECT_EQ(library.rows()[1].modified, now);

  // A package not listed goes first, however old.
  const Episode old = Episode::makeNew("Ancient", 1, 1);
  library.update(old, url(QStringLiteral("z.corvane")));
  EXPECT_EQ(titles(), (QStringList{"Ancient", "Second", "First, renamed"}));
}

TEST_F(Folder, UpdateWhileFailedGivesOneLoadedRow) {
  // Sets the failed state directly, with no broken folder needed.
  library.publish(Library::State::failed, {}, LibraryError::folderUnavailable);
  // This episode is not on disk. The update alone ends the failure and leaves its row as the only
  // one.
  library.update(Episode::makeNew("Only", 5, 1), url(QStringLiteral("o.corvane")));
  EXPECT_EQ(library.state(), Library::State::loaded);
  EXPECT_EQ(titles(), QStringList{"Only"});
}

TEST_F(Folder, RowsWrittenBeforeTheFolderIsReadAreNotTheFolders) {
  const Episode older = package(QStringLiteral("a.corvane"), "Older", 100);
  const Episode newer = package(QStringLiteral("b.corvane"), "Newer", 200);
  EXPECT_FALSE(library.read());
  // The episode opened at start is listed at once, alone: that is not what the folder holds.
  library.update(newer, url(QStringLiteral("b.corvane")));
  EXPECT_EQ(library.state(), Library::State::loaded);
  // Being loaded and having read the folder are separate: the row written by the update makes the
  // state loaded, yet one of the two packages is still unlisted.
  EXPECT_FALSE(library.read());
  QSignalSpy told(&library, &Library::stateChanged);
  refresh();
  EXPECT_TRUE(library.read());
  EXPECT_EQ(titles(), (QStringList{"Newer", "Older"}));
  // The new row and the finished reading are told together, in one signal.
  EXPECT_EQ(told.count(), 1);

  // A reading that finds just the rows written before still tells that the folder is read.
  Library alone{root, Library::State::loading, &setup, nullptr};
  alone.update(older, url(QStringLiteral("a.corvane")));
  QSignalSpy heard(&alone, &Library::stateChanged);
  // Publishes the very rows already there, so the only change left to tell is that the folder has
  // been read.
  alone.publish(Library::State::loaded, alone.rows());
  EXPECT_TRUE(alone.read());
  EXPECT_EQ(heard.count(), 1);
}

TEST_F(Folder, FollowsTheShowStoreToAnotherFolder) {
  package(QStringLiteral("a.corvane"), "Here", 100);
  refresh();
  ASSERT_EQ(titles(), QStringList{"Here"});
  const QString elsewhere = dir.filePath(QStringLiteral("Elsewhere"));
  ASSERT_TRUE(EpisodePackage::create((elsewhere + QStringLiteral("/b.corvane")).toStdString(), Episode::makeNew("There", 200, 1)));
  // Only the show store is told to move; the library has to take up the new folder from it.
  ASSERT_TRUE(setup.moveTo(elsewhere));
  EXPECT_EQ(library.folder(), elsewhere);
  // Nothing of the folder left is listed while the new one is read.
  EXPECT_FALSE(library.read());
  EXPECT_TRUE(library.rows().isEmpty());
  // Runs the event loop for up to ten seconds until the reading ends. The test never calls refresh
  // itself, so the library must have started it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return library.read(); }, 10000));
  EXPECT_EQ(titles(), QStringList{"There"});
}

TEST_F(Folder, CadenceOfTheCurrentShowFromReleasesAlreadyOut) {
  const std::int64_t day = 86'400;
  // Makes a row by update alone, with nothing on disk, and uses the release time as the creation
  // time too.
  auto released = [&](const QString& name, std::int64_t at) {
    Episode e = Episode::makeNew("Out", at, 1);
    e.release.at = at;
    library.update(e, url(name));
  };
  EXPECT_EQ(library.cadence(), std::nullopt) << "loading";
  released(QStringLiteral("a.corvane"), now - 21 * day);
  released(QStringLiteral("b.corvane"), now - 14 * day);
  released(QStringLiteral("c.corvane"), now - 7 * day);
  released(QStringLiteral("d.corvane"), now + 3 * day);  // scheduled: not counted
  // The three past releases are 7 days apart, so the median gap is 7.
  EXPECT_EQ(library.cadence(), ReleaseCadence::weekly) << "no show: every row";
  // A second show holding only two of them has too few releases; the first show holds the rest.
  setup.add(QStringLiteral("First"), StudioSetup::People::solo);
  EXPECT_EQ(library.cadence(), ReleaseCadence::weekly) << "the first show holds what no show lists";
  setup.add(QStringLiteral("Second"), StudioSetup::People::solo);
  // The claims go to the show added last. Of its three episodes only a and c are out, one short of
  // a rhythm. Were the scheduled d counted, the gaps would be 14 and 10 days and the answer every
  // two weeks.
  for (const char* name : {"a.corvane", "c.corvane", "d.corvane"}) setup.claim(QString::fromLatin1(name));
  EXPECT_EQ(library.episodes(*setup.show()).size(), 3);
  EXPECT_EQ(library.cadence(), std::nullopt);
}

// The open episode commits a rename whose save is still in flight, or failed: a refresh shows
// the new title either way, never the one the disk held before.
TEST_F(Folder, AScanNeverBringsBackAnOlderDocumentThanASave) {
  package(QStringLiteral("a.corvane"), "Before", 100);
  // The callback passes each document it is given on to the library, which is how a rename reaches
  // the row without a scan.
  auto opened = CorvaneTesting::finished(OpenEpisode::open(
      url(QStringLiteral("a.corvane")), [this](const Episode& e) { library.update(e, url("a.corvane")); }));
  ASSERT_TRUE(opened);
  auto episode = opened.episode;
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::rename("After"), Change::rename));
  // Follows at once, with no wait for the save, so the scan could meet the old document on disk.
  refresh();
  EXPECT_EQ(titles(), QStringList{"After"});
  EXPECT_EQ(EpisodePackage{path(QStringLiteral("a.corvane"))}.read()->title, "After") << "the save landed first";

  // The system's calls with only the write replaced, so every write fails as on a full disk while
  // reading still works.
  auto failing = VezuveVor::FileCalls::system();
  failing.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  OpenEpisode::useFileCalls(failing);
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::rename("Not on disk"), Change::rename));
  refresh();
  // Put back before the checks, so a failed one cannot leave the broken write to later tests.
  OpenEpisode::useFileCalls(std::nullopt);
  // The new title exists only in memory now. The refresh must keep it although the document it
  // finds on disk still says "After".
  EXPECT_EQ(titles(), QStringList{"Not on disk"});
  // The failed save has left the last good document whole and readable.
  EXPECT_EQ(EpisodePackage{path(QStringLiteral("a.corvane"))}.read()->title, "After");
}

}  // namespace
