// The publish stage's model as the episode screen makes it: its release folder by show and
// episode, and whether the files in it are current with the episode document; the file-safe
// names those folders take.
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "PublishData.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

class Publishing : public ::testing::Test {
 protected:
  Publishing() {
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    QDir().mkpath(library);
    const auto episode = VezuveVor::Episode::makeNew("Why we: start/stop...", 0, 1);
    const std::filesystem::path url = std::filesystem::path(library.toStdString()) / "e.corvane";
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(url, episode));
    open = CorvaneTesting::finished(OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {}))
               .episode;
  }

  QString document() const { return QDir(open->packagePath()).filePath(u"episode.json"_s); }

  // Writes a file into the folder, modified at the given offset from the document's time.
  void put(const QString& folder, const QString& name, int seconds) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QFileInfo(document()).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
  }

  QTemporaryDir dir;
  QString library = QDir(dir.path()).filePath(u"Music/Corvane"_s);
  QString exports = QDir(library).filePath(u"Exports"_s);
  StudioSetup setup{library, nullptr};
  std::shared_ptr<OpenEpisode> open;
};

}  // namespace

TEST_F(Publishing, TheReleaseFolderIsNamedByShowAndEpisode) {
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).folder(),
            QDir(exports).filePath(u"Corvane/Why we start stop"_s));
  setup.add(u"Night/Shift"_s, StudioSetup::People::solo);
  EXPECT_EQ(PublishData(open, &setup, 12, exports, {}).folder(), QDir(exports).filePath(u"Night Shift/Episode 12"_s));
  setup.add(u"..."_s, StudioSetup::People::solo);
  ASSERT_TRUE(open->apply(VezuveVor::Edit::rename(":/."), Change::rename));
  // Names with nothing file-safe in them never make the folder the show's or the exports'.
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).folder().count(u'/'),
            QDir(exports).filePath(u"a/b"_s).count(u'/'));
}

TEST_F(Publishing, StartsMadeOnlyWhenEveryFileIsNewerThanTheDocument) {
  const QString folder = PublishData(open, &setup, std::nullopt, exports, {}).folder();
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state().kind, PublishData::Kind::ready) << "no folder";
  QDir().mkpath(folder);
  EXPECT_FALSE(PublishData::isCurrent(folder, document())) << "an empty folder";
  put(folder, u"Episode.mp3"_s, 0);
  put(folder, u".hidden"_s, -3600);
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state(),
            (PublishData::State{PublishData::Kind::made, folder}));
  put(folder, u"Old.wav"_s, -10);
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state().kind, PublishData::Kind::ready);
  EXPECT_FALSE(PublishData::isCurrent(folder, QDir(folder).filePath(u"no-document.json"_s)));
  // A state given is kept as given.
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}, PublishData::State{}).state().kind,
            PublishData::Kind::ready);
}
