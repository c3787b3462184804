#pragma once

#include "Processor.hpp"
#include "RebuildService.hpp"
#include "SoundWorks.hpp"

#include "AudioCore/Loudness.hpp"
#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/mix/MixReading.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace Corvane {

class OpenEpisode;
class Transfer;

// The mix stage's model of one open episode: it measures the mix against the loudness target
// off the main thread, tunes the processing from what each voice recorded, holds the strength
// for all voices or a picked one, ducks the music under the voices, chooses the finishing target
// and writes every text and colour the stage shows. It never changes the episode itself: the
// Studio sound settings change through OpenEpisode::setSound and the music's ducking through
// OpenEpisode::apply, each one undo step. Main thread only.
class MixData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The episode screen makes the mix stage's model.")
  Q_PROPERTY(bool advanced READ advanced WRITE setAdvanced NOTIFY advancedChanged)
  Q_PROPERTY(int tuningKind READ tuningKind NOTIFY tuningChanged)
  Q_PROPERTY(int readingKind READ readingKind NOTIFY readingChanged)
  Q_PROPERTY(int readingSerial READ readingSerial NOTIFY readingChanged)
  Q_PROPERTY(QVariantMap music READ musicCard NOTIFY shownChanged)
  Q_PROPERTY(bool after READ after WRITE setAfter NOTIFY shownChanged)
  Q_PROPERTY(QString preset READ preset NOTIFY shownChanged)
  Q_PROPERTY(int strength READ strength NOTIFY shownChanged)
  Q_PROPERTY(QString strengthLabel READ strengthLabel NOTIFY shownChanged)
  Q_PROPERTY(int making READ makingOrNone NOTIFY shownChanged)
  Q_PROPERTY(QString musicNames READ musicNames NOTIFY shownChanged)
  Q_PROPERTY(bool hasMusic READ hasMusic NOTIFY shownChanged)
  Q_PROPERTY(bool ducking READ ducking NOTIFY shownChanged)
  Q_PROPERTY(QVariantList processors READ processorRows NOTIFY shownChanged)
  Q_PROPERTY(QVariantList finishRows READ finishRows NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap loudness READ loudnessCard NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap bar READ bar NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap banner READ banner NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap listen READ listen NOTIFY listenChanged)
  Q_PROPERTY(QVariantMap advancedHeader READ advancedHeader NOTIFY advancedChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QVariantMap card READ card NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap soundSwitch READ soundSwitch NOTIFY shownChanged)

 public:
  enum class Tuning { idle, working, failed };

  // The latest measurement of the mix.
  struct Reading {
    enum class Kind { measured, measuring, empty, failed };
    Kind kind = Kind::measuring;
    std::optional<StudioAudio::MixReading> measured;  // with `measured` only
    static Reading of(StudioAudio::MixReading reading) { return {Kind::measured, std::move(reading)}; }
    bool operator==(const Reading&) const = default;
  };

  // Everything a measurement depends on; a new one restarts the measuring.
  struct Measured {
    VezuveVor::Episode episode;
    SoundWorks::Made made;
    bool ready = false;
    bool failed = false;
    bool operator==(const Measured&) const = default;
  };

  // The studio audio services' work, replaceable in tests, and the wait that merges quick runs
  // of edits into one measurement.
  struct Work {
    using MeasureMix = std::function<std::expected<StudioAudio::MixReading, StudioAudio::ExportError>(
        const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, const VezuveVor::VoiceActivity&,
        const SoundWorks::Made&, std::stop_token)>;
    using MeasureVoices = std::function<std::expected<
        std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>, StudioAudio::ExportError>(
        const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, std::stop_token)>;
    MeasureMix mix;
    MeasureVoices voices;
    std::chrono::milliseconds settle{300};
    // The hosted voice rebuild (none: every rebuild fails as unreachable), the wait between two
    // looks at a job and the most looks before it counts as stuck.
    std::shared_ptr<RebuildService> rebuild;
    std::chrono::milliseconds poll{3000};
    int polls = 180;
    static Work studio();
  };

  // What the Studio sound card shows of the voice rebuild.
  struct RebuildPhase {
    enum class Kind { idle, confirm, uploading, working, failed };
    Kind kind = Kind::idle;
    std::int64_t minutes = 0;  // with `confirm`
    QString message;           // with `failed`
    bool operator==(const RebuildPhase&) const = default;
  };

  struct Start {
    bool advanced = false;
    std::optional<VezuveVor::EntityID> picked;
    Tuning tuning = Tuning::idle;
    Reading reading;
    bool measures = true;  // false: measure() does nothing
  };

  explicit MixData(std::shared_ptr<OpenEpisode> episode);
  MixData(std::shared_ptr<OpenEpisode> episode, Start start);
  MixData(std::shared_ptr<OpenEpisode> episode, Start start, Work work, QObject* parent = nullptr);
  // Stops a tuning and a rebuild under way: one that ends after this changes nothing.
  ~MixData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }

  bool advanced() const { return advanced_; }
  void setAdvanced(bool advanced);
  const std::optional<VezuveVor::EntityID>& picked() const { return picked_; }
  void setPicked(std::optional<VezuveVor::EntityID> picked);
  Tuning tuning() const { return tuning_; }
  int tuningKind() const { return int(tuning_); }
  const Reading& reading() const { return reading_; }
  int readingKind() const { return int(reading_.kind); }
  // Grows with every new reading, so views that reduce its shape know to again.
  int readingSerial() const { return readingSerial_; }
  const std::set<VezuveVor::EntityID>& echoier() const { return echoier_; }
  const std::optional<int>& heldStrength() const { return heldStrength_; }
  void setHeldStrength(std::optional<int> strength);
  // The before/after switch of the episode's Studio sound runner.
  bool after() const;
  void setAfter(bool after);

  // Voices and names.
  static std::vector<VezuveVor::Track> voices(const VezuveVor::Episode& episode);
  QString name(const VezuveVor::Track& track) const;
  QString tag(const VezuveVor::Track& track) const;

  // The settings as the setter sees them, and the loudness target.
  VezuveVor::StudioSound settings() const;
  std::optional<int> target() const;
  static const std::vector<int>& targets();
  Q_INVOKABLE void finish(int target);

  QString preset() const;
  int strength() const;
  QString strengthLabel() const;
  // Commits the held strength as one step, for the picked voice when there are two or more.
  Q_INVOKABLE void releaseStrength();
  Q_INVOKABLE void holdStrength(int strength) { setHeldStrength(strength); }
  std::optional<int> making() const;
  // The runner's progress as a whole percentage while it works, halves away from zero.
  static std::optional<int> making(const SoundWorks::State& state);
  int makingOrNone() const { return making().value_or(-1); }

  std::vector<VezuveVor::Clip> musicClips() const;
  bool hasMusic() const { return !musicClips().empty(); }
  QString musicNames() const;
  bool ducking() const;
  Q_INVOKABLE void toggleDucking();

  // The processor chain, and one step switched on or off as one step.
  std::vector<Processor> processors() const;
  void toggle(Processor::Step step);
  Q_INVOKABLE void toggle(const QString& step);
  Q_INVOKABLE void toggleAdvanced() { setAdvanced(!advanced_); }

  // The loudness shown, as the before/after switch stands, and its row texts.
  std::optional<AudioCore::Loudness> shown() const;
  std::optional<QString> peakText() const;
  std::optional<QString> rangeText() const;
  std::optional<QString> floorText() const;

  // Tuning and measuring.
  Q_INVOKABLE void tune();
  Measured measured() const;
  // Measures the mix once and sets the reading; a stopped run writes nothing.
  QCoro::Task<> measure(std::stop_token stop = {});
  // The screen came on: the episode makes processed sound from now on, and the mix is kept
  // measured, again whenever the snapshot changes, until the screen goes.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();

  // What the views show, every text and colour chosen here.
  QVariantList processorRows() const;
  QVariantList finishRows() const;
  QVariantMap loudnessCard() const;
  QVariantMap bar() const;
  QVariantMap musicCard() const;
  QVariantMap banner() const;
  QVariantMap listen() const;
  QVariantMap advancedHeader() const;
  static QVariantMap texts();
  // The mix shape as `count` bars: each the loudest of its share of the shape.
  static std::vector<double> bars(const std::vector<double>& shape, int count);
  Q_INVOKABLE QVariantList bars(int count) const;
  // "0:12 / 1:04": the position clamped to the length, then the length.
  static QString listenTime(std::int64_t position, std::int64_t length);
  // The played fraction: the position clamped to the length (at least one frame) over it.
  static double played(std::int64_t position, std::int64_t length);
  Q_INVOKABLE QVariantMap playhead() const;
  Q_INVOKABLE void togglePlay();
  // The episode's length in whole minutes, rounded up.
  static std::int64_t minutes(std::int64_t frames);

  // Studio sound on or off, one step, and the strength for all voices (the edit bar's switch).
  Q_INVOKABLE void toggleStudioSound();
  Q_INVOKABLE void setStrengthForAll(int strength);
  // The voice chip: picks the voice, or picks none when it is the picked one.
  Q_INVOKABLE void pickVoice(const QString& track);
  QVariantMap card() const;
  QVariantMap soundSwitch() const;

  // The hosted voice rebuild. Each job carries a generation: one that was cancelled, or that a
  // later job replaced, changes neither the phase nor the episode afterwards.
  const RebuildPhase& rebuildPhase() const { return rebuildPhase_; }
  const std::optional<QString>& activeRebuildJobId() const { return activeRebuildJobId_; }
  // The voice sources' length in minutes (seconds rounded half up, at least 1; minutes rounded up).
  static std::int64_t voiceMinutes(const VezuveVor::Episode& episode);
  Q_INVOKABLE void askRebuild();
  int rebuildPhaseKind() const { return int(rebuildPhase_.kind); }
  Q_INVOKABLE void startRebuild();
  Q_INVOKABLE void cancelRebuild();
  Q_INVOKABLE void undoRebuild();
  Q_INVOKABLE void listenToGuarded();
  QString guardedTimesText() const;
  // The edited-timeline position of a guarded spot.
  static std::int64_t guardedPosition(const VezuveVor::Episode& episode,
                                      const VezuveVor::StudioSound::Rebuild::GuardedSpot& spot);

 Q_SIGNALS:
  void advancedChanged();
  void pickedChanged();
  void tuningChanged();
  void readingChanged();
  void echoierChanged();
  void heldStrengthChanged();
  // Anything the views derive from the episode, its sound or this model changed.
  void shownChanged();
  // What the listen row shows changed: with every `shownChanged`, and alone when playback starts
  // or stops, which changes nothing else on the screen.
  void listenChanged();

 private:
  void setTuning(Tuning tuning);
  void setReading(Reading reading);
  void setEchoier(std::set<VezuveVor::EntityID> echoier);
  void episodeChanged();
  void restartMeasuring();
  void stopMeasuring();
  static QCoro::Task<> runTuning(QPointer<MixData> self, VezuveVor::Episode episode, VezuveVor::EpisodePackage package,
                                 Work::MeasureVoices measureVoices, std::shared_ptr<std::stop_source> stop);
  static QCoro::Task<> runMeasuring(QPointer<MixData> self, std::shared_ptr<std::stop_source> stop);
  void setRebuildPhase(RebuildPhase phase);
  struct RebuildFailure;
  struct Rebuilt;
  static QCoro::Task<> runRebuild(QPointer<MixData> self, std::uint64_t generation,
                                  std::vector<VezuveVor::Source> sources, std::optional<QString> language,
                                  std::int64_t minutes);
  static QCoro::Task<std::expected<Rebuilt, RebuildFailure>> rebuildOne(QPointer<MixData> self,
                                                                       std::uint64_t generation,
                                                                       VezuveVor::Source source,
                                                                       std::optional<QString> language);
  bool live(std::uint64_t generation) const { return rebuildGeneration_ == generation; }
  void releaseJob(const QString& id);

  std::shared_ptr<OpenEpisode> episode_;
  Work work_;
  bool advanced_;
  std::optional<VezuveVor::EntityID> picked_;
  Tuning tuning_;
  Reading reading_;
  int readingSerial_ = 0;
  std::set<VezuveVor::EntityID> echoier_;
  std::optional<int> heldStrength_;
  bool measures_;
  std::shared_ptr<std::stop_source> tuningStop_;
  // The screen's measuring task while it shows, and the snapshot it measures.
  bool shownOnScreen_ = false;
  std::shared_ptr<std::stop_source> measuringStop_;
  std::optional<Measured> measuringKey_;
  RebuildPhase rebuildPhase_;
  std::uint64_t rebuildGeneration_ = 0;
  bool rebuildRunning_ = false;
  std::optional<QString> activeRebuildJobId_;
  std::shared_ptr<Transfer> transfer_;
  std::shared_ptr<std::stop_source> rebuildStop_;
};

}  // namespace Corvane
