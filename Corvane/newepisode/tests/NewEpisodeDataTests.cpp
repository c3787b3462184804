#include "AudioCore/FileWriter.hpp"
#include "Library.hpp"
#include "NewEpisodeData.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using Kind = NewEpisodeData::Kind;

namespace {

template <typename T>
T wait(QCoro::Task<T> task) {
  std::optional<T> out;
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
  return std::move(*out);
}

QUrl tone(const QString& folder, const QString& name, double seconds) {
  const QString path = QDir(folder).filePath(name);
  std::vector<float> samples(std::size_t(seconds * 48000));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(0.2 * std::sin(double(i) * 0.03));
  auto writer = AudioCore::FileWriter::open(path.toStdString(), AudioCore::FileWriter::Kind::Wav(), 1);
  EXPECT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
  return QUrl::fromLocalFile(path);
}

class NewEpisode : public ::testing::Test {
 protected:
  NewEpisode() : folder(QDir(dir.path()).filePath(u"Music/Corvane"_s)) {
    setup.add(u"Show"_s, StudioSetup::People::solo);
    data.setPause([this](std::chrono::milliseconds wait, std::stop_token) -> QCoro::Task<> {
      paused.push_back(wait);
      if (cancelInPause) data.cancel();
      co_return;
    });
  }
  std::size_t packages() const {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder.toStdString(), error))
      count += entry.path().extension() == ".corvane";
    return count;
  }
  std::size_t drafts() const {
    std::error_code error;
    const fs::path place = fs::path(folder.toStdString()) / ".drafts";
    return fs::exists(place) ? std::size_t(std::distance(fs::directory_iterator(place, error), {})) : 0;
  }

  QTemporaryDir dir;
  QString folder;
  StudioSetup setup{folder, nullptr};
  Library library{folder, Library::State::loaded, &setup, nullptr};
  NewEpisodeData data{&library};
  std::vector<std::chrono::milliseconds> paused;
  bool cancelInPause = false;
};

}  // namespace

TEST_F(NewEpisode, DoorsAndDrops) {
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::choose));
  data.hovering(true);
  EXPECT_TRUE(data.dropping());
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::bring));
  data.choose(int(NewEpisodeData::Mode::research));
  const auto none = data.dropped({QUrl(u"https://example.com/a.wav"_s)});
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(data.dropping());
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::research));
  const auto files = data.dropped({QUrl(u"https://example.com/a.wav"_s), QUrl::fromLocalFile(u"/tmp/x.wav"_s)});
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::bring));
  data.useIdea(u"Night trains"_s);
  EXPECT_EQ(data.topic(), u"Night trains"_s);
}

TEST_F(NewEpisode, RecordNowMakesAnEpisodeForTheShow) {
  const auto url = wait(data.recordNow());
  ASSERT_TRUE(url);
  EXPECT_TRUE(QFile::exists(QDir(url->toLocalFile()).filePath(u"episode.json"_s)));
  EXPECT_EQ(library.rows().size(), 1);
  EXPECT_EQ(setup.show()->episodes.size(), 1);
}

TEST_F(NewEpisode, OneFileBecomesAnEpisodeAtTheEdit) {
  const QUrl file = tone(dir.path(), u"talk.wav"_s, 2);
  std::vector<double> progress;
  QObject::connect(&data, &NewEpisodeData::changed, [&] {
    if (data.state().kind == Kind::importing) progress.push_back(data.state().bringing.progress);
  });
  const auto url = wait(data.bring({file}));
  ASSERT_TRUE(url) << data.failure().toStdString();
  EXPECT_EQ(data.state().kind, Kind::ready);
  ASSERT_EQ(paused.size(), 1u);
  EXPECT_EQ(paused[0], std::chrono::milliseconds(500));
  EXPECT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  const VezuveVor::EpisodePackage package{url->toLocalFile().toStdString()};
  const auto episode = package.read();
  ASSERT_TRUE(episode);
  ASSERT_EQ(episode->sources.size(), 1u);
  ASSERT_EQ(episode->takes.size(), 1u);
  EXPECT_EQ(episode->takes[0].to, episode->sources[0].frames);
  EXPECT_EQ(library.rows().size(), 1);
  EXPECT_EQ(drafts(), 0u);
}

TEST_F(NewEpisode, CancelledOrFailedImportsLeaveNothing) {
  cancelInPause = true;
  const QUrl file = tone(dir.path(), u"talk.wav"_s, 1);
  EXPECT_FALSE(wait(data.bring({file})));
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_TRUE(data.failure().isEmpty());
  EXPECT_EQ(packages(), 0u);
  EXPECT_EQ(drafts(), 0u);

  cancelInPause = false;
  QFile text(QDir(dir.path()).filePath(u"notes.wav"_s));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not audio at all");
  text.close();
  EXPECT_FALSE(wait(data.bring({file, QUrl::fromLocalFile(text.fileName())})));
  EXPECT_EQ(data.state().kind, Kind::failed);
  EXPECT_FALSE(data.failure().isEmpty());
  EXPECT_TRUE(data.problem().isEmpty());  // shown by the bring door, not the research one
  EXPECT_EQ(packages(), 0u);
  EXPECT_EQ(drafts(), 0u);
  data.choose(int(NewEpisodeData::Mode::research));
  EXPECT_EQ(data.state().kind, Kind::ready);
}
