// The thread store on a temporary folder: load, append and save; a damaged file kept aside with
// the notice said once; keys that name no file; quick saves in order; a quit waiting for a slow
// disk; a second load that reads nothing new.
#include "Desk.hpp"
#include "ProducerData.hpp"
#include "ThreadStore.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace Corvane;
using namespace std::chrono_literals;

namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

ProducerThread decoded(const QString& path) {
  const QByteArray bytes = contents(path);
  return ProducerThread::decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))).value();
}

ProducerItem::Kind mine(const char* text) { return ProducerItem::Mine{text}; }

class Store : public ::testing::Test {
 protected:
  QString folder() const { return dir.filePath(QStringLiteral("Producer")); }
  QString path(const QString& key) const { return QDir(folder()).filePath(key + QStringLiteral(".json")); }
  QStringList files() const { return QDir(folder()).entryList(QDir::Files); }

  QTemporaryDir dir;
  Desk desk;
  ProducerData producer{nullptr, &desk, nullptr, nullptr, folder(), nullptr};
};

TEST_F(Store, LoadAppendSaveAndASecondLoadReadsNothingNew) {
  // The folder does not exist yet: the first save makes it.
  producer.append(mine("Hello"), QStringLiteral("studio"));
  producer.append(ProducerNote(ProducerNote::Kind::stopped), QStringLiteral("studio"));
  producer.save(QStringLiteral("studio"));
  QCoro::waitFor(producer.saved());
  EXPECT_EQ(decoded(path(QStringLiteral("studio"))), producer.threads().at(QStringLiteral("studio")));

  ProducerData later{nullptr, nullptr, nullptr, nullptr, folder(), nullptr};
  later.load(QStringLiteral("studio"));
  EXPECT_EQ(later.threads().at(QStringLiteral("studio")).items.size(), 2u);
  write(path(QStringLiteral("studio")), R"({"items":[],"claudeBegan":true})");
  later.load(QStringLiteral("studio"));
  EXPECT_EQ(later.threads().at(QStringLiteral("studio")).items.size(), 2u);

  // Appending to a key never loaded loads it first, so the save keeps what the file held.
  ProducerData third{nullptr, nullptr, nullptr, nullptr, folder(), nullptr};
  third.append(mine("More"), QStringLiteral("studio"));
  EXPECT_TRUE(third.threads().at(QStringLiteral("studio")).claudeBegan);
  ASSERT_EQ(third.threads().at(QStringLiteral("studio")).items.size(), 1u);

  // A key never loaded or appended writes nothing.
  third.save(QStringLiteral("e_abcdefghijkl"));
  QCoro::waitFor(third.saved());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("e_abcdefghijkl"))));
}

TEST_F(Store, ADamagedFileIsKeptAsideOnceAndTheNoticeSaidOnce) {
  QDir().mkpath(folder());
  write(path(QStringLiteral("e_abcdefghijkl")), "{\"items\":[{\"kind\":{\"mine\":{\"_0\":\"lost?\"}}}]");
  int told = 0;
  QObject::connect(&producer, &ProducerData::noticeChanged, [&] { told += producer.notice().isEmpty() ? 0 : 1; });
  producer.load(QStringLiteral("e_abcdefghijkl"));
  EXPECT_TRUE(producer.threads().at(QStringLiteral("e_abcdefghijkl")).items.empty());
  EXPECT_EQ(files(), QStringList{QStringLiteral("e_abcdefghijkl.json")}) << "loading changes nothing on disk";

  producer.append(mine("New start"), QStringLiteral("e_abcdefghijkl"));
  producer.save(QStringLiteral("e_abcdefghijkl"));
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

TEST_F(Store, KeysThatNameNoFileWriteNothingAnywhere) {
  for (const char* key : {"../../x", "e_abc/../../y", "Studio", "e_ABCDEFGHIJKL", "", ".json", "e_abcdefghijk",
                          "studio.json", "e_abcdefghijkl\n"}) {
    const QString crafted = QString::fromUtf8(key);
    EXPECT_EQ(producer.file(crafted), std::nullopt) << key;
    producer.append(mine("x"), crafted);
    producer.save(crafted);
  }
  QCoro::waitFor(producer.saved());
  EXPECT_FALSE(QDir(folder()).exists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
  EXPECT_EQ(producer.file(QStringLiteral("studio")), path(QStringLiteral("studio")));
}

TEST_F(Store, QuickSavesLeaveTheNewerAndAQuitWaitsForASlowDisk) {
  // A disk on which every write takes a while.
  std::atomic<int> writes{0};
  VezuveVor::FileCalls slow = VezuveVor::FileCalls::system();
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
  EXPECT_FALSE(quit);
  QCoro::waitFor(producer.saved());
  for (int i = 0; i < 100 && !quit; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(quit);
  EXPECT_EQ(decoded(path(QStringLiteral("studio"))).items.size(), 5u);
  EXPECT_LE(writes.load(), 2) << "a save still waiting gives way to the newer one";
  EXPECT_FALSE(desk.hasEndings());
}

TEST_F(Store, WithoutAFolderNothingIsReadOrWritten) {
  ProducerData none{nullptr, nullptr, nullptr, nullptr, std::nullopt, nullptr};
  EXPECT_EQ(none.file(QStringLiteral("studio")), std::nullopt);
  none.append(mine("x"), QStringLiteral("studio"));
  none.save(QStringLiteral("studio"));
  QCoro::waitFor(none.saved());
  EXPECT_EQ(none.threads().at(QStringLiteral("studio")).items.size(), 1u);
}

}  // namespace
