#pragma once

#include "RecordSource.hpp"
#include "SourceChoices.hpp"

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/CaptureState.hpp"
#include "StudioAudio/recording/Recorder.hpp"
#include "StudioAudio/recording/RecordingError.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/RecordingNote.hpp"
#include "VezuveVor/words/SpeechMatch.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <QCoroTask>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace StudioAudio {
class Hearing;
}

namespace Corvane {

// The recorder of the record stage's sources as the model sees it: levels from its state at
// any time, takes started and stopped without blocking the main thread.
class TakeRecorder {
 public:
  // What a start gives: the take's recording notes in source order, or why it did not start.
  struct Started {
    std::vector<VezuveVor::RecordingNote> notes;
    std::optional<StudioAudio::RecordingError> error;
  };
  // What a stop gives: what the take left, or the capture's error.
  struct Ended {
    std::optional<StudioAudio::Recorder::Stopped> stopped;
    std::optional<AudioCore::AudioError> error;
  };

  virtual ~TakeRecorder() = default;
  // Starts the device so that levels flow; nothing is written.
  virtual void open() = 0;
  virtual AudioCore::CaptureState state() const = 0;
  // One track per source, the raw frame of the take's start and its plan part.
  virtual QCoro::Task<Started> start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                                     std::optional<VezuveVor::EntityID> part) = 0;
  virtual QCoro::Task<Ended> stop() = 0;
  // The takes of the starts that follow are heard in `language` (an episode's language code)
  // while they record, or not at all (none); a recorder that cannot hear does nothing.
  virtual void hearIn(std::optional<std::string> language) { (void)language; }
  // The transcripts of the last stopped take by source, once what was left at the stop is heard
  // (stored in the package already); none for a take that was not heard. Awaited after `stop`.
  using Heard = std::vector<std::pair<VezuveVor::EntityID, VezuveVor::Transcript>>;
  virtual QCoro::Task<Heard> heard() { co_return Heard{}; }
};

// A stream of values read one at a time from the main thread; none once it has ended.
template <class T>
class RecordStream {
 public:
  virtual ~RecordStream() = default;
  virtual QCoro::Task<std::optional<T>> next() = 0;
};

using HeardWords = std::vector<VezuveVor::HeardWord>;

// A take's live dictation read from the main thread without waiting: the words heard so far,
// looked for every 100 ms, until the hearing ends or `stop` is asked. Its thread is then ended and
// joined on the pool, never on the main thread.
std::unique_ptr<RecordStream<HeardWords>> liveHearing(std::unique_ptr<StudioAudio::Hearing> hearing,
                                                      std::stop_token stop);

// The operations through which the record model reaches the machine: permission, the recorder,
// the remembered sources, the devices and programs, dictation and device changes. studio() is
// the studio's own set; tests give their own.
struct RecordInput {
  std::function<QCoro::Task<bool>(std::vector<RecordSource>)> allowed;
  std::function<std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError>(
      const VezuveVor::EpisodePackage&, const std::vector<RecordSource>&)>
      make;
  std::function<std::vector<RecordSource>()> sources;
  std::function<void(const std::vector<RecordSource>&)> remember;
  std::function<std::vector<AudioCore::AudioDevice>()> devices;
  std::function<std::vector<SourceChoices::Choice>()> apps;
  // Whether some recogniser here hears a language (by its code), for the spoken-language choice.
  std::function<bool(const std::string&)> hears;
  // The dictation language that is ready for a language, or none.
  std::function<QCoro::Task<std::optional<std::string>>(std::string)> speech;
  // The words heard in a take file while it grows, in a ready language, until the stop is asked.
  std::function<std::unique_ptr<RecordStream<HeardWords>>(std::filesystem::path, std::string, std::stop_token)> hear;
  // Keeps the recognisers that hear the takes (the one `hear` uses, the one the recorder hears
  // each take with while it records) loaded from one take to the next, for as long as the returned
  // hold lives; none: they are loaded again for every take.
  std::function<std::shared_ptr<const void>()> keepHearing;
  // One value after each change of the device list or the default input, until the stop is asked.
  std::function<std::unique_ptr<RecordStream<bool>>(std::stop_token)> changes;

  static RecordInput studio();
};

}  // namespace Corvane
