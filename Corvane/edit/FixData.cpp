/*
 * Takes one recording from the microphone to a placed take. begin() starts listenThenRecord(),
 * which asks permission, makes the recorder, plays the lead-in and starts capture; follow() then
 * polls the recorder until stop() hands it to finish(), which commits the edit, or cancel() hands
 * it to discard(). These are coroutines on one thread, so after a wait the model may be gone or on
 * another run: they hold a QPointer to it and compare run_ or watch_ before going on. State,
 * target and length change through setters that end in tellShown(), which recomputes what the
 * strip and timeline show.
 */
#include "FixData.hpp"

#include "AudioMessage.hpp"
#include "ClockText.hpp"
#include "Desk.hpp"
#include "EditTexts.hpp"
#include "OpenEpisode.hpp"
#include "RecordTexts.hpp"
#include "StudioRecorder.hpp"

#include "AudioCore/InputRig.hpp"
#include "StudioAudio/recording/Recorder.hpp"
#include "StudioAudio/recording/Recovery.hpp"
#include "VezuveVor/time/TimeMap.hpp"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace Corvane {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using VezuveVor::Edit;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::TimeMap;
using VezuveVor::Track;

namespace {

const std::string& shownName(const RecordSource& source) { return source.displayName(); }

}  // namespace

// The microphone

FixData::Input FixData::Input::studio() {
  Input input;
  // The desktop asks no permission for capture.
  input.allowed = []() -> QCoro::Task<bool> { co_return true; };
  input.remembered = [] { return RecordSource::remembered(); };
  input.make = [](const VezuveVor::EpisodePackage& package, const std::string& name)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    // The remembered sources and the device list are read anew for each recorder, so a microphone
    // plugged in since the last take is found.
    const auto source = microphone(name, RecordSource::remembered(), AudioCore::AudioDevice::all());
    if (!source) return std::unexpected(AudioCore::AudioError::device);
    auto rig = AudioCore::InputRig::make({source->input()});
    if (!rig) return std::unexpected(rig.error());
    auto recorder = StudioAudio::Recorder::make(package, std::move(*rig));
    if (!recorder) return std::unexpected(recorder.error());
    return std::make_unique<StudioRecorder>(std::move(*recorder));
  };
  return input;
}

std::optional<RecordSource> FixData::Input::microphone(const std::string& name,
                                                       const std::vector<RecordSource>& remembered,
                                                       const std::vector<AudioCore::AudioDevice>& devices) {
  std::vector<const AudioCore::AudioDevice*> present;
  // Outputs, streams and devices whose uid starts with InputRig's own prefix don't count as
  // microphones.
  for (const auto& device : devices)
    if (device.inputChannels > 0 && !device.isStream && !device.uid.starts_with(AudioCore::InputRig::uidPrefix))
      present.push_back(&device);
  std::vector<const RecordSource*> candidates;
  for (const auto& source : remembered) {
    // A remembered source is a candidate only if it is a device and that device is present now.
    // Candidates keep the remembered order, which decides when no name matches.
    const auto* origin = std::get_if<RecordSource::Device>(&source.origin);
    if (origin && std::any_of(present.begin(), present.end(), [&](const auto* d) { return d->uid == origin->uid; }))
      candidates.push_back(&source);
  }
  if (!candidates.empty()) {
    if (!name.empty())
      for (const auto* source : candidates)
        if (shownName(*source) == name) return *source;
    return *candidates.front();
  }
  if (present.empty()) return std::nullopt;
  // With nothing remembered present, a Bluetooth default is passed over for a built-in input, yet
  // it can still be taken as the first device present: a lone Bluetooth headset is chosen by the
  // last step.
  const AudioCore::AudioDevice* chosen = nullptr;
  for (const auto* device : present)
    if (device->isDefaultInput && !device->isBluetooth) chosen = device;
  if (!chosen)
    for (const auto* device : present)
      if (device->isBuiltIn && !chosen) chosen = device;
  if (!chosen) chosen = present.front();
  return RecordSource{QUuid::createUuid(), std::nullopt, RecordSource::Device{chosen->uid, 0, false}, chosen->name};
}

std::optional<EntityID> FixData::ownTrack(const Episode& episode, const std::vector<RecordSource>& remembered) {
  std::vector<const Track*> voices;
  for (const Track& track : episode.tracks)
    if (track.kind == Track::Kind::voice) voices.push_back(&track);
  // Only the first remembered device source is tried. If no voice track has its name, later
  // sources aren't looked at and the first voice track is taken.
  const auto device = std::find_if(remembered.begin(), remembered.end(), [](const auto& s) { return s.isDevice(); });
  if (device != remembered.end()) {
    const std::string& name = shownName(*device);
    for (const Track* track : voices)
      if (!track->name.empty() && track->name == name) return track->id;
  }
  if (voices.empty()) return std::nullopt;
  return voices.front()->id;
}

// The model

FixData::FixData(std::shared_ptr<OpenEpisode> episode, Input input, QObject* parent)
    : QObject(parent), episode_(std::move(episode)), input_(std::move(input)) {
  // An undo, redo or edit made elsewhere can change what shown() answers without any change of
  // state_, so the history is watched too.
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &FixData::tellShown);
  tellShown();
}

// discard() is static and takes its arguments by value, so it can go on after this object is
// destroyed. The episode is the context because this object can no longer be one.
FixData::~FixData() {
  // A recording still running when the model goes is stopped and thrown away, not left capturing.
  if (recorder_) QCoro::connect(discard(std::move(recorder_), std::move(notes_), episode_->package()), episode_.get(), [] {});
}

const Episode& FixData::current() const { return episode_->episode(); }

void FixData::setDesk(Desk* desk) { desk_ = desk; }

// state_ stays done while later edits come and go. After a trim the next undo has another name and
// this gives idle; once the trim is undone it gives done again. If the take itself is undone, it
// is no longer in the episode and this gives idle.
FixData::State FixData::shown() const {
  if (state_ != State::done) return state_;
  if (!placed_ || !current().take(placed_->first)) return State::idle;
  const auto next = episode_->history().undoName();
  return next && *next == placed_->second ? State::done : State::idle;
}

// While recording, the marker grows with length_; afterwards it stays only as long as the take is
// shown done.
std::optional<TimelineContent::NewTake> FixData::newTake() const {
  if (!target_ || (state_ != State::recording && shown() != State::done)) return std::nullopt;
  return TimelineContent::NewTake{target_->track, target_->heard, length_};
}

QVariantMap FixData::strip() const {
  const State now = shown();
  const bool over = target_ && target_->over;
  // This label also stands while idle, so whether the strip is seen has to follow from shown(),
  // not from the label.
  QString label = EditTexts::getReady;
  if (now == State::recording)
    label = over ? EditTexts::recordingOver.arg(target_->quote) : EditTexts::recordingHere;
  else if (now == State::done)
    label = over ? EditTexts::reRecorded : EditTexts::recordedHere;
  return {{u"done"_s, now == State::done},
          {u"recording"_s, now == State::recording},
          {u"label"_s, label},
          {u"clock"_s, now == State::recording ? clockText(length_) : QString()},
          {u"stop"_s, EditTexts::stop},
          {u"undo"_s, EditTexts::undo},
          {u"cancel"_s, EditTexts::cancel}};
}

std::optional<FixData::Target> FixData::hereTarget() const {
  const auto track = ownTrack(current(), input_.remembered ? input_.remembered() : std::vector<RecordSource>{});
  if (!track) return std::nullopt;
  const std::int64_t p = episode_->player()->position();
  // The player counts edited frames, while a take is placed at a raw one, so the position is
  // mapped through the cuts. With 48000 frames cut out earlier, edited frame 100000 is raw frame
  // 148000. The marker keeps the edited frame.
  return Target{TimeMap(current().cuts).raw(p), std::nullopt, QString(), *track, std::nullopt, p};
}

void FixData::begin(Target target) {
  if (state_ == State::listening || state_ == State::recording || stopping_) return;
  // Forgetting the last take comes first: with state_ still done, the setters below would
  // otherwise show the new target as a finished take.
  placed_.reset();
  setTarget(std::move(target));
  setLength(0);
  setState(State::listening);
  // The new number makes any earlier run that is still waiting end when it resumes.
  QCoro::connect(listenThenRecord(++run_), this, [] {});
}

QCoro::Task<> FixData::listenThenRecord(std::uint64_t run) {
  QPointer<FixData> self(this);
  const bool allowed = input_.allowed ? co_await input_.allowed() : true;
  if (!self || self->run_ != run) co_return;
  if (!allowed) {
    fail(audioMessage(AudioCore::AudioError::permission));
    co_return;
  }
  if (state_ != State::listening || !target_) co_return;
  // A copy, because cancel() can clear target_ during the waits below.
  const Target target = *target_;
  const Track* track = current().track(target.track);
  // The recorder is made before the lead-in, so a missing microphone is told at once and not after
  // three seconds of listening.
  auto made = input_.make(episode_->package(), track ? track->name : std::string());
  if (!made) {
    fail(audioMessage(made.error()));
    co_return;
  }
  std::shared_ptr<TakeRecorder> recorder(std::move(*made));
  const bool heard = co_await leadInTo(target.heard, run);
  if (!self || !heard || self->run_ != run || self->state_ != State::listening) co_return;
  const auto package = episode_->package();
  std::vector<EntityID> tracks{target.track};
  const auto started = co_await recorder->start(std::move(tracks), current().nextTakeStart(), target.part);
  if (!self) {
    // The model is gone but capture has begun, so the recorder is stopped here, using only locals.
    if (!started.error) co_await discard(recorder, started.notes, package);
    co_return;
  }
  if (started.error) {
    // A failure of an abandoned run is kept quiet: fail() would reset the state and target of the
    // run that replaced it.
    if (run_ != run) co_return;
    if (started.error->kind == StudioAudio::RecordingError::Kind::audio)
      fail(audioMessage(started.error->audio));
    else
      fail(RecordTexts::noRoom);
    co_return;
  }
  if (run_ != run || state_ != State::listening) {
    // Cancelled while the recorder started: nothing of it is kept.
    co_await discard(recorder, started.notes, package);
    co_return;
  }
  recorder_ = recorder;
  notes_ = started.notes;
  setState(State::recording);
  // The lambda holds a QPointer and passes it by value to a static coroutine, so an ending run
  // after the model has gone does nothing.
  if (desk_) desk_->addEnding(this, [self] { return ending(self); });
  QCoro::connect(follow(++watch_), this, [] {});
}

QCoro::Task<bool> FixData::leadInTo(std::int64_t heard, std::uint64_t run) {
  QPointer<FixData> self(this);
  Player* player = episode_->player();
  // At the very start there is nothing to hear before the spot, so the player doesn't play.
  if (heard < 1) {
    player->seek(heard);
    co_return true;
  }
  // At frame 200000 playback starts at 56000; at 100000, less than a full lead-in, it starts at 0.
  player->seek(heard < leadIn ? 0 : heard - leadIn);
  player->play();
  // The wait also ends if playback stops early, and recording then goes ahead. self is tested
  // first because the other terms read through it.
  while (self && self->run_ == run && self->state_ == State::listening && player->isPlaying() &&
         player->position() < heard)
    co_await QCoro::sleepFor(10ms);
  // A cancelled lead-in leaves the player where cancelling paused it.
  if (!self || self->run_ != run || self->state_ != State::listening) co_return false;
  if (player->isPlaying()) player->pause();
  // Polling can overshoot the spot by some milliseconds, so the player is set back exactly on it.
  player->seek(heard);
  co_return true;
}

QCoro::Task<> FixData::follow(std::uint64_t watch) {
  QPointer<FixData> self(this);
  while (true) {
    co_await QCoro::sleepFor(100ms);
    // finish() and cancel() move watch_ on, which ends this loop within one sleep.
    if (!self || self->watch_ != watch || !self->recorder_) co_return;
    const auto state = self->recorder_->state();
    self->setLength(state.framesWritten);
    if (state.deviceLost) {
      self->warn(RecordTexts::deviceGone);
      // A lost device ends the recording as the Stop button does, so what was captured is still
      // placed.
      co_await self->stop();
      co_return;
    }
  }
}

QCoro::Task<> FixData::ending(QPointer<FixData> self) {
  if (self) co_await self->stop();
}

QCoro::Task<> FixData::stop() {
  QPointer<FixData> self(this);
  if (stopping_) {
    co_await qCoro(this, &FixData::stopped);
    co_return;
  }
  if (state_ != State::recording || !recorder_ || !target_) co_return;
  stopping_ = true;
  // finish() gets its own copies, since it empties recorder_ and may clear target_ while it runs.
  co_await finish(recorder_, *target_);
  if (!self) co_return;
  // Cleared before the signal, so whoever waits for stopped() can begin a new recording straight
  // away.
  stopping_ = false;
  if (desk_) desk_->removeEnding(this);
  Q_EMIT stopped();
}

void FixData::stopFromStrip() { QCoro::connect(stop(), this, [] {}); }

QCoro::Task<> FixData::finish(std::shared_ptr<TakeRecorder> recorder, Target target) {
  QPointer<FixData> self(this);
  ++watch_;
  recorder_.reset();
  // From here the recorder and notes are locals, so neither cancel() nor the destructor can
  // discard a take that is being placed.
  const auto notes = std::exchange(notes_, {});
  const auto ended = co_await recorder->stop();
  if (!self) co_return;
  if (ended.error) {
    fail(audioMessage(*ended.error));
    co_return;
  }
  const auto& stopped = *ended.stopped;
  if (stopped.lost)
    warn(RecordTexts::lostAudio);
  const auto* insert = stopped.edit ? std::get_if<Edit::Insert>(&stopped.edit->value) : nullptr;
  // The recorder's edit knows nothing of the spot; placing() fits it to the target, and gives
  // nothing if it can't.
  const auto placing = stopped.edit ? current().placing(*stopped.edit, target.at, target.over) : std::nullopt;
  if (placing && insert && !insert->takes.empty()) {
    const Change change = target.over ? Change::rerecord : Change::record;
    const VezuveVor::Take first = insert->takes.front();
    if (commit_(*placing, change)) {
      // Set before the state, because setState() asks shown(), which needs placed_ to answer done.
      placed_ = std::pair(first.id, change);
      // The length counted by polling gives way to the placed take's own: from 48000 to 144000 is
      // 96000 frames.
      setLength(first.to - first.from);
      setState(State::done);
      const auto package = episode_->package();
      // stop() stays pending until the save is over, so begin() is ignored until then. After this
      // wait only locals are used, as the model may be gone.
      const bool written = co_await OpenEpisode::written(episode_->url());
      // A failed save keeps the notes, so that recovery still finds the take.
      if (written)
        for (const auto& source : stopped.sources) StudioAudio::Recovery::finish(source, package);
      co_return;
    }
  }
  setState(State::idle);
  setTarget(std::nullopt);
  // Something was recorded but is not in the episode: its files and notes stay, and the next
  // opening of the episode brings it back.
  if (stopped.edit) warn(EditTexts::keptAside);
}

void FixData::cancel() {
  // Both numbers move first, so that a lead-in or follower still waiting ends and can't touch the
  // state set below.
  ++run_;
  ++watch_;
  const State was = state_;
  setState(State::idle);
  setTarget(std::nullopt);
  if (was == State::recording && recorder_) {
    if (desk_) desk_->removeEnding(this);
    QCoro::connect(discard(std::exchange(recorder_, {}), std::exchange(notes_, {}), episode_->package()), this, [] {});
  }
  // Only the lead-in started playback, so the player is paused only when that is what was
  // cancelled.
  if (was == State::listening && episode_->player()->isPlaying()) episode_->player()->pause();
}

void FixData::undo() {
  // Without this check, a late press would undo whatever edit came after the take.
  if (shown() != State::done) return;
  episode_->undo();
  setState(State::idle);
  setTarget(std::nullopt);
}

QCoro::Task<> FixData::discard(std::shared_ptr<TakeRecorder> recorder, std::vector<VezuveVor::RecordingNote> notes,
                               VezuveVor::EpisodePackage package) {
  const auto ended = co_await recorder->stop();
  // If the recorder can't be stopped, its files and notes are left in place.
  if (ended.error) co_return;
  for (const auto& note : notes) {
    // A note whose files can't be found is still finished. A file that is already missing is no
    // error.
    if (const auto files = StudioAudio::Recovery::files(note, package)) {
      std::error_code ignored;
      std::filesystem::remove(files->audio, ignored);
      std::filesystem::remove(files->peaks, ignored);
    }
    StudioAudio::Recovery::finish(note.source.id, package);
  }
}

// Lets go of the recorder and notes in memory; nothing on disk is removed here.
void FixData::fail(const QString& text) {
  setState(State::idle);
  setTarget(std::nullopt);
  recorder_.reset();
  notes_.clear();
  warn(text);
}

void FixData::warn(const QString& text) { warn_(text); }

// Observed state: each tells only of a real change.

void FixData::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT stateChanged();
  tellShown();
}

void FixData::setTarget(std::optional<Target> target) {
  if (target_ == target) return;
  target_ = std::move(target);
  Q_EMIT targetChanged();
  tellShown();
}

void FixData::setLength(std::int64_t length) {
  if (length_ == length) return;
  length_ = length;
  Q_EMIT lengthChanged();
  tellShown();
}

// Shown state, strip and marker all derive from the same fields, so each is recomputed and
// compared with what was last told. The new value is stored before its signal, so a handler that
// leads back here doesn't cause the same signal again.
void FixData::tellShown() {
  if (const State now = shown(); now != shownLast_) {
    shownLast_ = now;
    Q_EMIT shownChanged();
  }
  if (auto now = strip(); now != stripLast_) {
    stripLast_ = std::move(now);
    Q_EMIT stripChanged();
  }
  if (auto now = newTake(); now != newTakeLast_) {
    newTakeLast_ = std::move(now);
    Q_EMIT newTakeChanged();
  }
}

}  // namespace Corvane

#include "moc_FixData.cpp"
