#include "StudioRecorder.hpp"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Corvane {

StudioRecorder::StudioRecorder(StudioAudio::Recorder recorder)
    : recorder_(std::make_shared<StudioAudio::Recorder>(std::move(recorder))) {
  worker_.setMaxThreadCount(1);
  worker_.setExpiryTimeout(-1);
}

// A start or stop in flight finishes first; the recorder goes on the worker's last task.
StudioRecorder::~StudioRecorder() {
  (void)QtConcurrent::run(&worker_, [held = std::move(recorder_)]() mutable { held.reset(); });
  worker_.waitForDone();
}

void StudioRecorder::open() {
  (void)QtConcurrent::run(&worker_, [recorder = recorder_] { recorder->open(); });
}

QCoro::Task<TakeRecorder::Started> StudioRecorder::start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                                                         std::optional<VezuveVor::EntityID> part) {
  auto started = QtConcurrent::run(&worker_, [recorder = recorder_, tracks = std::move(tracks), at, part] {
    auto notes = recorder->start(tracks, at, part);
    return notes ? Started{std::move(*notes), std::nullopt} : Started{{}, notes.error()};
  });
  co_return co_await started;
}

QCoro::Task<TakeRecorder::Ended> StudioRecorder::stop() {
  auto stopped = QtConcurrent::run(&worker_, [recorder = recorder_] {
    auto ended = recorder->stop();
    return ended ? Ended{std::move(*ended), std::nullopt} : Ended{std::nullopt, ended.error()};
  });
  co_return co_await stopped;
}

}  // namespace Corvane
