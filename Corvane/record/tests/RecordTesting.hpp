#pragma once
// A record model over an episode package in a temporary folder, opened with players on the
// engine's fake output, with settings in that folder and the machine replaced by fakes.
#include "FakeRecorder.hpp"
#include "RecordData.hpp"

#include "EpisodeTesting.hpp"
#include "Finished.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "StudioTestSupport.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "AudioCore/Decoder.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "StudioSettings.hpp"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace RecordTesting {

using HeardWordsLine = Corvane::HeardWords;

// Hands out its lists one a turn of the event loop, then ends.
// The take's dictation: the lists given, then nothing more until the take's stop, as the
// studio's own hears on until it is stopped. `open` counts the dictations not yet ended.
class Words final : public Corvane::RecordStream<Corvane::HeardWords> {
 public:
  Words(std::vector<Corvane::HeardWords> lists, std::stop_token stop, std::shared_ptr<int> open)
      : lists_(std::move(lists)), stop_(std::move(stop)), open_(std::move(open)) {
    ++*open_;
  }
  ~Words() override { --*open_; }
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;

  QCoro::Task<std::optional<Corvane::HeardWords>> next() override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    while (at_ >= lists_.size()) {
      if (stop_.stop_requested()) co_return std::nullopt;
      co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return lists_[at_++];
  }

 private:
  std::vector<Corvane::HeardWords> lists_;
  std::size_t at_ = 0;
  std::stop_token stop_;
  std::shared_ptr<int> open_;
};

using VezuveVor::EntityID;
using VezuveVor::Episode;

// What the fake machine holds; the model's input reads and writes it.
struct Machine {
  std::vector<Corvane::RecordSource> remembered;
  std::vector<AudioCore::AudioDevice> devices;
  std::vector<Corvane::SourceChoices::Choice> apps;
  bool allowed = true;
  std::chrono::milliseconds allowedTakes{0};
  int remembers = 0;
  std::shared_ptr<Rig> rig = std::make_shared<Rig>();
  std::optional<std::string> speech;  // the ready dictation language
  bool multilingual = false;          // a model here hears every language, else English alone
  int speechAsked = 0;
  std::vector<HeardWordsLine> heard;  // what the take's dictation hears, one list at a time
  std::shared_ptr<int> hearings = std::make_shared<int>(0);  // the take's dictations not yet ended
};

// The samples of a mono file, decoded whole; none for a file of more channels or none read.
inline std::vector<float> decoded(const std::filesystem::path& file) {
  std::vector<float> samples, block(8192);
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder || decoder->channels != 1) return {};
  while (true) {
    const auto n = decoder->read(block.data(), 8192);
    if (!n || *n == 0) break;
    samples.insert(samples.end(), block.begin(), block.begin() + *n);
  }
  return samples;
}

inline Corvane::RecordInput fakeInput(std::shared_ptr<Machine> machine) {
  Corvane::RecordInput input;
  input.allowed = [machine](std::vector<Corvane::RecordSource>) -> QCoro::Task<bool> {
    auto held = machine;  // in the frame: the wait may outlast the call
    if (held->allowedTakes.count() > 0) co_await QCoro::sleepFor(held->allowedTakes);
    co_return held->allowed;
  };
  input.make = [machine](const VezuveVor::EpisodePackage&, const std::vector<Corvane::RecordSource>&)
      -> std::expected<std::unique_ptr<Corvane::TakeRecorder>, AudioCore::AudioError> {
    if (machine->rig->failMake) return std::unexpected(*machine->rig->failMake);
    ++machine->rig->made;
    return std::make_unique<FakeRecorder>(machine->rig);
  };
  input.sources = [machine] { return machine->remembered; };
  input.remember = [machine](const std::vector<Corvane::RecordSource>& sources) {
    machine->remembered = sources;
    ++machine->remembers;
  };
  input.devices = [machine] { return machine->devices; };
  input.apps = [machine] { return machine->apps; };
  input.hears = [machine](const std::string& code) { return machine->multilingual || code == "en"; };
  input.speech = [machine](std::string) -> QCoro::Task<std::optional<std::string>> {
    ++machine->speechAsked;
    co_return machine->speech;
  };
  input.hear = [machine](std::filesystem::path, std::string, std::stop_token stop)
      -> std::unique_ptr<Corvane::RecordStream<Corvane::HeardWords>> {
    return std::make_unique<Words>(machine->heard, std::move(stop), machine->hearings);
  };
  input.changes = [](std::stop_token) -> std::unique_ptr<Corvane::RecordStream<bool>> { return nullptr; };
  return input;
}

// Settings of the test's own: an INI file in a temporary folder, and the studio's settings cleared.
struct OwnSettings {
  StudioTest::TempDir dir;
  OwnSettings() {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path.string()));
    Corvane::StudioSettings().clear();
  }
};

struct Studio : testing::Test {
  OwnSettings settings;
  StudioTest::TempDir dir;
  VezuveVor::EpisodePackage package{dir.path / "e.corvane"};
  std::shared_ptr<Machine> machine = std::make_shared<Machine>();
  std::shared_ptr<Corvane::OpenEpisode> episode;

  Studio() { Corvane::OpenEpisode::useEngines(EpisodeTesting::fakeOutput()); }
  ~Studio() override { CorvaneTesting::finished(Corvane::OpenEpisode::allWritten()); }

  // Opens a package of this episode.
  void open(const Episode& document) {
    ASSERT_TRUE(VezuveVor::EpisodePackage::create(package.url, document).has_value());
    const auto url = QUrl::fromLocalFile(QString::fromStdString(package.url.string()));
    auto opened = CorvaneTesting::finished(Corvane::OpenEpisode::open(url, {}));
    ASSERT_TRUE(opened);
    episode = opened.episode;
  }
  std::unique_ptr<Corvane::RecordData> model(
      Corvane::RecordData::State state = Corvane::RecordData::State::ready()) {
    return std::make_unique<Corvane::RecordData>(episode, &desk, fakeInput(machine), state);
  }
  // One microphone, remembered and present.
  void withMicrophone(const std::string& name = "Desk mic") {
    AudioCore::AudioDevice mic;
    mic.uid = "mic";
    mic.name = name;
    mic.inputChannels = 1;
    mic.isBuiltIn = true;
    mic.isDefaultInput = true;
    machine->devices = {mic};
    machine->remembered = {{QUuid::createUuid(), std::nullopt, Corvane::RecordSource::Device{"mic", 0, false}, name}};
  }
  Corvane::Desk desk;
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A fixture of its own for one case of a table.
template <class Fixture>
struct Fresh : Fixture {
  void TestBody() override {}
};

// A rundown part with written points (none when empty) and a script.
inline VezuveVor::Part part(std::string id, std::vector<std::string> points = {}, std::string script = {}) {
  VezuveVor::Part made{EntityID{std::move(id)}, "", "", {}, std::move(script)};
  int n = 0;
  for (auto& text : points) made.points.push_back({EntityID{made.id.value + "_o" + std::to_string(n++)}, text, "", false});
  return made;
}

// A new episode with this rundown and takes of these lengths in these parts.
inline Episode withPlan(std::vector<VezuveVor::Part> parts,
                        std::vector<std::pair<std::string, std::int64_t>> takes = {}) {
  Episode episode = Episode::makeNew("Talk", 100, 1);
  episode.rundown.parts = std::move(parts);
  std::int64_t at = 0;
  int n = 0;
  for (const auto& [in, frames] : takes) {
    VezuveVor::Source source{EntityID{"s_take" + std::to_string(n)}, VezuveVor::Source::Kind::recording,
                             "takes/s_take" + std::to_string(n) + ".caf", 1, frames, "", std::nullopt};
    episode.sources.push_back(source);
    episode.takes.push_back({EntityID{"k_take" + std::to_string(n)}, source.id, episode.tracks.front().id, at, 0,
                             frames, in.empty() ? std::nullopt : std::optional<EntityID>(EntityID{in})});
    at += frames;
    ++n;
  }
  return episode;
}

}  // namespace RecordTesting
