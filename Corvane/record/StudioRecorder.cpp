#include "StudioRecorder.hpp"

#include "HeapReturn.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Corvane {

StudioRecorder::StudioRecorder(StudioAudio::Recorder recorder, StudioAudio::Models::Store models, bool builtIn)
    : recorder_(std::make_shared<StudioAudio::Recorder>(std::move(recorder))),
      models_(std::move(models)),
      builtIn_(builtIn) {
  worker_.setMaxThreadCount(1);
  worker_.setExpiryTimeout(-1);
}

// A start or stop in flight finishes first; the recorder goes on the worker's last task. A
// hearing still finishing goes on by itself and stores what it hears.
StudioRecorder::~StudioRecorder() {
  (void)QtConcurrent::run(&worker_, [this, held = std::move(recorder_)]() mutable {
    hearing_.reset();
    held.reset();
  });
  worker_.waitForDone();
}

void StudioRecorder::open() {
  (void)QtConcurrent::run(&worker_, [recorder = recorder_] { recorder->open(); });
}

QCoro::Task<TakeRecorder::Started> StudioRecorder::start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                                                         std::optional<VezuveVor::EntityID> part) {
  auto started = QtConcurrent::run(&worker_, [this, recorder = recorder_, language = language_,
                                              tracks = std::move(tracks), at, part] {
    auto notes = recorder->start(tracks, at, part);
    if (!notes) return Started{{}, notes.error()};
    // A language no Whisper model here hears records all the same, unheard: its words wait for the
    // edit stage, which offers the model (the built-in recogniser hears only when the person asks).
    hearing_.reset();
    if (language && (builtIn_ || StudioAudio::whisperHears(*language, models_)))
      if (auto chosen = StudioAudio::chooseSpeech(*language, {}, models_)) {
        std::vector<StudioAudio::TakeHearing::Take> takes;
        for (const auto& note : *notes) takes.push_back({note.source.id, recorder->package().url / note.source.file});
        hearing_ = std::make_shared<StudioAudio::TakeHearing>(recorder->package(), std::move(takes), *language,
                                                              chosen->speech);
      }
    return Started{std::move(*notes), std::nullopt};
  });
  co_return co_await started;
}

QCoro::Task<TakeRecorder::Ended> StudioRecorder::stop() {
  auto stopped = QtConcurrent::run(&worker_, [this, recorder = recorder_] {
    auto ended = recorder->stop();
    auto hearing = std::move(hearing_);
    if (!ended) return Ended{std::nullopt, ended.error()};
    // What is left is heard beside the studio going on; a failed write leaves the take to be
    // transcribed as any other recording.
    std::vector<VezuveVor::Source> recorded;
    if (ended->edit) recorded = std::get<VezuveVor::Edit::Insert>(ended->edit->value).sources;
    // Once the transcripts are stored, the hearing goes and the pages its work freed go back to
    // the system, before the words are given on.
    heard_ = hearing ? QtConcurrent::run([hearing, recorded]() mutable {
      auto stored = hearing->store(recorded).value_or(Heard{});
      hearing.reset();
      HeapReturn::now();
      return stored;
    })
                     : QFuture<Heard>();
    return Ended{std::move(*ended), std::nullopt};
  });
  co_return co_await stopped;
}

QCoro::Task<TakeRecorder::Heard> StudioRecorder::heard() {
  auto heard = heard_;
  if (!heard.isValid()) co_return Heard{};
  co_return co_await heard;
}

}  // namespace Corvane
