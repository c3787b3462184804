/*
 * Keeps the mix model in step with the open episode. Signals from the episode, its sound and its
 * player become shownChanged or listenChanged, and while the screen shows, a changed snapshot also
 * starts a new measurement. Edits go out through setSound or apply on the episode, and the views
 * then read the derived values again. Tuning and measuring are coroutines that hand the audio work
 * to background() and write their results through the setters; both look at a guarded pointer and
 * a stop request after waiting, so a late result is dropped.
 */
#include "MixData.hpp"
#include "Utf8Text.hpp"

#include "Background.hpp"
#include "BackendRebuild.hpp"
#include "ExportData.hpp"
#include "MixFormat.hpp"
#include "MixTexts.hpp"
#include "OpenEpisode.hpp"
#include "StarterSound.hpp"

#include <QCoroTimer>
#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::StudioSound;
using VezuveVor::Track;

using Utf8::text;

bool cancelled(const StudioAudio::ExportError& error) {
  return error.kind == StudioAudio::ExportError::Kind::cancelled;
}

}  // namespace

// The braces fill the members in declaration order: mix, voices, settle, rebuild. poll and polls
// are left out and keep their defaults of 3000 ms and 180, so a member added between them would
// shift the values.
MixData::Work MixData::Work::studio() {
  return {[](const Episode& episode, const VezuveVor::EpisodePackage& package, const VezuveVor::VoiceActivity& activity,
             const SoundWorks::Made& made, std::stop_token stop) {
            return StudioAudio::measureMix(episode, package, activity, made, std::move(stop));
          },
          [](const Episode& episode, const VezuveVor::EpisodePackage& package, std::stop_token stop) {
            return StudioAudio::measureVoices(episode, package, std::move(stop));
          },
          std::chrono::milliseconds(300),
          BackendRebuild::studio()};
}

MixData::MixData(std::shared_ptr<OpenEpisode> episode) : MixData(std::move(episode), Start{}) {}

MixData::MixData(std::shared_ptr<OpenEpisode> episode, Start start)
    : MixData(std::move(episode), std::move(start), Work::studio()) {}

MixData::MixData(std::shared_ptr<OpenEpisode> episode, Start start, Work work, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      work_(std::move(work)),
      advanced_(start.advanced),
      picked_(std::move(start.picked)),
      tuning_(start.tuning),
      reading_(std::move(start.reading)),
      measures_(start.measures) {
  const auto changed = [this] { episodeChanged(); };
  connect(episode_.get(), &OpenEpisode::historyChanged, this, changed);
  connect(episode_.get(), &OpenEpisode::activityChanged, this, changed);
  SoundWorks* sound = episode_->sound();
  connect(sound, &SoundWorks::stateChanged, this, changed);
  connect(sound, &SoundWorks::madeChanged, this, changed);
  connect(sound, &SoundWorks::readyChanged, this, changed);
  // The before/after switch and the player's length are no part of Measured, so these two only
  // refresh the views and skip the snapshot comparison.
  connect(sound, &SoundWorks::afterChanged, this, &MixData::shownChanged);
  connect(episode_->player(), &Player::lengthChanged, this, &MixData::shownChanged);
  connect(episode_->player(), &Player::isPlayingChanged, this, &MixData::listenChanged);
  connect(this, &MixData::shownChanged, this, &MixData::listenChanged);
}

MixData::~MixData() {
  if (tuningStop_) tuningStop_->request_stop();
  // A rebuild under way ends its transfers; nothing it hears later reaches the episode.
  if (rebuildStop_) rebuildStop_->request_stop();
  stopMeasuring();
}

void MixData::setAdvanced(bool advanced) {
  if (advanced_ == advanced) return;
  advanced_ = advanced;
  Q_EMIT advancedChanged();
}

void MixData::setPicked(std::optional<EntityID> picked) {
  if (picked_ == picked) return;
  picked_ = std::move(picked);
  Q_EMIT pickedChanged();
  Q_EMIT shownChanged();
}

void MixData::setTuning(Tuning tuning) {
  if (tuning_ == tuning) return;
  tuning_ = tuning;
  Q_EMIT tuningChanged();
  Q_EMIT shownChanged();
}

void MixData::setReading(Reading reading) {
  if (reading_ == reading) return;
  reading_ = std::move(reading);
  // Raised before the signal, because readingChanged also notifies readingSerial and a view that
  // reads it then must find the new number.
  ++readingSerial_;
  Q_EMIT readingChanged();
  Q_EMIT shownChanged();
}

void MixData::setEchoier(std::set<EntityID> echoier) {
  if (echoier_ == echoier) return;
  echoier_ = std::move(echoier);
  Q_EMIT echoierChanged();
  Q_EMIT shownChanged();
}

void MixData::setHeldStrength(std::optional<int> strength) {
  if (heldStrength_ == strength) return;
  heldStrength_ = strength;
  Q_EMIT heldStrengthChanged();
  Q_EMIT shownChanged();
}

bool MixData::after() const { return episode_->sound()->after(); }

void MixData::setAfter(bool after) { episode_->sound()->setAfter(after); }

void MixData::episodeChanged() {
  Q_EMIT shownChanged();
  // Many signals leave the measured input as it was. Progress from 0.3 to 0.4, for example, gives
  // an equal snapshot, since Measured keeps only whether the state is failed, so the measurement
  // under way goes on.
  if (shownOnScreen_ && measuringKey_ != measured()) restartMeasuring();
}

// A voice track counts only once a take lies on it. The order is that of the episode's tracks.
std::vector<Track> MixData::voices(const Episode& episode) {
  std::vector<Track> voices;
  for (const Track& track : episode.tracks) {
    if (track.kind != Track::Kind::voice) continue;
    if (std::ranges::any_of(episode.takes, [&](const auto& take) { return take.track == track.id; }))
      voices.push_back(track);
  }
  return voices;
}

// An unnamed voice is numbered by its place among all voice tracks, including those without takes
// that voices() leaves out, so its number doesn't move when another track gets its first take.
// With voice, music, voice, the last is number 2. A track not found in the episode gets 1.
QString MixData::name(const Track& track) const {
  if (!track.name.empty()) return QString::fromStdString(track.name);
  int number = 1;
  int seen = 0;
  for (const Track& other : episode_->episode().tracks) {
    if (other.kind != Track::Kind::voice) continue;
    ++seen;
    if (other.id == track.id) {
      number = seen;
      break;
    }
  }
  return text(MixTexts::voice) + QString::number(number);
}

QString MixData::tag(const Track& track) const {
  QString tag = name(track) + text(MixTexts::tagSeparator);
  if (reading_.kind == Reading::Kind::measured) {
    // Dereferenced without a check, so a Reading of kind measured must carry its value, as
    // Reading::of makes it.
    const auto& loudness = reading_.measured->voices;
    // A voice with no entry or an infinite loudness loses only this part of its tag; the name and
    // strength still show.
    if (const auto found = loudness.find(track.id); found != loudness.end() && std::isfinite(found->second))
      tag += ExportData::signedText(found->second, QLocale()) + text(MixTexts::tagLufs);
  }
  // This is the committed strength, not heldStrength_, so the tags keep the old number until
  // releaseStrength.
  tag += QString::number(settings().strengthOf(track.id));
  tag += text(echoier_.contains(track.id) ? MixTexts::percentMoreEcho : MixTexts::percent);
  return tag;
}

StudioSound MixData::settings() const { return OpenEpisode::soundOf(episode_->episode()); }

std::optional<int> MixData::target() const {
  const StudioSound sound = settings();
  // toggle switches loudness alone and leaves sound.target as it is, so the earlier target comes
  // back when the step is switched on again.
  if (!sound.loudness) return std::nullopt;
  return sound.target;
}

const std::vector<int>& MixData::targets() {
  static const std::vector<int> offered{-1600, -1400, -1800, -2300};
  return offered;
}

void MixData::finish(int target) {
  episode_->setSound([target](StudioSound& sound) {
    // Switched on together with the target, because target() reports none while loudness is off.
    sound.loudness = true;
    sound.target = target;
  });
}

QString MixData::preset() const {
  const auto count = voices(episode_->episode()).size();
  if (count <= 1) return text(MixTexts::soloVoice);
  return text(MixTexts::voicesMatched).arg(count);
}

int MixData::strength() const {
  // A strength being held wins over the settings; after it comes the picked voice's strength, then
  // the general one.
  if (heldStrength_) return *heldStrength_;
  const StudioSound sound = settings();
  return picked_ ? sound.strengthOf(*picked_) : sound.strength;
}

QString MixData::strengthLabel() const {
  if (voices(episode_->episode()).size() <= 1) return text(MixTexts::strength);
  return text(picked_ ? MixTexts::strengthPicked : MixTexts::strengthAll);
}

void MixData::releaseStrength() {
  if (!heldStrength_) return;
  // Copied out first, since the next call clears heldStrength_ and strength() then reads the
  // settings again.
  const int value = *heldStrength_;
  setHeldStrength(std::nullopt);
  // With fewer than two voices a pick left from before is ignored, and the value is set with no
  // voice, as setStrengthForAll does.
  const std::optional<EntityID> voice = voices(episode_->episode()).size() >= 2 ? picked_ : std::nullopt;
  episode_->setSound([value, voice](StudioSound& sound) { sound = sound.withStrength(value, voice); });
}

std::optional<int> MixData::making() const { return making(episode_->sound()->state()); }

std::optional<int> MixData::making(const SoundWorks::State& state) {
  if (state.kind != SoundWorks::State::Kind::working) return std::nullopt;
  // A fraction of 0.125 gives 12.5 and shows as 13; one of 1.2 is clamped and shows as 100.
  return int(std::lround(std::clamp(state.fraction, 0.0, 1.0) * 100.0));
}

std::vector<VezuveVor::Clip> MixData::musicClips() const {
  const Episode& episode = episode_->episode();
  std::vector<VezuveVor::Clip> clips;
  for (const auto& clip : episode.clips) {
    const Track* track = episode.track(clip.track);
    if (track && track->kind == Track::Kind::music) clips.push_back(clip);
  }
  return clips;
}

QString MixData::musicNames() const {
  const Episode& episode = episode_->episode();
  QStringList names;
  for (const auto& clip : musicClips()) {
    const auto* source = episode.source(clip.source);
    if (!source) continue;
    QString name;
    // A starter sound shows its title; another source shows its name without the last extension,
    // so "a.b.mp3" gives "a.b".
    if (const auto starter = StarterSound::fromRawValue(source->name)) {
      name = starter->title();
    } else {
      name = QString::fromStdString(source->name);
      // A dot in first place is kept, as cutting there would leave an empty name: ".mp3" stays
      // whole.
      if (const auto dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
    }
    if (!name.isEmpty() && !names.contains(name)) names << name;
  }
  return MixFormat::listed(names);
}

bool MixData::ducking() const {
  const auto clips = musicClips();
  // all_of is true for an empty list, so an episode without music has to be ruled out first. One
  // clip that isn't ducked makes the whole answer false.
  return !clips.empty() && std::ranges::all_of(clips, [](const auto& clip) { return clip.duck < 0; });
}

void MixData::toggleDucking() {
  // Mixed clips are brought to one value: with clips at -1200 and 0, ducking() is false, the value
  // is -1200 and only the second clip is edited. The next call finds both ducked and sets both to
  // 0.
  const int duck = ducking() ? 0 : -1200;
  std::vector<VezuveVor::Edit> edits;
  for (auto clip : musicClips()) {
    if (clip.duck == duck) continue;
    clip.duck = duck;
    edits.push_back(VezuveVor::Edit::setClip(std::move(clip)));
  }
  // The list is empty only when there are no music clips, and then no empty batch is applied.
  if (edits.empty()) return;
  // A refused edit is dropped: the episode stays as it was.
  (void)episode_->apply(VezuveVor::Edit::batch(std::move(edits)), Change::duck);
}

std::vector<Processor> MixData::processors() const { return Processor::rows(settings(), strength()); }

void MixData::toggle(Processor::Step step) {
  episode_->setSound([step](StudioSound& sound) {
    // path() points to the step's own member in StudioSound, which has an on flag. The step
    // without a path is loudness, a plain bool in the settings.
    if (const auto path = step.path())
      (sound.*path).on = !(sound.*path).on;
    else
      sound.loudness = !sound.loudness;
  });
}

void MixData::toggle(const QString& step) {
  // A name that matches no step does nothing.
  if (const auto found = Processor::Step::fromRawValue(step.toStdString())) toggle(*found);
}

void MixData::tune() {
  // A second call is dropped while one tuning runs; a failed one can be tried again.
  if (tuning_ == Tuning::working) return;
  const Episode& episode = episode_->episode();
  if (voices(episode).empty()) return;
  setTuning(Tuning::working);
  if (tuningStop_) tuningStop_->request_stop();
  tuningStop_ = std::make_shared<std::stop_source>();
  runTuning(this, episode, episode_->package(), work_.voices, tuningStop_);
}

// Static, with its arguments taken by value: the coroutine owns its episode, package and stop
// source, and can finish after the model has gone.
QCoro::Task<> MixData::runTuning(QPointer<MixData> self, Episode episode, VezuveVor::EpisodePackage package,
                                 Work::MeasureVoices measureVoices, std::shared_ptr<std::stop_source> stop) {
  const auto measuring = [=] { return measureVoices(episode, package, stop->get_token()); };
  const auto recorded = co_await background(measuring);
  // The episode closed meanwhile: the tuning changes nothing.
  if (!self || stop->stop_requested()) co_return;
  std::vector<std::pair<EntityID, StudioSound::Recorded>> pairs;
  if (recorded) {
    for (const Track& track : MixData::voices(episode))
      if (const auto found = recorded->find(track.id); found != recorded->end())
        pairs.emplace_back(track.id, found->second);
  }
  // Reached both when the measurement gave an error and when it holds none of the episode's
  // voices.
  if (pairs.empty()) {
    self->setTuning(Tuning::failed);
    co_return;
  }
  self->setEchoier(StudioSound::echoier(pairs));
  // tuned works on the settings as they stand now, not on those in the episode copied when the
  // tuning began.
  self->episode_->setSound([&pairs](StudioSound& sound) { sound = sound.tuned(pairs); });
  self->setAfter(true);
  // Set last, so the tuning reads as working until its results are in place.
  self->setTuning(Tuning::idle);
}

MixData::Measured MixData::measured() const {
  const SoundWorks* sound = episode_->sound();
  return {episode_->episode(), sound->made(), sound->ready(), sound->state().kind == SoundWorks::State::Kind::failed};
}

QCoro::Task<> MixData::measure(std::stop_token stop) {
  if (!measures_) co_return;
  QPointer<MixData> self(this);
  const Measured snapshot = measured();
  // Looked at before ready, so a failed sound shows as failed and doesn't stay at measuring.
  if (snapshot.failed) co_return setReading({Reading::Kind::failed});
  setReading({Reading::Kind::measuring});
  // The reading stays at measuring. While the screen shows, readyChanged brings a different
  // snapshot, and that starts the next run.
  if (!snapshot.ready) co_return;
  // Each new snapshot stops the run before it, so with a settle of 300 ms, edits 100 ms apart lead
  // to one measurement, begun 300 ms after the last.
  co_await QCoro::sleepFor(work_.settle);
  if (!self || stop.stop_requested()) co_return;
  // Everything the work needs is copied into the closure here, so it doesn't reach into the model
  // from another thread.
  const auto mixing = [work = work_.mix, snapshot, package = episode_->package(), activity = episode_->activity(),
                       stop] { return work(snapshot.episode, package, activity, snapshot.made, stop); };
  const auto result = co_await background(mixing);
  if (!self || stop.stop_requested()) co_return;
  if (result) co_return self->setReading(Reading::of(*result));
  if (result.error().kind == StudioAudio::ExportError::Kind::nothingToExport)
    co_return self->setReading({Reading::Kind::empty});
  // A cancelled run leaves the reading as it is, since being stopped says nothing about the mix.
  if (cancelled(result.error())) co_return;
  self->setReading({Reading::Kind::failed});
}

void MixData::appear() {
  // Called while shownOnScreen_ is still false, so a signal sent during it only refreshes the
  // views, and the first measurement starts below.
  episode_->makeSound();
  shownOnScreen_ = true;
  restartMeasuring();
}

void MixData::disappear() {
  shownOnScreen_ = false;
  stopMeasuring();
}

void MixData::stopMeasuring() {
  if (measuringStop_) measuringStop_->request_stop();
  measuringStop_.reset();
  measuringKey_.reset();
}

void MixData::restartMeasuring() {
  stopMeasuring();
  measuringKey_ = measured();
  measuringStop_ = std::make_shared<std::stop_source>();
  runMeasuring(this, measuringStop_);
}

QCoro::Task<> MixData::runMeasuring(QPointer<MixData> self, std::shared_ptr<std::stop_source> stop) {
  // The stop source is held here, so the run can look at it after the model has gone.
  if (self) co_await self->measure(stop->get_token());
}

}  // namespace Corvane

#include "moc_MixData.cpp"
