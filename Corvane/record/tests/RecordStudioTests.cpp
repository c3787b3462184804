// Takes through the studio recorder on the engine's fake capture: a quit in the middle of a
// take ends only once the episode on the disk holds it and its note is gone, a studio killed in
// the middle of a take gets it back at the next opening through recovery, and a take's words
// heard while it records are the episode's transcript soon after the stop, never heard a second
// time by a transcription started before they came.
#include "RecordTesting.hpp"
#include "StudioRecorder.hpp"
#include "StudioTestSupport.hpp"
#include "TranscriptionJob.hpp"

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

// The studio recorder whose stopped take's words are handed on only once the test lets them go:
// the moment between a stop and its words, held open.
class HeldWords final : public TakeRecorder {
 public:
  HeldWords(std::unique_ptr<TakeRecorder> recorder, std::shared_ptr<bool> let)
      : recorder_(std::move(recorder)), let_(std::move(let)) {}
  void open() override { recorder_->open(); }
  AudioCore::CaptureState state() const override { return recorder_->state(); }
  QCoro::Task<Started> start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                             std::optional<VezuveVor::EntityID> part) override {
    return recorder_->start(std::move(tracks), at, part);
  }
  QCoro::Task<Ended> stop() override { return recorder_->stop(); }
  void hearIn(std::optional<std::string> language) override { recorder_->hearIn(std::move(language)); }
  QCoro::Task<Heard> heard() override {
    auto heard = recorder_->heard();
    const auto let = let_;
    while (!*let) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    co_return co_await std::move(heard);
  }

 private:
  std::unique_ptr<TakeRecorder> recorder_;
  std::shared_ptr<bool> let_;
};

// The fake input speaking `said` into one microphone through the studio recorder, whose takes the
// built-in recogniser hears (no Whisper model in the test's store, the built-in chosen).
RecordInput speaking(std::shared_ptr<Machine> machine, std::shared_ptr<std::vector<float>> said,
                     std::filesystem::path models, std::shared_ptr<bool> let = nullptr) {
  auto input = fakeInput(std::move(machine));
  input.make = [said, models, let](const VezuveVor::EpisodePackage& into, const std::vector<RecordSource>&)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    auto recorder = StudioAudio::Recorder::fake(into, 480, 1);
    recorder.feedFake([said](std::span<float> out, std::uint32_t, std::int64_t at) {
      for (std::size_t j = 0; j < out.size(); ++j)
        out[j] = std::size_t(at) + j < said->size() ? (*said)[std::size_t(at) + j] : 0.0f;
    });
    auto studio = std::make_unique<StudioRecorder>(std::move(recorder), StudioAudio::Models::Store(models), true);
    if (!let) return studio;
    return std::make_unique<HeldWords>(std::move(studio), let);
  };
  return input;
}

}  // namespace

// A take of festival's voice through the studio recorder, in an episode in English, stopped once
// all of it is recorded: its source, or none where the voice is missing (the test is skipped) or
// the take failed.
struct Spoken : FakeCapture {
  std::unique_ptr<RecordData> record;

  std::optional<VezuveVor::EntityID> take(std::shared_ptr<bool> let = nullptr) {
    const auto wav = dir.path / "said.wav";
    if (!StudioTest::speakHeard("welcome back to the show today we talk about making radio at home", wav, 0.5)) {
      [] { GTEST_SKIP() << "festival's voice or sox is missing"; }();
      return std::nullopt;
    }
    const auto said = std::make_shared<std::vector<float>>(decoded(wav));
    EXPECT_FALSE(said->empty());
    withMicrophone();
    open(withPlan({part("p_a")}));
    EXPECT_TRUE(episode->apply(VezuveVor::Edit::setLanguage("en"), Change::language));
    record = std::make_unique<RecordData>(episode, &desk, speaking(machine, said, dir.path / "models", let),
                                          State::ready());
    finished(record->start());
    EXPECT_EQ(record->state(), State::recording()) << record->messageText().toStdString();
    const auto length = std::int64_t(said->size());
    if (!EpisodeTesting::until([&] { return record->elapsed() > length; }, std::chrono::seconds(60))) return std::nullopt;
    finished(record->stop());
    if (episode->episode().takes.size() != 1) return std::nullopt;
    return episode->episode().takes.front().source;
  }
  std::string words(const VezuveVor::EntityID& source) const {
    std::string text;
    for (const auto& word : episode->transcripts().at(source).words) text += word.text + " ";
    return text;
  }
};

TEST_F(Spoken, ATakesWordsAreTheEpisodesTranscriptSoonAfterItsStop) {
  const auto source = take();
  if (IsSkipped()) return;
  ASSERT_TRUE(source);
  ASSERT_TRUE(EpisodeTesting::until([&] { return episode->transcripts().contains(*source); }, std::chrono::seconds(120)))
      << "no transcript came after the stop";
  const std::string text = words(*source);
  EXPECT_NE(text.find("radio"), std::string::npos) << text;
  EXPECT_NE(text.find("show"), std::string::npos) << text;
  EXPECT_TRUE(package.readTranscripts({*source}).contains(*source)) << "stored in the package";
  EXPECT_FALSE(std::filesystem::exists(*package.heardWords(*source))) << "nothing left beside the take";
}

// A transcription begun between a stop and the take's own words (by the person, or by a recording
// brought in meanwhile) leaves the take to them: its source is heard once, by the take's hearing.
TEST_F(Spoken, ATranscriptionBegunBeforeATakesWordsCameLeavesTheTakeToThem) {
  const auto let = std::make_shared<bool>(false);
  const auto source = take(let);
  if (IsSkipped()) return;
  ASSERT_TRUE(source);
  EXPECT_TRUE(episode->hearing().contains(*source)) << "the take is heard on its own";

  // A job on this computer whose recogniser says which files it was given.
  auto heardByJob = std::make_shared<std::vector<std::filesystem::path>>();
  TranscriptionJob::Seams seams;
  seams.hosted = [] { return false; };
  seams.settings = [settings = dir.path / "settings.ini"] {
    return std::make_unique<QSettings>(QString::fromStdString(settings.string()), QSettings::IniFormat);
  };
  seams.canHear = [](const std::string&) { return true; };
  seams.hear = [heardByJob](const TranscriptionJob::Seams::Listen& listen) {
    heardByJob->push_back(listen.file);
    return std::optional(StudioAudio::Dictation::HeardWords{{{"heard", 0, 4800}}, std::nullopt});
  };
  seams.now = [] { return std::chrono::steady_clock::now(); };
  const auto job = std::make_shared<TranscriptionJob>(episode, seams);
  ASSERT_TRUE(EpisodeTesting::until([&] { return episode->transcriptsRead(); }));
  job->transcribeHere();  // the person
  job->hearBroughtIn();   // a recording brought in meanwhile
  ASSERT_TRUE(EpisodeTesting::until([&] { return job->state() != TranscriptionJob::State::working; }));
  EXPECT_TRUE(heardByJob->empty()) << "the job heard " << heardByJob->front() << " again";

  *let = true;
  ASSERT_TRUE(EpisodeTesting::until([&] { return episode->hearing().empty(); }, std::chrono::seconds(120)))
      << "the take's words never came";
  ASSERT_TRUE(episode->transcripts().contains(*source));
  EXPECT_NE(words(*source).find("radio"), std::string::npos) << "the take's own words: " << words(*source);
  EXPECT_TRUE(job->waiting().empty());
  EXPECT_TRUE(heardByJob->empty());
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
