// The studio's own operations of the record model: PipeWire's devices and streams, the studio
// recorder over an input rig, the remembered sources, and on-device dictation.
#include "HeapReturn.hpp"
#include "RecordInput.hpp"
#include "StudioRecorder.hpp"

#include "SpeechModels.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"

#include <QCoroTimer>
#include <QThreadPool>
#include <chrono>

namespace Corvane {

namespace {

using namespace std::chrono_literals;

class LiveHearing final : public RecordStream<HeardWords> {
 public:
  LiveHearing(std::unique_ptr<StudioAudio::Hearing> hearing, std::stop_token stop)
      : hearing_(std::move(hearing)), stop_(std::move(stop)) {}
  ~LiveHearing() override {
    if (!hearing_) return;
    // Its thread ends at its next look, and the recogniser is freed there: not on the main thread.
    // The pages it freed then go back to the system rather than staying in the heap for good.
    hearing_->stop();
    QThreadPool::globalInstance()->start([ending = std::shared_ptr<StudioAudio::Hearing>(std::move(hearing_))]() mutable {
      ending.reset();
      HeapReturn::now();
    });
  }
  LiveHearing(const LiveHearing&) = delete;
  LiveHearing& operator=(const LiveHearing&) = delete;

  QCoro::Task<std::optional<HeardWords>> next() override {
    while (hearing_ && !stop_.stop_requested()) {
      if (auto words = hearing_->next(0ms)) co_return words;
      if (hearing_->ended()) co_return std::nullopt;
      co_await QCoro::sleepFor(100ms);
    }
    co_return std::nullopt;
  }

 private:
  std::unique_ptr<StudioAudio::Hearing> hearing_;
  std::stop_token stop_;
};

class DeviceChanges final : public RecordStream<bool> {
 public:
  explicit DeviceChanges(std::stop_token stop) : changes_(AudioCore::AudioDevice::changes()), stop_(std::move(stop)) {}
  QCoro::Task<std::optional<bool>> next() override {
    while (changes_ && changes_->watching() && !stop_.stop_requested()) {
      if (changes_->next(0ms)) co_return true;
      co_await QCoro::sleepFor(250ms);
    }
    co_return std::nullopt;
  }

 private:
  std::unique_ptr<AudioCore::AudioDevice::Changes> changes_;
  std::stop_token stop_;
};

}  // namespace

std::unique_ptr<RecordStream<HeardWords>> liveHearing(std::unique_ptr<StudioAudio::Hearing> hearing,
                                                      std::stop_token stop) {
  return std::make_unique<LiveHearing>(std::move(hearing), std::move(stop));
}

RecordInput RecordInput::studio() {
  RecordInput input;
  // The desktop asks no permission for capture: sources are allowed as they are.
  input.allowed = [](std::vector<RecordSource>) -> QCoro::Task<bool> { co_return true; };
  input.make = [](const VezuveVor::EpisodePackage& package, const std::vector<RecordSource>& sources)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    std::vector<AudioCore::InputRig::Input> inputs;
    for (const auto& source : sources) inputs.push_back(source.input());
    auto rig = AudioCore::InputRig::make(inputs);
    if (!rig) return std::unexpected(rig.error());
    auto recorder = StudioAudio::Recorder::make(package, std::move(*rig));
    if (!recorder) return std::unexpected(recorder.error());
    return std::make_unique<StudioRecorder>(std::move(*recorder), SpeechModels::store(), SpeechModels::builtInChosen());
  };
  input.sources = [] { return RecordSource::remembered(); };
  input.remember = [](const std::vector<RecordSource>& sources) { RecordSource::remember(sources); };
  input.devices = [] {
    std::vector<AudioCore::AudioDevice> inputs;
    for (auto& device : AudioCore::AudioDevice::all())
      if (device.inputChannels > 0 && !device.isStream && !device.uid.starts_with(AudioCore::InputRig::uidPrefix))
        inputs.push_back(std::move(device));
    return inputs;
  };
  input.apps = [] { return SourceChoices::runningApps(); };
  input.hears = [](const std::string& language) {
    return StudioAudio::canHear(language, SpeechModels::store());
  };
  input.speech = [](std::string language) -> QCoro::Task<std::optional<std::string>> {
    co_return StudioAudio::Dictation::prepare(language);
  };
  input.hear = [](std::filesystem::path take, std::string language,
                  std::stop_token stop) -> std::unique_ptr<RecordStream<HeardWords>> {
    return liveHearing(StudioAudio::Dictation::hear(take, language), std::move(stop));
  };
  input.keepHearing = []() -> std::shared_ptr<const void> {
    // The built-in recogniser's decoder and the Whisper model chosen for the takes. The last hold
    // frees them on a pooled thread, not the main one, which then gives the heap pages they freed
    // back to the system.
    auto held = std::make_shared<std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>>(
        StudioAudio::Speech::system().hold(), StudioAudio::keepChosen());
    return std::shared_ptr<const void>(held.get(), [held](const void*) mutable {
      QThreadPool::globalInstance()->start([held = std::move(held)]() mutable {
        held.reset();
        HeapReturn::now();
      });
    });
  };
  input.changes = [](std::stop_token stop) -> std::unique_ptr<RecordStream<bool>> {
    return std::make_unique<DeviceChanges>(std::move(stop));
  };
  return input;
}

}  // namespace Corvane
