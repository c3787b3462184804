// The takes of the record model: starting, watching, stopping and pausing them, the record
// button, moving to another part or adding one around a running take, and the screen's coming
// and going.
#include "RecordData.hpp"

#include "RecordTexts.hpp"

#include "AudioMessage.hpp"
#include "Desk.hpp"
#include "HeapReturn.hpp"
#include "OpenEpisode.hpp"

#include <QCoroSignal>
#include <QCoroTimer>

namespace Corvane {

using namespace std::chrono_literals;
using VezuveVor::EntityID;
using VezuveVor::Part;

namespace {

Part blankPart() { return Part{EntityID::make('p'), "", "", {}, ""}; }

}  // namespace

// Each wait below is followed by a check of self, since the model may be gone by then. The state
// becomes starting before the first wait, which makes a second call return at once.
QCoro::Task<> RecordData::start() {
  if (state_.kind == State::Kind::recording || state_.kind == State::Kind::starting) co_return;
  QPointer<RecordData> self(this);
  setState(State::starting());
  setWarning(std::nullopt);
  setPaused(false);
  const bool allowed = input_.allowed ? co_await input_.allowed(sources_) : true;
  if (!self) co_return;
  // The screen may have gone while permission was asked; nothing has been opened for the take yet,
  // so the state simply returns to ready.
  if (!shown_) co_return setState(State::ready());
  if (!allowed) co_return setState(State::failed(audioMessage(AudioCore::AudioError::permission)));
  if (sources_.empty()) co_return setState(State::failed(RecordTexts::noSources));
  const auto tracks = tracksForSources();
  if (!tracks) co_return setState(State::failed(text(tracks.error())));
  if (!part()) {
    // The blank part is held beside the document and not applied to it, so failStart can drop it
    // without an edit to undo.
    pendingPart_ = blankPart();
    tellPending();
    setPartID(pendingPart_->id);
  }
  if (!recorder_) {
    auto made = input_.make(episode_->package(), sources_);
    if (!made) co_return failStart(audioMessage(made.error()));
    recorder_ = std::shared_ptr<TakeRecorder>(std::move(*made));
  }
  const std::int64_t at = document().nextTakeStart();
  // This copy of the pointer keeps the recorder alive through the wait, even if recorder_ is reset
  // or the model goes away meanwhile.
  const auto recorder = recorder_;
  // Every take is heard while it records, so its transcript is there soon after the stop.
  recorder->hearIn(planLanguage());
  const auto started = co_await recorder->start(*tracks, at, partID_);
  if (!self) co_return;
  if (started.error)
    co_return failStart(started.error->kind == StudioAudio::RecordingError::Kind::audio
                            ? audioMessage(started.error->audio)
                            : RecordTexts::noRoom);
  // Held once the recorder has chosen and loaded what hears the take; what the take before it
  // and the pages shown since freed goes back before the take's own buffers fill.
  if (!keptHearing_ && input_.keepHearing) keptHearing_ = input_.keepHearing();
  HeapReturn::soon();
  setTakeStart(at);
  changesMarked_ = 0;
  setElapsed(0);
  silentSince_.reset();
  setSilenceDismissed(false);
  setHearsNothing(false);
  // Must come before follow, because hearTake returns unless the state is recording. The counters
  // and silence flags above are cleared first so that nothing from the last take shows in this
  // one.
  setState(State::recording());
  // The desk holds this ending only while a take runs; stop removes it. It captures the guarded
  // pointer, so it does nothing once the model is gone.
  if (desk_) desk_->addEnding(this, [self] { return stopping(self); });
  if (episode_->player()) episode_->player()->pause();
  watchTake(self, ++watchGeneration_);
  follow(started.notes);
  // When the screen goes during the start, disappear leaves the starting state alone. The take is
  // therefore ended here, and the recorder let go after it.
  if (!shown_) {
    co_await stop();
    if (self) recorder_.reset();
  }
}

void RecordData::failStart(QString failure) {
  recorder_.reset();
  if (pendingPart_) {
    pendingPart_.reset();
    tellPending();
  }
  // With the pending part dropped, partID_ may name a part that no longer exists; the choice is
  // then cleared.
  if (partID_ && !part()) setPartID(std::nullopt);
  setState(State::failed(std::move(failure)));
}

// Takes a guarded pointer and not the model itself, so callers that do not wait for the end can
// hand it over.
QCoro::Task<> RecordData::stopping(QPointer<RecordData> self) {
  if (self) co_await self->stop();
}

// Safe to call twice in the sense of one ending only: a call during a running stop waits for
// committed and finishes nothing itself. Without a running take it just clears the pause.
QCoro::Task<> RecordData::stop() {
  QPointer<RecordData> self(this);
  if (stopping_) {
    co_await qCoro(this, &RecordData::committed);
    co_return;
  }
  setPaused(false);
  if (state_.kind != State::Kind::recording || !recorder_) co_return;
  stopping_ = true;
  co_await finish(recorder_);
  if (!self) co_return;
  // Cleared before committed goes out, so a waiter that resumes and calls stop again does not find
  // a stop still under way.
  stopping_ = false;
  if (desk_) desk_->removeEnding(this);
  Q_EMIT committed();
}

QCoro::Task<> RecordData::pause() {
  if (state_.kind != State::Kind::recording) co_return;
  QPointer<RecordData> self(this);
  co_await stop();
  // Set after the stop, since stop clears the pause itself.
  if (self) setPaused(true);
}

// Ends a running or paused take and moves on to the next part to record, or starts a take when
// none is active. The result is true only when a take was ended and toRecord gives no further
// part.
QCoro::Task<bool> RecordData::recordButton() {
  QPointer<RecordData> self(this);
  // Read before the switch, which changes both values: a take just stopped is ready and no longer
  // paused, exactly like a model that never recorded.
  const bool active = state_.kind == State::Kind::recording || paused_;
  switch (state_.kind) {
    case State::Kind::starting:
      break;
    case State::Kind::recording:
      co_await stop();
      break;
    case State::Kind::ready:
    case State::Kind::failed:
      if (paused_)
        setPaused(false);
      else
        co_await start();
      break;
  }
  if (!self) co_return false;
  if (active && state_.kind == State::Kind::ready && !paused_) {
    const auto next = toRecord(document(), partID_);
    if (!next) co_return true;
    show(*next);
  }
  co_return false;
}

// Unlike the button, the key pauses a running take and stays on its part; from a pause it starts
// the next take, and start clears the pause.
void RecordData::recordKey() {
  if (state_.kind == State::Kind::starting) return;
  if (state_.kind == State::Kind::recording)
    pause();
  else
    start();
}

// Reads the recorder every 100 ms for the elapsed time, the level, stream changes and a lost
// device. The loop ends when a newer take raises the generation, the recorder is let go or the
// model is gone, all checked again after each sleep.
QCoro::Task<> RecordData::watchTake(QPointer<RecordData> self, std::uint64_t generation) {
  while (self && self->watchGeneration_ == generation) {
    co_await QCoro::sleepFor(100ms);
    if (!self || self->watchGeneration_ != generation || !self->recorder_) co_return;
    const auto state = self->recorder_->state();
    self->setElapsed(state.framesWritten);
    if (const auto peak = self->microphonesPeak(state)) self->hear(*peak, state.framesWritten);
    // Another program changed the microphone's stream: the take goes on, marked where it did.
    if (state.changedAt.size() > self->changesMarked_) {
      self->markChanges(state.changedAt, self->pendingMarks_);
      self->tellPending();
    }
    if (state.deviceLost) co_return co_await deviceGone(self);
  }
}

QCoro::Task<> RecordData::deviceGone(QPointer<RecordData> self) {
  // The take ends once, however many ways its device's going is told; the stop's end reads the
  // devices again and opens the meter on what is left.
  if (self->state_.kind != State::Kind::recording || self->stopping_) co_return;
  // Set before the stop, because the end of the stop is where it is looked at.
  self->devicesChanged_ = true;
  co_await self->stop();
  if (!self) co_return;
  self->setWarning(RecordTexts::deviceGone);
}

QCoro::Task<> RecordData::go(EntityID to) {
  if (partID_ == to) co_return;
  QPointer<RecordData> self(this);
  const bool running = state_.kind == State::Kind::recording;
  // The recorder was given the part at the start, so a running take ends before partID_ changes
  // and a new one starts for the new part.
  if (running) co_await stop();
  if (!self) co_return;
  setPaused(false);
  setPartID(to);
  setCurrentLine(0);
  suitMode();
  if (running) co_await start();
}

QCoro::Task<> RecordData::newPart() {
  QPointer<RecordData> self(this);
  const bool running = state_.kind == State::Kind::recording;
  if (running) co_await stop();
  if (!self) co_return;
  auto rundown = document().rundown;
  // An empty rundown gets two blank parts: the first stands for the part the screen already shows
  // as "Part 1", the second is the one added and chosen.
  if (rundown.parts.empty()) rundown.parts.push_back(blankPart());
  rundown.parts.push_back(blankPart());
  // Taken now, because the rundown is moved into the edit below.
  const EntityID added = rundown.parts.back().id;
  if (auto applied = episode_->apply(VezuveVor::Edit::setRundown(std::move(rundown)), Change::plan); !applied)
    co_return setWarning(text(applied.error()));
  setPaused(false);
  setPartID(added);
  setCurrentLine(0);
  if (running) co_await start();
}

// Takes the smallest step there is: the next script line, else the next open point, else the next
// part. With three script lines it moves from 0 to 1 to 2, and the call after that goes to the
// following part. On the last part nothing happens.
QCoro::Task<> RecordData::next() {
  const Part* chosen = part();
  if (mode_ == PromptMode::script && chosen && currentLine_ < int(chosen->scriptLines().size()) - 1) {
    setCurrentLine(currentLine_ + 1);
    // The follower is told of the step by hand, or it would go on listening from the line before.
    if (scriptFollower_) scriptFollower_->move(std::size_t(currentLine_));
    co_return;
  }
  if (mode_ == PromptMode::points) {
    const auto lines = points();
    if (const int at = currentPoint(); at < int(lines.size())) {
      const EntityID point = lines[std::size_t(at)].id;
      tick(point);
      // Covered in the follower too, so that it agrees with the tick made by hand.
      if (pointFollower_) pointFollower_->cover(point);
      co_return;
    }
  }
  if (!partID_) co_return;
  const auto& parts = document().rundown.parts;
  const auto here = std::find_if(parts.begin(), parts.end(), [&](const Part& each) { return each.id == *partID_; });
  if (here == parts.end() || here + 1 == parts.end()) co_return;
  co_await go((here + 1)->id);
}

void RecordData::appear() {
  shown_ = true;
  refreshDevices();
  watchDevices();
  openForMeter();
  listenToVoice();
  // Asked for as soon as the screen shows. A take started before the answer comes is still
  // followed, as prepareSpeech ends in hearTake.
  prepareSpeech();
}

void RecordData::disappear() {
  shown_ = false;
  ++listenGeneration_;
  endDeviceWatch();
  stopFollowing();
  setPaused(false);
  setAdding(false);
  // A running take is stopped and not dropped, a starting one is left to start, which checks
  // shown_ after its waits, and an idle recorder is let go at once.
  switch (state_.kind) {
    case State::Kind::recording:
      stopping(this);
      break;
    case State::Kind::starting:
      break;
    case State::Kind::ready:
    case State::Kind::failed:
      recorder_.reset();
      break;
  }
}

}  // namespace Corvane
