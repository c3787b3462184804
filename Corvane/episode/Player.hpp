#pragma once

#include "PlayerError.hpp"

#include "AudioCore/Arrangement.hpp"
#include "AudioCore/Engine.hpp"
#include "StudioAudio/mix/SoundPlay.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QObject>
#include <QUrl>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace StudioAudio {
class SourceSet;
}

namespace Corvane {

// The screens' face of the audio engine: one output engine over its own source set, given the
// arrangement of the episode that should be heard. Every screen reads the playhead and the flags
// here; none talks to the engine. Frames are at 48,000 a second. Main thread only.
class Player : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(bool isAuditioning READ isAuditioning NOTIFY isAuditioningChanged)
  Q_PROPERTY(qint64 length READ length NOTIFY lengthChanged)
  Q_PROPERTY(qint64 restingPosition READ restingPosition NOTIFY restingPositionChanged)
  Q_PROPERTY(QString problemText READ problemText NOTIFY problemChanged)
 public:
  using Engines = std::function<std::expected<AudioCore::Engine, AudioCore::AudioError>(
      std::shared_ptr<AudioCore::Sources>, AudioCore::Engine::MainExecutor)>;

  // The default output device.
  static Engines systemOutput();

  // Makes the source set and the engine; without an engine `problem` is noOutput for good, and
  // only the playhead's resting place moves.
  explicit Player(const Engines& engines = systemOutput(), QObject* parent = nullptr);
  ~Player() override;

  // Makes the engine play the episode: its sources opened, its plan compiled with the voice
  // activity, the processed sound in play swapped in. `length` follows only with showsLength.
  void load(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package,
            const VezuveVor::VoiceActivity& activity, const StudioAudio::SoundPlay& sound, bool showsLength);

  Q_INVOKABLE void play();
  Q_INVOKABLE void pause();
  Q_INVOKABLE void seek(qint64 frame);
  // The playhead now; while playing it moves with the host clock between engine reports, never
  // before the frame playback started from nor past what is loaded.
  Q_INVOKABLE qint64 position() const;
  // The same at a host time, as a fraction of frames.
  double positionAt(std::uint64_t host) const;
  // Plays one file alone from its start at gain 1.
  std::expected<void, PlayerError> audition(const QUrl& file);
  Q_INVOKABLE void stopAudition();

  bool isPlaying() const { return isPlaying_; }
  bool isAuditioning() const { return isAuditioning_; }
  std::int64_t length() const { return length_; }
  std::int64_t loadedLength() const { return loadedLength_; }
  std::optional<PlayerError> problem() const { return problem_; }
  QString problemText() const;
  const std::vector<VezuveVor::EntityID>& missing() const { return missing_; }
  std::int64_t restingPosition() const { return restingPosition_; }
  // The frame the last play started from.
  std::int64_t startsFrom() const { return startsFrom_; }
  // How many arrangements the engine was handed; a load equal to the last hands none.
  std::uint64_t submissions() const { return submissions_; }
  // The engine itself, for the fake output's cycles in tests and for status readings.
  AudioCore::Engine* engine() { return engine_ ? &*engine_ : nullptr; }

 Q_SIGNALS:
  void isPlayingChanged();
  void isAuditioningChanged();
  void lengthChanged();
  void problemChanged();
  void missingChanged();
  void restingPositionChanged();

 private:
  void wake();
  void setPlaying(bool playing);
  void setAuditioning(bool auditioning);
  void setResting(std::int64_t frame);
  // A frame of this play: from where it started to the end of what is loaded.
  double played(double frames) const;

  bool isPlaying_ = false;
  bool isAuditioning_ = false;
  std::int64_t length_ = 0;
  std::int64_t loadedLength_ = 0;
  std::optional<PlayerError> problem_;
  std::vector<VezuveVor::EntityID> missing_;
  std::int64_t restingPosition_ = 0;
  std::unique_ptr<StudioAudio::SourceSet> set_;      // the engine's sources, kept in step with the episode
  mutable std::optional<AudioCore::Engine> engine_;  // reading its state is no change of the player
  std::optional<AudioCore::Arrangement> loaded_;
  std::int64_t startsFrom_ = 0;
  std::uint64_t submissions_ = 0;
};

}  // namespace Corvane
