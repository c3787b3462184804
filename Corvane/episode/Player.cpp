/*
 * Turns an episode into an arrangement for the audio engine and keeps the playhead and flags that
 * the screens read. load() syncs the source set, compiles the plan and submits the arrangement if
 * it differs from the last one. play(), pause() and seek() command the engine and set the flags at
 * once, while wake() later brings them in line with what the engine reports. restingPosition_ is
 * the playhead at rest, and startsFrom_ and loadedLength_ bound the one in motion. Without an
 * engine, load() still measures the episode and seek() still moves the playhead.
 */
#include "Player.hpp"

#include "StudioAudio/mix/SourceSet.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane {

namespace {

// Engine news reaches the main thread as a queued call; a player gone by then hears nothing.
void onMainThread(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

// A frame from an extrapolated position: truncated toward zero, saturated at the 64-bit ends.
std::int64_t wholeFrame(double frames) {
  // Casting NaN or a value beyond the 64-bit range is undefined, so both are caught first: 9.2e18
  // lies just under 2^63, about 9.223e18, and 1234.9 becomes 1234.
  if (std::isnan(frames)) return 0;
  constexpr double top = 9.2e18;
  if (frames >= top) return std::numeric_limits<std::int64_t>::max();
  if (frames <= -top) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(frames);
}

}  // namespace

Player::Engines Player::systemOutput() {
  return [](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::open(std::move(sources), std::move(main));
  };
}

Player::Player(const Engines& engines, QObject* parent)
    : QObject(parent), set_(std::make_unique<StudioAudio::SourceSet>()) {
  auto made = engines ? engines(set_->sources(), onMainThread) : std::unexpected(AudioCore::AudioError::device);
  if (!made) {
    problem_ = PlayerError::noOutput;
    return;
  }
  engine_.emplace(std::move(*made));
  // The wake is delivered under the engine's own lock; the player's work runs a turn later so
  // that whatever it sets off may even let the player go.
  QPointer<Player> self(this);
  engine_->onWake = [self] {
    if (self) QMetaObject::invokeMethod(self.data(), &Player::wake, Qt::QueuedConnection);
  };
}

Player::~Player() = default;

void Player::load(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package,
                  const VezuveVor::VoiceActivity& activity, const StudioAudio::SoundPlay& sound, bool showsLength) {
  auto failed = set_->sync(episode, package);
  if (failed != missing_) {
    missing_ = std::move(failed);
    Q_EMIT missingChanged();
  }
  const VezuveVor::Plan plan = episode.compile(activity);
  loadedLength_ = plan.length;
  if (showsLength && plan.length != length_) {
    length_ = plan.length;
    Q_EMIT lengthChanged();
  }
  AudioCore::Arrangement arrangement = set_->arrangement(plan, episode, sound);
  // Slots are released before the equality check below, so they go back to the engine even when
  // the arrangement is unchanged.
  for (const std::uint32_t slot : set_->letGo(sound))
    if (engine_) engine_->release(slot);
  if (loaded_ && *loaded_ == arrangement) return;
  loaded_ = std::move(arrangement);
  if (engine_) {
    engine_->submit(*loaded_);
    ++submissions_;
  }
}

void Player::play() {
  if (!engine_ || loadedLength_ <= 0) return;
  // At or past the end, play starts over: resting at 48,000 of 48,000 goes to 0, and seek() has
  // updated restingPosition_ by the next line.
  if (restingPosition_ >= loadedLength_) seek(0);
  startsFrom_ = restingPosition_;
  engine_->play();
  setPlaying(true);
}

void Player::pause() {
  if (!engine_) return;
  engine_->pause();
  setPlaying(false);
  setResting(wholeFrame(played(static_cast<double>(engine_->state().position))));
}

void Player::seek(qint64 frame) {
  // Without an output the playhead still goes where it was put.
  const std::int64_t clamped = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(loadedLength_, 0));
  if (engine_) engine_->seek(clamped);
  // Moves the lower bound of played() too: after a seek from 5,000 back to 1,000 during play, the
  // old bound would hold the reported position at 5,000.
  startsFrom_ = clamped;
  setResting(clamped);
}

qint64 Player::position() const { return wholeFrame(positionAt(AudioCore::HostTime::now())); }

double Player::positionAt(std::uint64_t host) const {
  if (!isPlaying_ || !engine_) return static_cast<double>(restingPosition_);
  const AudioCore::EngineState state = engine_->state();
  const double frames = state.positionAt(host);
  // The engine may have stopped before wake() has run; its frame is then given as it is.
  return state.playing ? played(frames) : frames;
}

double Player::played(double frames) const {
  // The upper bound is never below the lower, which std::clamp requires: when a load shortens the
  // episode to 1,000 frames after a start at 2,000, the position stays 2,000.
  return std::clamp(frames, static_cast<double>(startsFrom_),
                    static_cast<double>(std::max(loadedLength_, startsFrom_)));
}

std::expected<void, PlayerError> Player::audition(const QUrl& file) {
  if (!engine_) return std::unexpected(PlayerError::noOutput);
  auto slot = set_->slot(file.toLocalFile().toStdString());
  if (!slot) return std::unexpected(PlayerError::unreadable);
  engine_->audition(*slot, 0, 1.0f);
  setAuditioning(true);
  return {};
}

void Player::stopAudition() {
  if (engine_) engine_->stopAudition();
  setAuditioning(false);
}

QString Player::problemText() const { return problem_ ? message(*problem_) : QString(); }

void Player::wake() {
  if (!engine_) return;
  const AudioCore::EngineState state = engine_->state();
  // After pause() the flags already agree, so the resting place it set is kept.
  if (state.playing != isPlaying_) {
    setPlaying(state.playing);
    // Stopped by itself, as at the end of the episode: rest where the engine stopped.
    if (!state.playing) setResting(state.position);
  }
  if (state.auditioning != isAuditioning_) setAuditioning(state.auditioning);
}

void Player::setPlaying(bool playing) {
  if (isPlaying_ == playing) return;
  isPlaying_ = playing;
  Q_EMIT isPlayingChanged();
}

void Player::setAuditioning(bool auditioning) {
  if (isAuditioning_ == auditioning) return;
  isAuditioning_ = auditioning;
  Q_EMIT isAuditioningChanged();
}

void Player::setResting(std::int64_t frame) {
  if (restingPosition_ == frame) return;
  restingPosition_ = frame;
  Q_EMIT restingPositionChanged();
}

}  // namespace Corvane

#include "moc_Player.cpp"
