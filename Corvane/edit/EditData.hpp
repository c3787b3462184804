#pragma once

#include "AppRouter.hpp"
#include "Desk.hpp"
#include "DeskEdit.hpp"
#include "EditImport.hpp"
#include "FixData.hpp"
#include "SoundLibrary.hpp"
#include "TimelineContent.hpp"
#include "TimelineController.hpp"
#include "TimelineOwner.hpp"
#include "TranscribeData.hpp"
#include "TranscriptData.hpp"

#include "Change.hpp"

#include "VezuveVor/document/Clip.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/words/SpokenWord.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <stop_token>
#include <variant>
#include <vector>

namespace Corvane {

class OpenEpisode;

// The edit stage's model over one open episode: the selection, every change committed as one
// named undo step (a refusal becomes `problem`, never an error at a view), held drags and levels
// previewed through the player outside the history, the content the timeline draws, the clip
// operations, the sound shelves with auditioning and placing, and bringing files onto tracks.
// The episode screen makes it once per open episode; the desk holds it while the edit stage
// shows, so the menu's Split at Playhead and Duplicate reach it. Main thread.
class EditData : public QObject, public DeskEdit, public TimelineOwner {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEdit)
  Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
  Q_PROPERTY(int bringing READ bringing NOTIFY bringingChanged)
  Q_PROPERTY(bool hasSelectedClip READ hasSelectedClip NOTIFY selectionChanged)
  Q_PROPERTY(Corvane::TimelineController* timeline READ timelineController CONSTANT)
  QML_ELEMENT
  QML_UNCREATABLE("made by the episode screen")
  // What the edit screen shows: its parts, the bar, the transport row, and the texts.
  Q_PROPERTY(QVariantMap screen READ screen NOTIFY viewsChanged)
  Q_PROPERTY(QVariantMap bar READ bar NOTIFY viewsChanged)
  Q_PROPERTY(QVariantMap transport READ transport NOTIFY viewsChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(Corvane::FixData* fixing READ fix CONSTANT)
  Q_PROPERTY(QObject* transcribing READ transcript CONSTANT)
  // What it shows of the job that gives takes without words their transcript.
  Q_PROPERTY(QObject* transcribe READ transcribeData CONSTANT)
  // The episode's player, for the transport clock.
  Q_PROPERTY(QObject* player READ playerObject CONSTANT)
  // What the sound picker and the sound tools show (views follow `soundsChanged`).
  Q_PROPERTY(QVariantMap picker READ picker NOTIFY soundsChanged)
  Q_PROPERTY(QVariantMap tools READ tools NOTIFY soundsChanged)
 public:
  // The picker's shelves, in this order.
  enum class Shelf { starter, yours };
  // Something the picker offers: a starter sound of the library, or a sound already in the episode.
  struct Offer {
    std::variant<SoundLibrary::Sound, VezuveVor::Source> origin;
    // "starter-" and the starter's raw id, or "source-" and the source's id.
    QString id() const;
    bool operator==(const Offer&) const = default;
  };
  // The spoken word the next sound goes before, with the words quoted to the user.
  struct Tie {
    VezuveVor::SpokenWord word;
    QString quote;
    bool operator==(const Tie&) const = default;
  };
  // What the transcript editor's and the re-record model's hooks do, each holding this model
  // weakly: once it is gone they do nothing and `commit` answers false.
  struct Hooks {
    std::function<bool(const VezuveVor::Edit&, Change)> commit;
    std::function<void(const VezuveVor::SpokenWord&, const QString&)> addSound;
    std::function<void(std::int64_t)> seek;
    std::function<void(const VezuveVor::Cut&, const QString&, const VezuveVor::SpokenWord&)> reRecord;
    std::function<void(const QString&)> warn;
  };

  // `import` brings files into the package (the real import off the main thread unless a test
  // gives its own).
  // `fix` reaches the microphone for recording in place (the studio's own unless a test gives
  // its own).
  EditData(std::shared_ptr<OpenEpisode> episode, SoundLibrary* library, EditImport import = EditImport::real(),
           FixData::Input fix = FixData::Input::studio(), QObject* parent = nullptr);
  ~EditData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  SoundLibrary* library() const { return library_; }
  TranscriptData* transcript() const { return transcript_.get(); }
  TranscribeData* transcribeData() const { return transcribe_.get(); }
  TimelineController& timeline() { return timeline_; }
  TimelineController* timelineController() { return &timeline_; }
  Hooks hooks();
  // Recording in place: the re-record hook's targets begin here.
  FixData* fix() const { return fix_.get(); }

  // What the edit screen shows, each read afresh (views follow `viewsChanged`).
  QVariantMap screen() const;
  QVariantMap bar() const;
  QVariantMap transport() const;
  static QVariantMap texts();
  // The length tag's text: the playing length, and the time the cuts remove when they do.
  static QString lengthText(std::int64_t length, std::int64_t removed);
  // "Record here" is offered: with audio and a voice track, no transcript stretch chosen on the
  // current page and no recording in place shown.
  bool canRecordHere() const;
  // The timeline area's height: fixed beside a page or the transcription views, else what is left
  // (at most 260 points without audio); none for no limit.
  // The main area holds the transcript page, or else the transcription's gate or progress.
  bool showsPage() const;
  bool showsTranscribing() const;
  std::optional<double> timelineHeight() const;
  std::optional<double> timelineMost() const;

  // The edit screen's calls.
  Q_INVOKABLE void togglePlay() { timelineTogglePlay(); }
  Q_INVOKABLE void recordHere();
  // Zooms the canvas by the factor; nothing without a canvas.
  Q_INVOKABLE void zoomBy(double factor);
  Q_INVOKABLE void removeMarked();
  Q_INVOKABLE void restoreMarked();
  Q_INVOKABLE void toggleShowCuts();
  Q_INVOKABLE void dismiss() { dismissWarning(); }
  // "Import a recording": every chosen file, each a person's own voice track.
  Q_INVOKABLE void importRecording(const QList<QUrl>& files);
  // The track menu's "Add recordings to …" (a voice track's id) and "Add a person's recording…"
  // (an empty id): the screen is asked to choose files (`recordingsAsked`), which come back
  // through `bringAskedRecordings` and go where they were asked for.
  Q_INVOKABLE void askRecordings(const QString& track);
  // The track menu's "Transcribe … again": the words of the track's recordings heard anew; its
  // title, read as the menu opens, is empty where it cannot be asked (no words, a job running,
  // nothing here to hear with).
  Q_INVOKABLE void transcribeTrackAgain(const QString& track);
  Q_INVOKABLE QString transcribeAgainTitle(const QString& track) const;
  Q_INVOKABLE void bringAskedRecordings(const QList<QUrl>& files);
  // The playhead as the transport clock reads it, with tenths.
  Q_INVOKABLE QString clock() const;
  Q_INVOKABLE qint64 playhead() const;
  QObject* playerObject() const;
  // The screen came: the desk reaches a recording in place through it, every change also updates
  // the episode's studio sound, and a time handed over is shown. It went: an audition stops, a
  // lead-in is cancelled, a recording is stopped and placed, and the desk lets go of this model.
  Q_INVOKABLE void appear(Corvane::Desk* desk, Corvane::AppRouter* router);
  Q_INVOKABLE void disappear(Corvane::Desk* desk);

  // Selection. A take or clip that is gone reads as none; a range stays as stored.
  std::optional<TimelineSelection> selection() const;
  void setSelection(std::optional<TimelineSelection> selection);
  const std::optional<VezuveVor::EntityID>& chosenClip() const { return chosenClip_; }
  std::optional<VezuveVor::Clip> selectedClip() const;
  std::optional<VezuveVor::Track::Kind> selectedTrackKind() const;
  std::optional<QString> selectedName() const;
  std::optional<VezuveVor::ClipSpan> selectedSpan() const;
  bool hasSelectedClip() const override { return selectedClip().has_value(); }

  bool hasAudio() const;
  TimelineContent content() const;
  // What the timeline draws of an episode in its package, with that selection.
  static TimelineContent content(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package,
                                 std::optional<TimelineSelection> selection);
  // The message for the warning line, or none.
  std::optional<QString> warning() const;
  // The 1-based place of the track among the voice tracks; 1 for any other id.
  int voiceNumber(const VezuveVor::EntityID& track) const;
  // An anchor that pins a clip at an edited time (0 for negative times).
  VezuveVor::Anchor anchor(std::int64_t at) const;
  // The latest end of a take, in edited time; 0 without takes.
  std::int64_t voiceEnd() const;

  // One undo step; false and `problem` set when refused. A refusal also ends any preview.
  bool commit(const VezuveVor::Edit& edit, Change change);
  // Clears, in turn: the problem, the episode's notice, the playback warning for good.
  void dismissWarning();

  // Clip operations.
  Q_INVOKABLE void split() override;
  Q_INVOKABLE void duplicate() override;
  Q_INVOKABLE void remove();
  Q_INVOKABLE void toggleFades();
  Q_INVOKABLE void toggleLoop();
  // Lowers the selected clip under the voices, or brings it back to full level: one step.
  Q_INVOKABLE void toggleDuck();
  // "Done": the selection goes and the canvas is redrawn; the episode is unchanged.
  Q_INVOKABLE void clearSelection();
  // The level control's value, 0 to 100: the held level while one is held.
  int level() const;
  std::optional<VezuveVor::Edit> levelEdit(int level) const;
  void holdLevel(int level);
  Q_INVOKABLE void releaseLevel();
  // The level slider's value, rounded to a whole percentage, held.
  Q_INVOKABLE void holdLevelAt(double level);

  // Sound shelves and placing.
  void openPicker(VezuveVor::Track::Kind kind);
  Q_INVOKABLE void closePicker();
  std::vector<Offer> offers(Shelf shelf) const;
  std::vector<VezuveVor::Source> yourSounds() const;
  std::vector<Shelf> shelves() const;
  void audition(const Offer& offer);
  QCoro::Task<> place(Offer offer);
  void addSound(const VezuveVor::SpokenWord& word, const QString& quote);
  // The source as a new clip at the frame on the first track of the kind (else the first music
  // or sound track), pinned to the word when one is given; selected when committed.
  void insert(const VezuveVor::Source& source, bool isNew, std::int64_t at, VezuveVor::Track::Kind kind, bool loops,
              const std::optional<VezuveVor::SpokenWord>& word);

  // The sound picker's and the sound tools' readings.
  QVariantMap picker() const;
  QVariantMap tools() const;
  // "Add a sound at 1:23.4", "Add music at 1:23.4", "Add a sound at 1:23.4, on “hello”".
  static QString pickerHeading(std::int64_t at, std::optional<VezuveVor::Track::Kind> picking,
                               const std::optional<Tie>& tie);
  static QString offerTitle(const Offer& offer);
  // "Transition · 0:01", "Music · 0:08 · loops", "Your file · 0:12".
  static QString offerDetail(const Offer& offer);
  static std::int64_t offerFrames(const Offer& offer);
  // The card's bars: the library sound's, or 36 half bars for a file of the episode.
  static std::vector<double> offerBars(const Offer& offer);
  // The offer is the one listened to and the player is auditioning.
  bool playing(const Offer& offer) const;
  // How far the listening has got, 0 to 1: 1 when the offer is not playing or has no length.
  double auditionProgress(const Offer& offer, std::chrono::system_clock::time_point now) const;
  std::chrono::system_clock::time_point auditionStart() const { return auditionStart_; }
  // "Fade in 1.5 s · out 3 s", "Fade out 0.8 s", "No fades" (also with no clip).
  static QString fadeLabel(const std::optional<VezuveVor::Clip>& clip);
  static QString levelText(int level);
  // A clip is lowered under the voices when its duck is below 0; lowering sets this.
  static constexpr std::int32_t lowered = -1200;

  // The picker's and the tools' calls, offers named by their ids.
  Q_INVOKABLE QString heading() const;
  Q_INVOKABLE void showShelf(const QString& shelf);
  Q_INVOKABLE void listen(const QString& offer);
  Q_INVOKABLE void placeOffer(const QString& offer);
  Q_INVOKABLE double progressOf(const QString& offer) const;
  // "Choose a file…": the files brought in at the playhead onto the kind picked (a sound track
  // when none), staying with the tied word.
  Q_INVOKABLE void chooseSounds(const QList<QUrl>& files);

  // Bringing files: each readable file one clip and one undo step; the first unreadable one named.
  QCoro::Task<> bring(std::vector<std::filesystem::path> files, std::int64_t at, VezuveVor::Track::Kind kind,
                      std::optional<VezuveVor::SpokenWord> word);
  // A recording as a new take on the first voice track at the next take position.
  QCoro::Task<> bringRecording(std::filesystem::path file);
  // Recordings, each one "Bring In" step, imported one at a time: onto the voice track `onto`,
  // one after another at the next take position; without one, each a person's own voice track
  // named after its file and starting with the episode (recorded together), the first voice
  // track taken while nothing is on it. The first unreadable file is named.
  QCoro::Task<> bringRecordings(std::vector<std::filesystem::path> files, std::optional<VezuveVor::EntityID> onto);

  // State.
  const std::optional<VezuveVor::Track::Kind>& picking() const { return picking_; }
  Shelf shelf() const { return shelf_; }
  void setShelf(Shelf shelf);
  const std::optional<QString>& auditioning() const { return auditioning_; }
  const std::optional<QString>& problem() const { return problem_; }
  QString problemText() const { return problem_.value_or(QString()); }
  bool playbackDismissed() const { return playbackDismissed_; }
  int bringing() const { return bringing_; }
  const std::optional<int>& holdingLevel() const { return holdingLevel_; }
  const std::optional<Tie>& tie() const { return tie_; }

  // The timeline canvas's calls.
  bool timelineIsPlaying() const override;
  void timelineSelect(std::optional<TimelineSelection> selection) override;
  std::optional<std::vector<VezuveVor::Placement>> timelinePreview(const VezuveVor::Gesture& gesture) override;
  void timelineCommit(const VezuveVor::Gesture& gesture) override;
  void timelineCancel() override;
  bool timelineDrop(const std::vector<std::filesystem::path>& files, std::int64_t at,
                    const std::optional<VezuveVor::EntityID>& track) override;
  void timelineSeek(std::int64_t frame) override;
  void timelineTogglePlay() override;
  void timelineRemove() override { remove(); }
  double timelinePosition(std::uint64_t hostTime) const override;
  TimelineContent timelineContent() const override { return content(); }

  // The timeline area's calls: a lane header's track ("exists", "id", "kind", "name",
  // "voiceNumber", "color", "muted", "solo"; `revision` only makes a binding read it again), mute
  // and "Hear only" as one undo step each, and an add button's picker.
  Q_INVOKABLE QVariantMap trackHeader(const QString& track, int revision = 0) const;
  // The sources with words of the track's takes, by id.
  QStringList sourcesOf(const VezuveVor::EntityID& track) const;
  Q_INVOKABLE void toggleMute(const QString& track);
  Q_INVOKABLE void toggleSolo(const QString& track);
  Q_INVOKABLE void openPickerFor(const QString& kind);
  // The desk's: the canvas as the driver sees it, and a seek that brings the frame into view.
  DriveCanvas* canvas() const override;
  void seek(std::int64_t frame) override;

 Q_SIGNALS:
  // The screen chooses recordings for `askRecordings`.
  void recordingsAsked();
  // The selection came, went or changed (the menu's Duplicate follows it).
  void selectionChanged();
  void chosenClipChanged();
  void pickingChanged();
  void shelfChanged();
  void auditioningChanged();
  void problemChanged();
  void playbackDismissedChanged();
  void bringingChanged();
  void holdingLevelChanged();
  void tieChanged();
  // The player started or stopped (the timeline's clock wakes).
  void timelinePlayingChanged();
  void viewsChanged();
  void soundsChanged();

 private:
  const VezuveVor::Episode& current() const;
  void redraw();
  void setProblem(std::optional<QString> problem);
  void setPicking(std::optional<VezuveVor::Track::Kind> kind);
  void setAuditioning(std::optional<QString> id);
  void setTie(std::optional<Tie> tie);
  void setHoldingLevel(std::optional<int> level);
  void addBringing(int delta);
  void toggleTrack(const QString& track, bool solo);
  void tellViews();
  std::optional<Offer> offer(const QString& id) const;
  void showHandedTime();
  void reRecord(const VezuveVor::Cut& cut, const QString& quote, const VezuveVor::SpokenWord& word);
  // A person's recording as one edit: onto the first voice track with nothing on it, else a new
  // voice track of its own, from the episode's start.
  VezuveVor::Edit personsRecording(const VezuveVor::Source& source) const;
  // The import of one file as work for a worker thread, stopped when this model goes.
  std::function<EditImport::Result()> importWork(EditImport::Request request) const;

  std::shared_ptr<OpenEpisode> episode_;
  std::optional<VezuveVor::EntityID> recordingsFor_;  // where the recordings asked for go
  QPointer<SoundLibrary> library_;
  EditImport import_;
  TimelineController timeline_;
  std::unique_ptr<TranscriptData> transcript_;
  // The episode's transcription job, the studio's (it goes on when the stage goes), and the
  // stage's view model of it.
  std::shared_ptr<TranscriptionJob> transcription_;
  std::unique_ptr<TranscribeData> transcribe_;
  // The screen shows: takes without words start their transcription.
  bool appeared_ = false;
  std::unique_ptr<FixData> fix_;
  std::optional<TimelineSelection> chosen_;
  std::optional<VezuveVor::EntityID> chosenClip_;
  std::optional<VezuveVor::Track::Kind> picking_;
  Shelf shelf_ = Shelf::starter;
  std::optional<QString> auditioning_;
  std::chrono::system_clock::time_point auditionStart_{};
  std::optional<QString> problem_;
  bool playbackDismissed_ = false;
  int bringing_ = 0;
  std::set<QString> placing_;
  std::optional<int> holdingLevel_;
  std::optional<Tie> tie_;
  QVariantMap screenLast_, barLast_, transportLast_, pickerLast_, toolsLast_;
  QPointer<AppRouter> router_;
  QMetaObject::Connection handOff_;
  // Stopped when the model goes, so an import under way ends early.
  std::stop_source stop_;
};

}  // namespace Corvane
