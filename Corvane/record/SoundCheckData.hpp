#pragma once

#include "AppRouter.hpp"
#include "SoundCheckModel.hpp"

#include "AudioCore/AudioCore.hpp"
#include "StudioAudio/recording/SoundCheckReading.hpp"

#include <QPointer>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace Corvane {

class StudioSetup;

// The microphone sound check: the microphones offered, the live meter of the chosen one, and a
// check that listens to ten seconds of the quiet room and then to one spoken sentence, recorded
// into a private temporary folder, measured by the studio's reading, kept with the show setup,
// and its microphone made the first remembered source. Main thread; the blocking capture calls
// run on a worker.
class SoundCheckData : public SoundCheckModel {
  Q_OBJECT
  QML_ELEMENT
  // The sound-check screen makes its own over the studio's input; the router gives it the show
  // store the result is kept in.
  Q_PROPERTY(Corvane::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
 public:
  // The open microphone: its levels for the meter, and the recording of a check. `start` and
  // `stop` block until the recorder has handled them (called on a worker).
  struct Microphone {
    virtual ~Microphone() = default;
    virtual void open() = 0;
    virtual std::expected<void, AudioCore::AudioError> start(const std::filesystem::path& audio,
                                                             const std::filesystem::path& peaks) = 0;
    virtual std::expected<void, AudioCore::AudioError> stop() = 0;
    virtual AudioCore::CaptureState state() const = 0;
  };
  using Reading = std::function<std::expected<VezuveVor::SoundCheck, StudioAudio::SoundCheckError>(
      const std::filesystem::path& file, std::int64_t settle, std::int64_t quiet, const std::string& mic,
      const std::string& micName, std::stop_token stop)>;

  // Devices, permission, capture, the remembered sources and time; live() is the studio's own.
  struct Input {
    // Devices with an input channel, without the studio's own aggregate devices.
    std::function<std::vector<AudioCore::AudioDevice>()> devices;
    std::function<QCoro::Task<bool>()> allowed;
    // Never asks; true only when access is already granted.
    std::function<bool()> allowedAlready;
    // The device's first input channel.
    std::function<std::expected<std::shared_ptr<Microphone>, AudioCore::AudioError>(const AudioCore::AudioDevice&)>
        capture;
    // Makes the device the first remembered recording source.
    std::function<void(const AudioCore::AudioDevice&)> record;
    Reading read;
    // Where the check's private folders go; empty: none can be made.
    std::function<std::filesystem::path()> place;
    // A monotonic clock and a wait on it (tests give their own).
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    std::chrono::milliseconds quiet{10000};
    std::chrono::milliseconds longest{15000};
    static Input live();
  };

  static constexpr std::chrono::milliseconds tick{50};
  static constexpr double gateAboveQuiet = 12;
  static constexpr double lowestGate = -50;
  static constexpr std::chrono::milliseconds voiceNeeded{600};
  static constexpr std::chrono::milliseconds silenceEnds{1200};
  static constexpr std::int64_t settle = 24000;

  SoundCheckData(StudioSetup* setup, Input input, QObject* parent = nullptr);
  // The studio's own input, the show store from `router`.
  explicit SoundCheckData(QObject* parent = nullptr);
  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  ~SoundCheckData() override;

  // Reads the microphones, picks one and opens its meter.
  Q_INVOKABLE void appear();
  // Cancels a running check and lets go of the microphone.
  Q_INVOKABLE void leave();
  void choose(const AudioCore::AudioDevice& device) override;
  Q_INVOKABLE void listen() override;
  std::optional<AudioCore::CaptureState> captureState() const override;

  // The gate a sentence's levels must reach: the median quiet level plus 12 dB, never below −50.
  static double gate(std::vector<double> quiet);
  // The folder of the check under way, if it made one.
  const std::optional<std::filesystem::path>& folder() const { return folder_; }
  bool holdsCapture() const { return capture_ != nullptr; }

 Q_SIGNALS:
  void routerChanged();

 private:
  struct Cancelled {};
  void openForMeter();
  std::optional<AudioCore::AudioDevice> chosen() const;
  QCoro::Task<> check(AudioCore::AudioDevice device, std::uint64_t run);
  // Waits one tick; false once the run was cancelled.
  QCoro::Task<bool> wait(std::uint64_t run);
  bool current(std::uint64_t run) const { return run == run_ && running_; }

  QPointer<StudioSetup> setup_;
  QPointer<AppRouter> router_;
  Input input_;
  std::shared_ptr<Microphone> capture_;
  std::optional<std::filesystem::path> folder_;
  std::uint64_t run_ = 0;
  bool running_ = false;
  std::shared_ptr<std::stop_source> stop_;
};

}  // namespace Corvane
