#pragma once

#include "RecordInput.hpp"

#include "StudioAudio/recording/Recorder.hpp"

#include <QThreadPool>
#include <memory>

namespace Corvane {

// The studio recorder behind the record model. Its start and stop block until the capture has
// handled them, so they run on a worker thread of its own (always the same one) and the main
// thread awaits them; levels are read from the capture's state on the main thread.
class StudioRecorder final : public TakeRecorder {
 public:
  explicit StudioRecorder(StudioAudio::Recorder recorder);
  ~StudioRecorder() override;

  void open() override;
  AudioCore::CaptureState state() const override { return recorder_->state(); }
  QCoro::Task<Started> start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                             std::optional<VezuveVor::EntityID> part) override;
  QCoro::Task<Ended> stop() override;

 private:
  std::shared_ptr<StudioAudio::Recorder> recorder_;
  QThreadPool worker_;
};

}  // namespace Corvane
