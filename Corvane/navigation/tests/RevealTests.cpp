// Reveal against the stand-in file manager (tests/fake_file_manager.py) on a private session bus.
#include "Reveal.hpp"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

QStringList calls() {
  QFile log(qEnvironmentVariable("FAKE_FILE_MANAGER_LOG"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Empties the log, which all tests share, so that a test's exact comparison doesn't meet calls
// from the one before.
void forget() { QFile(qEnvironmentVariable("FAKE_FILE_MANAGER_LOG")).resize(0); }

// What the reveal printed on standard output.
QByteArray printed(const std::function<void()>& run) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  // Text still buffered from earlier would otherwise land in the file and be taken for the run's
  // own.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(file.handle(), STDOUT_FILENO);
  run();
  // Has to come before the descriptor is put back, or the buffered output would go to the real
  // standard output.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // The duplicated descriptor shares the file's offset, which printing has moved to the end.
  file.seek(0);
  return file.readAll();
}

// For reveals that must not fall back to opening folders: being called at all fails the test.
const auto noOpener = [](const QUrl& folder) {
  ADD_FAILURE() << "opened " << folder.toString().toStdString();
  return false;
};

}  // namespace

TEST(Reveal, SelectsTheFilesInOneFileManagerCall) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("FAKE_FILE_MANAGER_LOG")) << "runs under with-file-manager.sh";
  forget();
  const QList<QUrl> files{QUrl::fromLocalFile(u"/tmp/out/Episode 1.mp3"_s),
                          QUrl::fromLocalFile(u"/tmp/out/cover.png"_s), QUrl::fromLocalFile(u"/tmp/clips/one.mp4"_s)};
  Reveal::inFileManager(files, false, noOpener);
  ASSERT_TRUE(QTest::qWaitFor([] { return !calls().isEmpty(); }, 5000));
  // Leaves time for a second call to show up, which the comparison of the whole log would then
  // catch.
  QTest::qWait(50);
  EXPECT_EQ(calls(),
            QStringList{u"file:///tmp/out/Episode%201.mp3 file:///tmp/out/cover.png file:///tmp/clips/one.mp4 |"_s});
}

TEST(Reveal, OpensTheFoldersWhenTheFileManagerCannotShowThem) {
  forget();
  QList<QUrl> opened;
  Reveal::inFileManager({QUrl::fromLocalFile(u"/tmp/refuse/a.mp3"_s), QUrl::fromLocalFile(u"/tmp/refuse/b.mp3"_s),
                    QUrl::fromLocalFile(u"/tmp/other/c.mp4"_s)},
                   false, [&](const QUrl& folder) {
                     opened.append(folder);
                     return true;
                   });
  // Three files make two folders, since a.mp3 and b.mp3 share one. The other folder is opened too,
  // because the refusal covers the whole call.
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 5000));
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(u"/tmp/refuse"_s), QUrl::fromLocalFile(u"/tmp/other"_s)}));
}

TEST(Reveal, TellsWhetherAnythingOpened) {
  // The file manager's answer, or else whether a folder opened, is what the caller may claim.
  struct Case {
    QString file;
    bool folderOpens;
    bool shown;
  };
  // In the first case the file manager shows the file, so true is told although the opener would
  // have said false. In the other two the opener's result decides.
  for (const Case& c : {Case{u"/tmp/out/a.mp3"_s, false, true}, Case{u"/tmp/refuse/a.mp3"_s, true, true},
                        Case{u"/tmp/refuse/a.mp3"_s, false, false}}) {
    std::optional<bool> told;
    Reveal::inFileManager({QUrl::fromLocalFile(c.file)}, false, [&](const QUrl&) { return c.folderOpens; },
                          [&](bool shown) { told = shown; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.has_value(); }, 5000)) << c.file.toStdString();
    EXPECT_EQ(*told, c.shown) << c.file.toStdString() << " " << c.folderOpens;
  }
  std::optional<bool> told;
  Reveal::inFileManager({QUrl(u"https://example.com/x"_s)}, false, noOpener, [&](bool shown) { told = shown; });
  // Checked without waiting: with no local file to show, the answer has to be given before the
  // call returns.
  EXPECT_EQ(told, std::optional<bool>(false));
  told.reset();
  // Wrapped in printed so that the driver's line stays out of the test's own output.
  printed([&] { Reveal::inFileManager({QUrl::fromLocalFile(u"/tmp/a"_s)}, true, noOpener, [&](bool shown) { told = shown; }); });
  EXPECT_EQ(told, std::optional<bool>(true));
}

TEST(Reveal, NothingButLocalFilesAndNothingForAnEmptyList) {
  forget();
  Reveal::inFileManager({}, false, noOpener);
  Reveal::inFileManager({QUrl(u"https://example.com/a.mp3"_s), QUrl(u"smb://host/share/b.mp3"_s)}, false, noOpener);
  // A mixed list loses its remote address and keeps the local file, so this is the one call of the
  // three that may reach the log.
  Reveal::inFileManager({QUrl(u"https://example.com/x"_s), QUrl::fromLocalFile(u"/tmp/out/ok.mp3"_s)}, false, noOpener);
  ASSERT_TRUE(QTest::qWaitFor([] { return !calls().isEmpty(); }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(calls(), QStringList{u"file:///tmp/out/ok.mp3 |"_s});
}

TEST(Reveal, UnderTheDriverItTellsTheDrivingProcessInstead) {
  forget();
  const QList<QUrl> three{QUrl::fromLocalFile(u"/tmp/a"_s), QUrl::fromLocalFile(u"/tmp/b"_s),
                          QUrl::fromLocalFile(u"/tmp/c"_s)};
  EXPECT_EQ(printed([&] { Reveal::inFileManager(three, true, noOpener); }), "drive shown in the file manager 3\n");
  EXPECT_EQ(printed([&] { Reveal::inFileManager({}, true, noOpener); }), "");
  QTest::qWait(100);
  EXPECT_TRUE(calls().isEmpty());
}
