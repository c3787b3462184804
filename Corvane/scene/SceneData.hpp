#pragma once

#include "Reveal.hpp"
#include "ClipRender.hpp"
#include "ClipsData.hpp"
#include "ClipSound.hpp"
#include "MediaJob.hpp"
#include "SceneArt.hpp"
#include "ProducerData.hpp"
#include "RecordInput.hpp"
#include "StudioSetup.hpp"

#include <AudioCore/AudioCore.hpp>
#include <AudioCore/Capture.hpp>
#include <VezuveVor/base/EntityID.hpp>
#include <VezuveVor/document/Moment.hpp>
#include <VezuveVor/document/SceneVideo.hpp>
#include <VezuveVor/words/SpeechMatch.hpp>
#include <VezuveVor/words/MomentWords.hpp>
#include <VezuveVor/words/ProducerReading.hpp>

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Corvane {

class Desk;
class OpenEpisode;

// The scene video's model over the open episode: the script the Producer writes (or that is cut
// from a clip), one take of the whole script read aloud with the line being read lit, the take's
// dictated words as captions, what stands behind the voice, the drawn scenes of the hosted media
// service, the preview through the studio's player and the vertical video made by the clip
// renderer. It keeps no copy of the scene: it reads the open episode and changes it by one
// "Scene Video" undo step per change. Main thread only.
class SceneData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the episode screen with the clips stage")
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(bool hasTopClip READ hasTopClip NOTIFY changed)
  Q_PROPERTY(QString palette READ palette NOTIFY changed)
  Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
  Q_PROPERTY(int current READ currentValue NOTIFY changed)
  Q_PROPERTY(int making READ makingValue NOTIFY changed)
  Q_PROPERTY(bool shownInFileManager READ shownInFileManager NOTIFY changed)
  Q_PROPERTY(QString showSavedTitle READ showSavedTitle NOTIFY changed)
  Q_PROPERTY(QString problem READ problemText NOTIFY changed)
  Q_PROPERTY(bool playing READ playing NOTIFY changed)
  Q_PROPERTY(QString empty READ emptyText NOTIFY changed)
  Q_PROPERTY(QString lengthTag READ lengthTag NOTIFY changed)
  Q_PROPERTY(bool canWrite READ canWrite NOTIFY changed)
  Q_PROPERTY(bool canMake READ canMake NOTIFY changed)
  Q_PROPERTY(bool writing READ writing NOTIFY changed)
  Q_PROPERTY(bool isRecorded READ isRecorded NOTIFY changed)
  Q_PROPERTY(bool unheard READ unheard NOTIFY changed)
  Q_PROPERTY(QString behind READ behindName NOTIFY changed)
  Q_PROPERTY(QStringList behinds READ behindNames NOTIFY changed)
  Q_PROPERTY(QString captions READ captionsName NOTIFY changed)
  Q_PROPERTY(QString captionSize READ captionSizeName NOTIFY changed)
  Q_PROPERTY(QVariantList lines READ lineRows NOTIFY changed)
  Q_PROPERTY(bool hasSaved READ hasSaved NOTIFY changed)
  Q_PROPERTY(QString savedText READ savedText NOTIFY changed)
  Q_PROPERTY(QString recordedText READ recordedText NOTIFY changed)
  Q_PROPERTY(QString phoneNote READ phoneNote NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QString artState READ artStateName NOTIFY changed)
  Q_PROPERTY(QString artTag READ artTag NOTIFY changed)
  Q_PROPERTY(bool hasArt READ hasArt NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY frameChanged)
  Q_PROPERTY(QString voiceId READ voiceId NOTIFY changed)

 public:
  // The microphone and the speech services; live() is the studio's own.
  struct Input {
    std::function<QCoro::Task<bool>()> allowed;
    // The chosen microphone's one channel; none without a microphone.
    std::function<std::expected<std::optional<AudioCore::Capture>, AudioCore::AudioError>()> capture;
    // Heard words of a take file while it grows, in a language code, until the stop is asked.
    std::function<std::unique_ptr<RecordStream<HeardWords>>(std::filesystem::path, std::string, std::stop_token)>
        hear;
    // The finished file's timed words; none when it could not be dictated.
    std::function<QCoro::Task<std::optional<std::vector<VezuveVor::TimedWord>>>(std::filesystem::path, std::string)>
        words;
    // The dominant language of a text, or none.
    std::function<std::optional<std::string>(std::string)> language;

    static Input live();
  };

  enum class Phase { off, recording, hearing };
  Q_ENUM(Phase)
  enum class Empty { unwritten, noTranscript };

  struct Making {
    enum class Kind { saved, idle, working, failed };
    Kind kind = Kind::idle;
    std::filesystem::path file;  // when saved
    std::int64_t bytes = 0;
    friend bool operator==(const Making&, const Making&) = default;
  };
  struct Saved {
    std::filesystem::path file;
    std::int64_t bytes = 0;
    friend bool operator==(const Saved&, const Saved&) = default;
  };
  struct Shown {
    std::vector<std::string> words;
    std::size_t lit = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  // The drawn-art job's state.
  struct ArtState {
    enum class Kind { idle, confirmStills, confirmMotion, generating, failed };
    Kind kind = Kind::idle;
    bool motion = false;  // generating
    QString message;      // failed
    friend bool operator==(const ArtState&, const ArtState&) = default;
  };

  enum class CaptionSize { compact, standard, large };
  static constexpr double scaleOf(CaptionSize size) {
    return size == CaptionSize::compact ? 0.85 : size == CaptionSize::large ? 1.2 : 1.0;
  }
  // The size of exactly 0.85, 1.0 or 1.2; none otherwise.
  static std::optional<CaptionSize> captionSize(double scale);
  // The chip a stored scale selects: below 0.92 compact, above 1.1 large, else standard.
  static CaptionSize chosenSize(std::optional<double> scale);

  // What writes the scene's video (ClipRender::render; a fake in tests). Runs off the main thread.
  using Renderer = std::function<std::expected<std::vector<std::filesystem::path>, ClipRender::Failure>(
      const ClipRender::Clip&, const ClipRender::Played&, const ClipRender::Look&, const std::filesystem::path&,
      std::stop_token)>;

  using Art = SceneArt;

  // Frames a second of every length here.
  static constexpr std::int64_t rate = 48000;
  // How often the preview follows the player, in ms.
  static constexpr int previewTick = 33;

  SceneData(std::shared_ptr<OpenEpisode> episode, ProducerData* producer, Input input, Desk* desk = nullptr,
            QObject* parent = nullptr);
  ~SceneData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  ProducerData* producer() const { return producer_; }
  // The clips stage this scene belongs to: its frame look, folder, top clip and words.
  void setStage(ClipsData* stage);
  ClipsData* stage() const { return stage_; }
  void setRenderer(Renderer renderer) { renderer_ = std::move(renderer); }
  void setArt(Art art) { art_ = std::move(art); }
  void setPreviewTick(int ms) { tick_ = ms; }

  // Stored state.
  Phase phase() const { return phase_; }
  std::optional<std::size_t> current() const { return current_; }
  const Making& making() const { return making_; }
  bool shownInFileManager() const { return shownInFileManager_ == Reveal::Shown::opened; }
  // The saved video's button: whether the file manager took it once asked.
  QString showSavedTitle() const;
  void setReveal(Reveal::Shower reveal) { reveal_ = std::move(reveal); }
  const std::optional<QString>& problem() const { return problem_; }
  bool playing() const { return playing_; }
  std::int64_t playedAt() const { return playedAt_; }
  const std::optional<ClipSound>& sound() const { return sound_; }
  const ArtState& artState() const { return artState_; }
  const std::optional<VezuveVor::SceneVideo>& made() const { return made_; }

  // Derived state.
  const std::optional<VezuveVor::SceneVideo>& scene() const;
  std::optional<Empty> empty() const;
  QString lengthTag() const;
  bool canWrite() const;
  bool writing() const;
  std::vector<VezuveVor::Moment::Behind> behinds() const;
  VezuveVor::Moment::Behind behind() const;
  bool isRecorded() const;
  bool unheard() const;
  double progress() const;
  QStringList starts() const;
  std::string language() const;
  std::optional<Shown> shown() const;
  std::vector<double> bars() const;
  bool canMake() const;
  std::optional<Saved> saved() const;
  // The one note of the behind-the-voice panel, by priority; empty without one.
  QString note() const;
  // The caption pages of the voice, built once per voice.
  const std::optional<VezuveVor::MomentWords>& voiceWords() const;

  // Writing and editing.
  QCoro::Task<> write();
  Q_INVOKABLE void writeScript();
  void set(const VezuveVor::EntityID& line, const std::string& text);
  Q_INVOKABLE void setLine(const QString& id, const QString& text);
  void choose(VezuveVor::Moment::Behind behind);
  void choose(VezuveVor::Moment::Captions captions);
  Q_INVOKABLE void chooseBehind(const QString& name);
  Q_INVOKABLE void chooseCaptions(const QString& name);
  void useExcerpt(const VezuveVor::Moment& moment, const VezuveVor::ProducerReading& reading);
  void chooseCaptionSize(CaptionSize size);
  Q_INVOKABLE void chooseCaptionSizeNamed(const QString& name);

  // Recording the take.
  QCoro::Task<> record();
  QCoro::Task<> done();
  Q_INVOKABLE void startRecording();
  Q_INVOKABLE void finishRecording();
  Q_INVOKABLE void cancel();

  // Making and the preview.
  void make(const ClipRender::Look& look, const std::filesystem::path& into);
  Q_INVOKABLE void showInFileManager();
  Q_INVOKABLE void togglePreview();
  Q_INVOKABLE void stopPreview();
  QCoro::Task<> readSound();
  Q_INVOKABLE void readVoice();
  QString voiceId() const;
  // Stops a render and waits for it (the desk's quit ending does this).
  QCoro::Task<> cancelMake();

  // The drawn-art job.
  Q_INVOKABLE void askStills();
  Q_INVOKABLE void askMotion();
  Q_INVOKABLE void cancelArt();
  void generateArt(bool motion, const QString& palette);
  Q_INVOKABLE void generate(const QString& palette);
  std::vector<QImage> artImages() const;
  std::optional<QImage> currentArt() const;
  // The frame look of the scene: the stage's look with the drawn scenes and the caption scale.
  ClipRender::Look look(ClipRender::Look base) const;

  // What the screen does with the stage's look and folder.
  ClipRender::Look frameLook() const;
  Q_INVOKABLE void makeVideo();
  Q_INVOKABLE void useTopClip();
  bool hasTopClip() const;
  QString palette() const;
  static QVariantMap texts();

  // For views.
  int phaseValue() const { return int(phase_); }
  int currentValue() const { return current_ ? int(*current_) : -1; }
  int makingValue() const { return int(making_.kind); }
  QString problemText() const { return problem_.value_or(QString()); }
  QString emptyText() const;
  QString behindName() const;
  QStringList behindNames() const;
  QString captionsName() const;
  QString captionSizeName() const;
  QVariantList lineRows() const;
  bool hasSaved() const { return saved().has_value(); }
  QString savedText() const;
  QString recordedText() const;
  QString phoneNote() const;
  QString artStateName() const;
  QString artTag() const;
  bool hasArt() const;
  static QString behindName(VezuveVor::Moment::Behind behind);

 Q_SIGNALS:
  // Any stored or derived value but the preview's position.
  void changed();
  // The preview's position, or anything else the phone draws.
  void frameChanged();

 private:
  void apply(const VezuveVor::SceneVideo& scene);
  void notify();
  void setPhase(Phase phase, std::optional<std::size_t> current);
  void setCurrent(std::optional<std::size_t> current);
  void setProblem(std::optional<QString> problem);
  void setMaking(Making making);
  void setArtState(ArtState state);
  void setPlayedAt(std::int64_t at);
  void follow(std::filesystem::path take);
  void followPreview();
  QCoro::Task<> runSceneArt(Art::Ask ask, std::filesystem::path package);
  void artFailed(const QString& reason, bool motion, const QString& message);
  static void removeTake(const std::filesystem::path& audio, const std::filesystem::path& peaks);

  struct Take {
    VezuveVor::EntityID id;
    std::filesystem::path url;
    std::filesystem::path peaks;
  };

  std::shared_ptr<OpenEpisode> episode_;
  QPointer<ProducerData> producer_;
  QPointer<ClipsData> stage_;
  Input input_;
  QPointer<Desk> desk_;
  Renderer renderer_;
  Art art_;
  int tick_ = previewTick;

  Phase phase_ = Phase::off;
  std::optional<std::size_t> current_;
  Making making_;
  Reveal::Shown shownInFileManager_ = Reveal::Shown::notAsked;
  Reveal::Shower reveal_ = Reveal::studio();
  std::optional<QString> problem_;
  bool playing_ = false;
  std::int64_t playedAt_ = 0;
  std::optional<ClipSound> sound_;
  std::optional<VezuveVor::EntityID> soundOf_;
  std::shared_ptr<AudioCore::Capture> capture_;
  std::optional<Take> take_;
  bool starting_ = false;   // record() awaits the permission or the capture's start
  bool finishing_ = false;  // done() has begun storing the take
  std::stop_source following_;  // ends the live following
  std::uint64_t attempt_ = 0;   // a cancel() makes a pending record() give up
  bool previewing_ = false;         // the player plays the scene's voice
  QTimer playTimer_;
  std::stop_source makeStop_;
  QFuture<void> makeTask_;
  ArtState artState_;
  std::stop_source artStop_;
  mutable std::map<std::string, QImage> artCache_;
  std::optional<VezuveVor::SceneVideo> made_;
  mutable std::optional<std::pair<VezuveVor::SceneVideo::Voice, std::optional<VezuveVor::MomentWords>>> pages_;
};

}  // namespace Corvane
