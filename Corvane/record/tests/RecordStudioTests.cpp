// Takes through the studio recorder on the engine's fake capture: a quit in the middle of a
// take ends only once the episode on the disk holds it and its note is gone, a studio killed in
// the middle of a take gets it back at the next opening through recovery, and a take's words
// heard while it records are the episode's transcript soon after the stop.
#include "RecordTesting.hpp"
#include "StudioRecorder.hpp"
#include "StudioTestSupport.hpp"

#include <QProcess>
#include <filesystem>
#include <signal.h>

using namespace Corvane;
using namespace RecordTesting;
using CorvaneTesting::finished;
using State = RecordData::State;

namespace {

std::vector<std::string> notes(const VezuveVor::EpisodePackage& package) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(package.url)) {
    const auto name = entry.path().filename().string();
    if (name.starts_with("recording-") && name.ends_with(".json")) found.push_back(name);
  }
  return found;
}

struct FakeCapture : Studio {
  RecordInput fakeCapture() {
    auto input = fakeInput(machine);
    input.make = [](const VezuveVor::EpisodePackage& into, const std::vector<RecordSource>& sources)
        -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
      return std::make_unique<StudioRecorder>(StudioAudio::Recorder::fake(into, 480, std::int64_t(sources.size())));
    };
    return input;
  }
};

}  // namespace

TEST_F(FakeCapture, ATakesWordsAreTheEpisodesTranscriptSoonAfterItsStop) {
  const auto wav = dir.path / "said.wav";
  if (!StudioTest::speakHeard("welcome back to the show today we talk about making radio at home", wav, 0.5))
    GTEST_SKIP() << "festival's voice or sox is missing";
  const auto said = std::make_shared<std::vector<float>>(decoded(wav));
  ASSERT_FALSE(said->empty());
  withMicrophone();
  open(withPlan({part("p_a")}));
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setLanguage("en"), Change::language));
  auto input = fakeInput(machine);
  // No Whisper model in this store: the built-in recogniser hears the take.
  input.make = [said, models = dir.path / "models"](const VezuveVor::EpisodePackage& into, const std::vector<RecordSource>&)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    auto recorder = StudioAudio::Recorder::fake(into, 480, 1);
    recorder.feedFake([said](std::span<float> out, std::uint32_t, std::int64_t at) {
      for (std::size_t j = 0; j < out.size(); ++j)
        out[j] = std::size_t(at) + j < said->size() ? (*said)[std::size_t(at) + j] : 0.0f;
    });
    return std::make_unique<StudioRecorder>(std::move(recorder), StudioAudio::Models::Store(models));
  };
  auto record = std::make_unique<RecordData>(episode, &desk, std::move(input), State::ready());
  finished(record->start());
  ASSERT_EQ(record->state(), State::recording()) << record->messageText().toStdString();
  const auto length = std::int64_t(said->size());
  ASSERT_TRUE(EpisodeTesting::until([&] { return record->elapsed() > length; }, std::chrono::seconds(60)));
  finished(record->stop());
  ASSERT_EQ(episode->episode().takes.size(), 1);
  const auto source = episode->episode().takes.front().source;
  ASSERT_TRUE(EpisodeTesting::until([&] { return episode->transcripts().contains(source); }, std::chrono::seconds(120)))
      << "no transcript came after the stop";
  std::string text;
  for (const auto& word : episode->transcripts().at(source).words) text += word.text + " ";
  EXPECT_NE(text.find("radio"), std::string::npos) << text;
  EXPECT_NE(text.find("show"), std::string::npos) << text;
  EXPECT_TRUE(package.readTranscripts({source}).contains(source)) << "stored in the package";
  EXPECT_FALSE(std::filesystem::exists(*package.heardWords(source))) << "nothing left beside the take";
}

TEST_F(FakeCapture, AQuitDuringATakeEndsOnceTheTakeIsOnTheDisk) {
  withMicrophone();
  open(withPlan({part("p_a")}));
  auto record = std::make_unique<RecordData>(episode, &desk, fakeCapture(), State::ready());
  finished(record->start());
  ASSERT_EQ(record->state(), State::recording()) << record->messageText().toStdString();
  ASSERT_EQ(notes(package).size(), 1) << "the note is written before the first frame";
  ASSERT_TRUE(EpisodeTesting::until([&] { return record->elapsed() > 4800; }));
  finished(desk.finishForQuit());
  const auto onDisk = package.read();
  ASSERT_TRUE(onDisk);
  ASSERT_EQ(onDisk->takes.size(), 1);
  EXPECT_GT(onDisk->takes.front().to, 4800);
  EXPECT_EQ(onDisk->takes.front().part, VezuveVor::EntityID{"p_a"});
  EXPECT_TRUE(std::filesystem::exists(package.url / onDisk->sources.front().file));
  EXPECT_TRUE(notes(package).empty()) << "no note once the episode holds the take";
  EXPECT_EQ(record->state(), State::ready());
}

TEST_F(FakeCapture, AKilledTakeComesBackAtTheNextOpening) {
  ASSERT_TRUE(VezuveVor::EpisodePackage::create(package.url, withPlan({part("p_a")})).has_value());
  QProcess studio;
  studio.start(QStringLiteral(CORVANE_RECORD_TAKE), {QString::fromStdString(package.url.string())});
  ASSERT_TRUE(studio.waitForStarted());
  std::int64_t written = 0;
  while (written < 96000 && studio.waitForReadyRead(5000))
    while (studio.canReadLine()) {
      const QByteArray line = studio.readLine().trimmed();
      ASSERT_TRUE(line.startsWith("frames ")) << line.toStdString();
      written = line.mid(7).toLongLong();
    }
  ASSERT_GE(written, 96000) << "two seconds recorded";
  ::kill(pid_t(studio.processId()), SIGKILL);
  studio.waitForFinished();
  ASSERT_EQ(notes(package).size(), 1);

  const auto url = QUrl::fromLocalFile(QString::fromStdString(package.url.string()));
  auto reopened = finished(OpenEpisode::open(url, {}));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened.episode->notice(), EpisodeNotice::recordingRecovered);
  const auto& takes = reopened.episode->episode().takes;
  ASSERT_EQ(takes.size(), 1);
  EXPECT_GE(takes.front().to - takes.front().from, written - 48000) << "all but at most the last second";
  EXPECT_EQ(takes.front().part, VezuveVor::EntityID{"p_a"});
  ASSERT_TRUE(reopened.episode->apply(VezuveVor::Edit::rename("After"), Change::rename));
  EXPECT_TRUE(finished(OpenEpisode::written(url)));
  EXPECT_TRUE(notes(package).empty()) << "the next save lets the note go";
}
