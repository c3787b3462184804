#pragma once

#include "RecordSource.hpp"

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/Capture.hpp"
#include "VezuveVor/words/RehearsalReading.hpp"

#include <QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

// Speaking one plan part aloud as a practice run, without touching the episode: the voice goes
// to a throw-away take in a private folder ("corvane-rehearsal-<UUID>", mode 0700, in the user's
// runtime folder, else their cache folder), is transcribed on this computer and comes back as a
// reading of pace and crutch words. The folder exists only while a rehearsal is captured or
// transcribed and is removed on every way out, also when the model goes away. On the main thread.
class Rehearsal : public QObject {
  Q_OBJECT
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
 public:
  enum class Phase { off, listening, hearing };
  Q_ENUM(Phase)

  // Permission, the capture and the transcription; live() is the studio's own.
  struct Input {
    std::function<QCoro::Task<bool>()> allowed;
    // The capture of the microphone's one channel, none without a microphone.
    std::function<std::expected<std::optional<AudioCore::Capture>, AudioCore::AudioError>()> capture;
    // The text said in a take, in a language code; none when it could not be read.
    std::function<QCoro::Task<std::optional<std::string>>(std::filesystem::path, std::string)> transcribe;

    static Input live();
  };

  struct Heard {
    std::string said;  // empty when nothing was recognised
    VezuveVor::RehearsalReading reading;
    bool operator==(const Heard&) const = default;
  };

  // The device uid and channel a rehearsal records: the first remembered device source that is
  // present, else the default input unless it is Bluetooth, else the first built-in input.
  static std::optional<std::pair<std::string, std::int64_t>> microphone(const std::vector<RecordSource>& remembered,
                                                                        const std::vector<AudioCore::AudioDevice>& devices);
  // Where rehearsal folders are made: the user's runtime folder, else their cache folder.
  static std::filesystem::path place();

  explicit Rehearsal(Input input, QObject* parent = nullptr);
  ~Rehearsal() override;

  Phase phase() const { return phase_; }
  // The folder of the running rehearsal, none while off.
  const std::optional<std::filesystem::path>& folder() const { return folder_; }

  // True when the rehearsal is capturing; false while one runs or when the microphone may not be
  // used, none is found, or the folder or the capture cannot be made or started (no folder left).
  QCoro::Task<bool> start();
  // Stops, transcribes in the part's language and ends the rehearsal; none without a running one
  // or when it was cancelled meanwhile.
  QCoro::Task<std::optional<Heard>> done(std::string language);
  // Abandons a running rehearsal at once; its capture is stopped and its folder removed afterwards.
  void cancel();

 Q_SIGNALS:
  void phaseChanged();

 private:
  void setPhase(Phase phase);
  // Stops a capture and removes a folder on the worker, failures ignored.
  void clearAway(std::shared_ptr<AudioCore::Capture> capture, std::filesystem::path folder);

  Phase phase_ = Phase::off;
  bool starting_ = false;  // a start() awaits permission or the capture
  Input input_;
  std::shared_ptr<AudioCore::Capture> capture_;
  std::optional<std::filesystem::path> folder_;
  QThreadPool worker_;
};

}  // namespace Corvane
