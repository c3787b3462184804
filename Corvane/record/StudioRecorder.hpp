#pragma once

#include "RecordInput.hpp"

#include "StudioAudio/dictation/TakeHearing.hpp"
#include "StudioAudio/models/Store.hpp"
#include "StudioAudio/recording/Recorder.hpp"

#include <QFuture>
#include <QThreadPool>
#include <memory>

namespace Corvane {

// The studio recorder behind the record model. Its start and stop block until the capture has
// handled them, so they run on a worker thread of its own (always the same one) and the main
// thread awaits them; levels are read from the capture's state on the main thread. Where a
// language is given, every take is heard while it records (StudioAudio::TakeHearing, by the best
// Whisper model of `models`, or by the built-in recogniser where none hears the language and
// `builtIn` says the person chose it), and after a stop what is left is heard on a thread of the
// pool while the stop itself returns at once.
class StudioRecorder final : public TakeRecorder {
 public:
  explicit StudioRecorder(StudioAudio::Recorder recorder,
                          StudioAudio::Models::Store models = StudioAudio::Models::Store::user(),
                          bool builtIn = false);
  ~StudioRecorder() override;

  void open() override;
  AudioCore::CaptureState state() const override { return recorder_->state(); }
  QCoro::Task<Started> start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                             std::optional<VezuveVor::EntityID> part) override;
  QCoro::Task<Ended> stop() override;
  void hearIn(std::optional<std::string> language) override { language_ = std::move(language); }
  QCoro::Task<Heard> heard() override;

 private:
  std::shared_ptr<StudioAudio::Recorder> recorder_;
  StudioAudio::Models::Store models_;
  bool builtIn_ = false;
  std::optional<std::string> language_;
  // Touched only on the worker: the hearing of the take under way.
  std::shared_ptr<StudioAudio::TakeHearing> hearing_;
  // Set by a stop on the worker, read once that stop has been awaited.
  QFuture<Heard> heard_;
  QThreadPool worker_;
};

}  // namespace Corvane
