// The one data folder: what older studios kept in "Corvane" beside it is moved in once, and
// nothing is replaced or lost on the way.
#include "DataFolder.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

void write(const QString& file, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(file).path());
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

QByteArray read(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
}

}  // namespace

TEST(DataFolder, TheOlderFolderIsTheParentsCorvane) {
  EXPECT_EQ(DataFolder::older(u"/home/a/.local/share/corvane"_s), u"/home/a/.local/share/Corvane"_s);
}

TEST(DataFolder, TheOldFolderBecomesTheOneWhereThatIsMissing) {
  QTemporaryDir dir;
  const QString old = dir.filePath(u"Corvane"_s), folder = dir.filePath(u"corvane"_s);
  write(old + u"/Starter/Sounds/intro.wav"_s, "intro");
  write(old + u"/Producer/threads.json"_s, "[1]");
  EXPECT_TRUE(DataFolder::bringIn(old, folder));
  EXPECT_FALSE(QFileInfo::exists(old));
  EXPECT_EQ(read(folder + u"/Starter/Sounds/intro.wav"_s), "intro");
  EXPECT_EQ(read(folder + u"/Producer/threads.json"_s), "[1]");
  // Once only: a second start finds nothing to move.
  EXPECT_TRUE(DataFolder::bringIn(old, folder));
  EXPECT_EQ(read(folder + u"/Producer/threads.json"_s), "[1]");
}

TEST(DataFolder, MergedBesideTheModelsReplacingNothing) {
  QTemporaryDir dir;
  const QString old = dir.filePath(u"Corvane"_s), folder = dir.filePath(u"corvane"_s);
  write(folder + u"/models/whisper/ggml-base.en.bin"_s, "model");
  write(folder + u"/Producer/kept.json"_s, "new");
  write(old + u"/Starter/intro.wav"_s, "intro");
  write(old + u"/Producer/threads.json"_s, "[1]");
  write(old + u"/Producer/kept.json"_s, "old");
  // A file both hold: the one in use is kept, the old one stays where it was and is reported.
  EXPECT_FALSE(DataFolder::bringIn(old, folder));
  EXPECT_EQ(read(folder + u"/models/whisper/ggml-base.en.bin"_s), "model");
  EXPECT_EQ(read(folder + u"/Starter/intro.wav"_s), "intro");
  EXPECT_EQ(read(folder + u"/Producer/threads.json"_s), "[1]");
  EXPECT_EQ(read(folder + u"/Producer/kept.json"_s), "new");
  EXPECT_EQ(read(old + u"/Producer/kept.json"_s), "old");
  EXPECT_EQ(QDir(old).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"Producer"_s});
  // Once that file is gone, the next start removes what is left.
  ASSERT_TRUE(QFile::remove(old + u"/Producer/kept.json"_s));
  EXPECT_TRUE(DataFolder::bringIn(old, folder));
  EXPECT_FALSE(QFileInfo::exists(old));
}

TEST(DataFolder, NothingToDoOrNothingTouched) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(u"corvane"_s);
  write(folder + u"/models/m.bin"_s, "model");
  // No old folder.
  EXPECT_TRUE(DataFolder::bringIn(dir.filePath(u"Corvane"_s), folder));
  // The old name is the folder itself, as on a folder that ignores case.
  ASSERT_TRUE(QFile::link(folder, dir.filePath(u"Same"_s)));
  EXPECT_TRUE(DataFolder::bringIn(dir.filePath(u"Same"_s), folder));
  EXPECT_EQ(read(folder + u"/models/m.bin"_s), "model");
  // A plain file in the old folder's place is no folder to bring in, and it stays.
  write(dir.filePath(u"Corvane"_s), "a file");
  EXPECT_FALSE(DataFolder::bringIn(dir.filePath(u"Corvane"_s), folder));
  EXPECT_EQ(read(dir.filePath(u"Corvane"_s)), "a file");
  EXPECT_EQ(read(folder + u"/models/m.bin"_s), "model");
}

// The cache of older studios ("Corvane" beside "corvane") is removed, not merged: it can be made
// again. A link there is removed without touching what it leads to, and the cache in use stays.
TEST(DataFolder, TheOlderCacheIsDropped) {
  struct Case {
    const char* name;
    bool link;
  };
  for (const Case& c : {Case{"a folder", false}, Case{"a link to a folder elsewhere", true}}) {
    QTemporaryDir dir;
    const QString old = dir.filePath(u"cache/Corvane"_s), folder = dir.filePath(u"cache/corvane"_s);
    write(folder + u"/peaks/a.bin"_s, "in use");
    if (c.link) {
      write(dir.filePath(u"elsewhere/keep.txt"_s), "theirs");
      ASSERT_TRUE(QFile::link(dir.filePath(u"elsewhere"_s), old));
    } else {
      write(old + u"/corvane-rehearsal-1/take.wav"_s, "old");
    }
    EXPECT_TRUE(DataFolder::drop(old, folder)) << c.name;
    EXPECT_FALSE(QFileInfo(old).exists() || QFileInfo(old).isSymLink()) << c.name;
    EXPECT_EQ(read(folder + u"/peaks/a.bin"_s), "in use") << c.name;
    if (c.link) {
      EXPECT_EQ(read(dir.filePath(u"elsewhere/keep.txt"_s)), "theirs") << c.name;
    }
    EXPECT_TRUE(DataFolder::drop(old, folder)) << c.name << ": nothing left to drop";
  }
  // The same folder under both names (a folder that ignores case) is the one in use: kept.
  QTemporaryDir dir;
  write(dir.filePath(u"corvane/a.bin"_s), "in use");
  EXPECT_TRUE(DataFolder::drop(dir.filePath(u"corvane"_s), dir.filePath(u"corvane"_s)));
  EXPECT_EQ(read(dir.filePath(u"corvane/a.bin"_s)), "in use");
}
