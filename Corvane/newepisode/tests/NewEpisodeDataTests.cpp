#include "AudioCore/FileWriter.hpp"
#include "Library.hpp"
#include "NewEpisodeData.hpp"
#include "NewEpisodeTexts.hpp"
#include "OpenEpisode.hpp"
#include "PlanTexts.hpp"
#include "ProducerData.hpp"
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
      stepsInPause.push_back(data.state().bringing.step);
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
  ProducerData producer{nullptr};
  NewEpisodeData data{&library, &producer};
  std::vector<std::chrono::milliseconds> paused;
  std::vector<Bringing::Step> stepsInPause;  // what the card showed while the pause ran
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
  EXPECT_EQ(data.ask().topic, u"Night trains"_s);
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
  // Cancelled in the pause that keeps the finished card on screen.
  EXPECT_EQ(stepsInPause, std::vector<Bringing::Step>{Bringing::Step::done});
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_TRUE(data.failure().isEmpty());
  EXPECT_EQ(packages(), 0u);
  EXPECT_EQ(drafts(), 0u);
  EXPECT_TRUE(library.rows().isEmpty());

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

namespace {

// The research door over a Producer whose turns are scripted: each turn runs `agent` on the
// episode it was handed.
class Research : public NewEpisode {
 protected:
  Research() {
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    producer.setBrain([this] { return brain; });
    producer.setTurn(
        [this](ProducerJob job, QString prompt, std::shared_ptr<OpenEpisode> episode) -> QCoro::Task<bool> {
          jobs.push_back(job);
          prompts.push_back(prompt);
          if (agent) agent(*episode);
          co_return true;
        });
  }
  ~Research() override { OpenEpisode::useEngines({}); }

  static void findings(OpenEpisode& episode) {
    auto research = episode.episode().research.value();
    research.angle = "Dreams sort memories";
    research.sources.push_back({.number = 1,
                                .title = "Sleep study",
                                .outlet = "Lab",
                                .year = std::nullopt,
                                .quote = "q",
                                .kind = VezuveVor::Finding::Kind::paper,
                                .url = "https://example.com",
                                .note = {}});
    ASSERT_TRUE(episode.apply(VezuveVor::Edit::setResearch(research), Change::research));
  }
  std::optional<QUrl> start(const QString& topic) {
    data.setTopic(topic);
    return wait(data.research());
  }
  QStringList notesKept(const QUrl& package) const {
    return QDir(QDir(package.toLocalFile()).filePath(u"notes"_s)).entryList(QDir::Files);
  }

  Brain brain = Brain::claudeCode;
  std::function<void(OpenEpisode&)> agent = &Research::findings;
  std::vector<QString> prompts;
  std::vector<ProducerJob> jobs;
};

}  // namespace

TEST_F(Research, StartsOnlyWhenEverythingAllowsIt) {
  NewEpisodeData alone{&library};
  EXPECT_TRUE(alone.searches());
  alone.setTopic(u"Dreams"_s);
  EXPECT_FALSE(wait(alone.research()));  // no Producer

  EXPECT_FALSE(start(u"  \n "_s));
  brain = Brain::builtIn;
  EXPECT_FALSE(data.searches());
  EXPECT_FALSE(start(u"Dreams"_s));
  brain = Brain::claudeCode;
  // A turn of any kind already running.
  std::optional<QUrl> during{QUrl()};
  agent = [&](OpenEpisode&) { during = wait(data.research()); };
  (void)wait(producer.run(
      ProducerJob::script, u"x"_s, std::nullopt,
      std::make_shared<OpenEpisode>(VezuveVor::EpisodePackage{dir.path().toStdString()},
                                    VezuveVor::Episode::makeNew("", 0, 1), OpenEpisode::Transcripts{}, nullptr)));
  EXPECT_FALSE(during);
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_EQ(packages(), 0u);
}

TEST_F(Research, ResearchedEpisodeIsTitledByTheTopicAndTakesTheIdea) {
  setup.offer({u"Why we dream"_s, u"Night trains"_s});
  data.useIdea(u"Why we dream"_s);
  data.setTopic(u"  Why we dream\n"_s);
  const auto url = wait(data.research());
  ASSERT_TRUE(url) << data.failure().toStdString();
  EXPECT_FALSE(data.isResearching());
  EXPECT_EQ(jobs, std::vector<ProducerJob>{ProducerJob::research});
  EXPECT_TRUE(wait(OpenEpisode::written(*url)));
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode);
  EXPECT_EQ(episode->title, "Why we dream");
  ASSERT_TRUE(episode->research);
  EXPECT_EQ(episode->research->topic, "Why we dream");
  EXPECT_EQ(episode->research->sources.size(), 1u);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_TRUE(prompts[0].startsWith(QString::fromUtf8("Research this for the episode: \u201CWhy we dream\u201D.")));
  EXPECT_EQ(producer.asked(), u"Research: Why we dream"_s);
  EXPECT_EQ(setup.show()->ideas, QStringList{u"Night trains"_s});
  ASSERT_EQ(library.rows().size(), 1);
  EXPECT_EQ(library.rows()[0].title, u"Why we dream"_s);
}

TEST_F(Research, AnIdeaEditedAfterTakingItStaysOnTheList) {
  setup.offer({u"Why we dream"_s});
  data.useIdea(u"Why we dream"_s);
  ASSERT_TRUE(start(u"Why we dream, really"_s));
  EXPECT_EQ(setup.show()->ideas, QStringList{u"Why we dream"_s});
}

TEST_F(Research, AStoppedAgentKeepsTheEpisodeForTheNextTry) {
  const QUrl note = tone(dir.path(), u"Mine.WAV"_s, 0.1);
  data.choose(int(NewEpisodeData::Mode::research));
  data.togglePlace(int(ResearchAsk::Place::notes));
  data.addFiles({note});
  agent = nullptr;
  EXPECT_FALSE(start(u"Dreams"_s));
  EXPECT_EQ(data.problem(), QString::fromUtf8(NewEpisodeTexts::agentStopped));
  EXPECT_TRUE(data.ask().files.isEmpty());
  ASSERT_EQ(library.rows().size(), 1);
  const QUrl first = library.rows()[0].url;
  EXPECT_EQ(notesKept(first).size(), 1);

  agent = &Research::findings;
  const auto url = start(u"Dreams and memory"_s);
  ASSERT_TRUE(url);
  EXPECT_EQ(QDir(url->toLocalFile()).canonicalPath(), QDir(first.toLocalFile()).canonicalPath());
  EXPECT_EQ(packages(), 1u);
  EXPECT_EQ(notesKept(*url).size(), 1);  // not copied again
  EXPECT_TRUE(wait(OpenEpisode::written(*url)));
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode && episode->research);
  EXPECT_EQ(episode->title, "Dreams and memory");
  ASSERT_EQ(episode->research->brief.notes.size(), 1u);
  EXPECT_EQ(episode->research->brief.notes[0].name, "Mine.WAV");
  EXPECT_TRUE(data.problem().isEmpty());
}

TEST_F(Research, ANoteGoneBeforeTheStartKeepsTheChosenFiles) {
  const QUrl gone = QUrl::fromLocalFile(QDir(dir.path()).filePath(u"gone.pdf"_s));
  data.choose(int(NewEpisodeData::Mode::research));
  data.addFiles({gone});
  EXPECT_FALSE(start(u"Dreams"_s));
  EXPECT_EQ(data.problem(), QString::fromUtf8(PlanTexts::notesNotCopied));
  EXPECT_EQ(data.ask().files, QList<QUrl>{gone});
  EXPECT_TRUE(prompts.empty());
}
