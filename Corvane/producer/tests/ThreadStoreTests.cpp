// The thread store on a temporary folder: load, append and save; a damaged file kept aside with
// the notice said once, under a free name; the threads of episodes made elsewhere under safe names;
// quick saves in order; a quit waiting for a slow
// disk; a second load that reads nothing new.
#include "Desk.hpp"
#include "ProducerData.hpp"
#include "ThreadStore.hpp"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace Corvane;
using namespace std::chrono_literals;

namespace {

// A file that can't be opened gives an empty array, so a missing file shows up as a failed
// comparison in the test.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here returns from this helper only; the calling test goes on. The file is
// flushed and closed when it goes out of scope.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Only for files that must parse: the result of decode is taken without looking at whether it
// failed.
ProducerThread decoded(const QString& path) {
  const QByteArray bytes = contents(path);
  return ProducerThread::decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))).value();
}

ProducerItem::Kind mine(const char* text) { return ProducerItem::Mine{text}; }

class Store : public ::testing::Test {
 protected:
  QString folder() const { return dir.filePath(QStringLiteral("Producer")); }
  // Builds the expected path without asking the producer, so the tests can hold it against
  // producer.file().
  QString path(const QString& key) const { return QDir(folder()).filePath(key + QStringLiteral(".json")); }
  QStringList files() const { return QDir(folder()).entryList(QDir::Files); }

  // The order of these members matters: folder() reads dir while producer is being initialised,
  // and producer is given the address of desk. Both therefore come first and are destroyed last.
  QTemporaryDir dir;
  Desk desk;
  ProducerData producer{nullptr, &desk, nullptr, nullptr, folder(), nullptr};
};

TEST_F(Store, LoadAppendSaveAndASecondLoadReadsNothingNew) {
  // The folder does not exist yet: the first save makes it.
  producer.append(mine("Hello"), QStringLiteral("studio"));
  producer.append(ProducerNote(ProducerNote::Kind::stopped), QStringLiteral("studio"));
  producer.save(QStringLiteral("studio"));
  // Saving goes on in the background, so the file may be read only after this wait.
  QCoro::waitFor(producer.saved());
  EXPECT_EQ(decoded(path(QStringLiteral("studio"))), producer.threads().at(QStringLiteral("studio")));

  // Stands for a restart: it shares nothing with the first producer but the folder.
  ProducerData later{nullptr, nullptr, nullptr, nullptr, folder(), nullptr};
  later.load(QStringLiteral("studio"));
  EXPECT_EQ(later.threads().at(QStringLiteral("studio")).items.size(), 2u);
  // The file now holds no items, yet the second load must leave the two already in memory.
  write(path(QStringLiteral("studio")), R"({"items":[],"claudeBegan":true})");
  later.load(QStringLiteral("studio"));
  EXPECT_EQ(later.threads().at(QStringLiteral("studio")).items.size(), 2u);

  // Appending to a key never loaded loads it first, so the save keeps what the file held.
  ProducerData third{nullptr, nullptr, nullptr, nullptr, folder(), nullptr};
  third.append(mine("More"), QStringLiteral("studio"));
  // claudeBegan can only have come from the file, while the single item is the one just appended.
  EXPECT_TRUE(third.threads().at(QStringLiteral("studio")).claudeBegan);
  ASSERT_EQ(third.threads().at(QStringLiteral("studio")).items.size(), 1u);

  // A key never loaded or appended writes nothing.
  third.save(QStringLiteral("e_abcdefghijkl"));
  QCoro::waitFor(third.saved());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("e_abcdefghijkl"))));
}

TEST_F(Store, ADamagedFileIsKeptAsideOnceAndTheNoticeSaidOnce) {
  QDir().mkpath(folder());
  // The outermost closing brace is missing, so the text is not valid JSON although the message in
  // it can still be read.
  write(path(QStringLiteral("e_abcdefghijkl")), "{\"items\":[{\"kind\":{\"mine\":{\"_0\":\"lost?\"}}}]");
  int told = 0;
  // Counts only the changes that leave a notice standing, so clearing it would not be counted.
  QObject::connect(&producer, &ProducerData::noticeChanged, [&] { told += producer.notice().isEmpty() ? 0 : 1; });
  producer.load(QStringLiteral("e_abcdefghijkl"));
  EXPECT_TRUE(producer.threads().at(QStringLiteral("e_abcdefghijkl")).items.empty());
  EXPECT_EQ(files(), QStringList{QStringLiteral("e_abcdefghijkl.json")}) << "loading changes nothing on disk";

  producer.append(mine("New start"), QStringLiteral("e_abcdefghijkl"));
  producer.save(QStringLiteral("e_abcdefghijkl"));
  // The second save must not move the fresh file aside as well: two files are left in the end, the
  // damaged one and the new one.
  producer.save(QStringLiteral("e_abcdefghijkl"));
  QCoro::waitFor(producer.saved());
  const QStringList now = files();
  ASSERT_EQ(now.size(), 2) << now.join(u',').toStdString();
  const QString aside = now.filter(QStringLiteral("damaged")).value(0);
  EXPECT_TRUE(aside.startsWith(QStringLiteral("e_abcdefghijkl (damaged "))) << aside.toStdString();
  EXPECT_EQ(contents(QDir(folder()).filePath(aside)), "{\"items\":[{\"kind\":{\"mine\":{\"_0\":\"lost?\"}}}]");
  EXPECT_EQ(decoded(path(QStringLiteral("e_abcdefghijkl"))).items.size(), 1u);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(producer.notice().contains(aside));
  producer.dismissNotice();
  EXPECT_TRUE(producer.notice().isEmpty());
}

TEST_F(Store, AnEpisodeMadeElsewhereKeepsItsThreadUnderASafeNameInTheFolder) {
  // Ids of other forms, crafted ones too: each its own file of hex digits in the folder, read
  // back after a restart; an empty key names none.
  const char* keys[] = {"../../x", "e_abc/../../y", "Studio", "e_ABCDEFGHIJKL", ".json", "e_abcdefghijk",
                        "studio.json", "e_abcdefghijkl\n", "4F0C-ELSEWHERE"};
  QStringList names;
  for (const char* key : keys) {
    const QString crafted = QString::fromUtf8(key);
    // The near misses matter as much as the climbing paths: e_abcdefghijk is one letter short of
    // e_abcdefghijkl, which the other tests find under its plain name, and a trailing newline or
    // capitals also lead to a name of hex digits.
    const auto file = producer.file(crafted);
    ASSERT_TRUE(file) << key;
    EXPECT_EQ(QFileInfo(*file).absolutePath(), QFileInfo(folder()).absoluteFilePath()) << key;
    EXPECT_TRUE(QFileInfo(*file).fileName().contains(QRegularExpression(QStringLiteral("^episode-[0-9a-f]{64}\\.json$")))) << key;
    names << QFileInfo(*file).fileName();
    producer.append(mine(key), crafted);
    producer.save(crafted);
  }
  QCoro::waitFor(producer.saved());
  names.sort();
  // Equal lists also prove that no two keys share a file, since a shared name would stand twice in
  // names and once on disk.
  EXPECT_EQ(files(), names);
  // Joined to the folder as it stands, e_abc/../../y would land beside Producer, so this listing
  // takes in hidden entries and expects Producer alone.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("Producer")});
  ProducerData later{nullptr, nullptr, nullptr, nullptr, folder(), nullptr};
  for (const char* key : keys) {
    later.load(QString::fromUtf8(key));
    EXPECT_EQ(later.threads().at(QString::fromUtf8(key)).items.size(), 1u) << key;
  }
  EXPECT_EQ(producer.file(QString()), std::nullopt);
  EXPECT_EQ(producer.file(QStringLiteral("studio")), path(QStringLiteral("studio")));
}

TEST_F(Store, ADamagedFileAlwaysGoesAsideUnderAFreeNameAndSavingGoesOn) {
  QDir().mkpath(folder());
  const QString key = QStringLiteral("e_abcdefghijkl");
  // Files kept aside in these very seconds already hold the plain names.
  const QDateTime now = QDateTime::currentDateTime();
  // The name carries the time of the save, which isn't known in advance; five names, from one
  // second before now to three after, cover it even if the clock moves on.
  for (int second = -1; second <= 3; ++second)
    write(QDir(folder()).filePath(QStringLiteral("%1 (damaged %2).json")
                                      .arg(key, now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")))),
          "kept before");
  write(path(key), "{damaged");
  producer.load(key);
  producer.append(mine("New start"), key);
  producer.save(key);
  QCoro::waitFor(producer.saved());
  EXPECT_EQ(decoded(path(key)).items.size(), 1u) << "the save was skipped";
  const QStringList kept = QDir(folder()).entryList({key + QStringLiteral(" (damaged *.json")}, QDir::Files);
  // The five files written above and the one newly put aside.
  ASSERT_EQ(kept.size(), 6) << kept.join(u',').toStdString();
  QStringList damaged;
  for (const QString& name : kept)
    if (contents(QDir(folder()).filePath(name)) == "{damaged") damaged << name;
  ASSERT_EQ(damaged.size(), 1) << kept.join(u',').toStdString();
  // With the plain name taken, a 2 is added inside the brackets, and the file that held it keeps
  // its content.
  EXPECT_TRUE(damaged.first().endsWith(QStringLiteral(" 2).json"))) << damaged.first().toStdString();
}

TEST_F(Store, QuickSavesLeaveTheNewerAndAQuitWaitsForASlowDisk) {
  // A disk on which every write takes a while.
  std::atomic<int> writes{0};
  VezuveVor::FileCalls slow = VezuveVor::FileCalls::system();
  // Only write is replaced, and it still does the real writing after the pause, so the file can be
  // decoded at the end. The counter is a local of this test while the store outlives the body, so
  // every write must be over before the test returns.
  slow.write = [&writes](int fd, const void* bytes, size_t count) {
    std::this_thread::sleep_for(150ms);
    ++writes;
    return ::write(fd, bytes, count);
  };
  producer.store().useFileCalls(slow);
  for (int i = 0; i < 5; ++i) {
    producer.append(mine("step"), QStringLiteral("studio"));
    producer.save(QStringLiteral("studio"));
  }
  EXPECT_TRUE(desk.hasEndings()) << "the quit has the saves to wait for";
  bool quit = false;
  QCoro::connect(desk.finishForQuit(), &desk, [&] { quit = true; });
  // The first write alone takes 150 ms, so a quit that were already through here would not have
  // waited for it.
  EXPECT_FALSE(quit);
  QCoro::waitFor(producer.saved());
  // The continuation that sets quit may need another turn of the event loop after the saves are
  // done, hence up to a hundred short rounds.
  for (int i = 0; i < 100 && !quit; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(quit);
  EXPECT_EQ(decoded(path(QStringLiteral("studio"))).items.size(), 5u);
  // Five saves come while the first write is still asleep at most once: that one may finish, and
  // the newest follows with all five items. Those between are never written.
  EXPECT_LE(writes.load(), 2) << "a save still waiting gives way to the newer one";
  EXPECT_FALSE(desk.hasEndings());
}

TEST_F(Store, WithoutAFolderNothingIsReadOrWritten) {
  ProducerData none{nullptr, nullptr, nullptr, nullptr, std::nullopt, nullptr};
  EXPECT_EQ(none.file(QStringLiteral("studio")), std::nullopt);
  none.append(mine("x"), QStringLiteral("studio"));
  none.save(QStringLiteral("studio"));
  QCoro::waitFor(none.saved());
  // The thread still lives in memory; only the disk is left out, and saved() completes all the
  // same.
  EXPECT_EQ(none.threads().at(QStringLiteral("studio")).items.size(), 1u);
}

}  // namespace
