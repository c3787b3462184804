#pragma once

#include "Change.hpp"
#include "DeskEpisode.hpp"
#include "EpisodeNotice.hpp"
#include "LibraryMusicFile.hpp"
#include "PendingWrite.hpp"
#include "Player.hpp"
#include "SoundWorks.hpp"

#include "StudioAudio/dictation/TakeHearing.hpp"
#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EditError.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/History.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/words/Respelling.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Corvane {

// The one holder of an episode package while it is open: its document through the undo history
// of named changes, the player that plays it, its Studio sound runner, the transcripts of its
// sources and a notice for the user. Every editing model changes the episode only through
// apply(), undo() and redo(); after every change the player gets the new episode, the document
// is saved durably behind the package's previous save, and the owner's callback hears of it.
// Made only by open(), which gives the same object again while it is alive. Main thread only.
class OpenEpisode : public QObject, public DeskEpisode {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEpisode)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
  Q_PROPERTY(Corvane::Player* player READ player CONSTANT)
 public:
  using OnChange = std::function<void(const VezuveVor::Episode&)>;
  using Transcripts = std::map<VezuveVor::EntityID, VezuveVor::Transcript>;
  // What open() gives: the open episode, or why the package could not be opened. (A plain
  // record: QCoro's tasks cannot carry a std::expected of a pointer with g++ 12.)
  struct Opened {
    std::shared_ptr<OpenEpisode> episode;
    std::optional<VezuveVor::DocumentError> error;
    explicit operator bool() const { return episode != nullptr; }
  };

  // The open episode of the package folder: the one already open, or the package read off the
  // main thread (after its pending save), with recordings that were cut short put back. Takes
  // whose hearing was cut short (killed while they recorded, or closed before what a stop left
  // was heard) have the rest heard on their own, on the thread pool (`hearTakes`). An
  // unreadable document fails as damaged "read failed: errno N"; newer and damaged ones as read.
  // Give it named values: g++ 12 destroys temporaries made inside an awaited expression twice.
  static QCoro::Task<Opened> open(const QUrl& package, const OnChange& onChange);

  // Reached through open(), which passes no transcripts (they are then read from the package).
  OpenEpisode(VezuveVor::EpisodePackage package, VezuveVor::Episode episode, std::optional<Transcripts> transcripts,
              OnChange onChange);
  ~OpenEpisode() override;

  // The edit as one undo step named by the change; a refused edit changes nothing.
  std::expected<void, VezuveVor::EditError> apply(const VezuveVor::Edit& edit, Change change);
  // The one road by which the Studio sound settings change: the change edits the working copy
  // (the episode's settings, or the standard ones switched off when it has none) and becomes one
  // "Studio Sound" undo step, or nothing when the settings stay as they are or are refused.
  void setSound(const std::function<void(VezuveVor::StudioSound&)>& change);
  // The settings as the setter sees them: the episode's own, else the standard ones switched off.
  static VezuveVor::StudioSound soundOf(const VezuveVor::Episode& episode);
  Q_INVOKABLE void undo() override;
  Q_INVOKABLE void redo() override;
  // Plays this episode instead of the current one until the next commit, or the current one
  // again with none. Never touches the history.
  void preview(std::optional<VezuveVor::Episode> episode);
  // The episode the player plays in place of the current one, if any.
  const std::optional<VezuveVor::Episode>& previewing() const { return previewing_; }
  // From now on every commit also updates the Studio sound runner; one update starts at once.
  void makeSound();
  // A newly finished transcript of the source.
  void add(const VezuveVor::Transcript& transcript, const VezuveVor::EntityID& source);
  // Sources that had words heard again: their new transcripts as one "Transcribe Again" step,
  // whose undo gives the words before back and whose redo the new ones; each is written durably,
  // and the cuts, which lie in the episode's time, stay as they are.
  void retranscribe(const Transcripts& heard);
  // Takes heard on their own (what a stop left of them, or the rest of an interrupted take): their
  // sources are being heard until `heard` ends, and the transcripts it gives (already stored in
  // the package) become the episode's, also when the episode was closed and opened again
  // meanwhile. The sidebar and home say the episode is being heard, and the transcription job
  // leaves those sources out, until then. Call it before the edit that brings the sources in.
  using Stored = StudioAudio::TakeHearing::Stored;
  void hearTakes(const std::vector<VezuveVor::EntityID>& sources, QCoro::Task<Stored> heard);
  // The sources whose takes are being heard on their own now.
  std::set<VezuveVor::EntityID> hearing() const;

  const VezuveVor::EpisodePackage& package() const { return package_; }
  QUrl url() const;
  Player* player() const { return player_.get(); }
  SoundWorks* sound() const { return sound_.get(); }
  const VezuveVor::History<Change>& history() const { return history_; }
  const VezuveVor::Episode& episode() const { return history_.episode(); }
  const VezuveVor::VoiceActivity& activity() const { return activity_; }
  std::optional<EpisodeNotice> notice() const { return notice_; }
  void setNotice(std::optional<EpisodeNotice> notice);
  QString noticeText() const;
  const Transcripts& transcripts() const { return transcripts_; }
  const std::vector<VezuveVor::Respelling>& names() const { return names_; }
  void setNames(std::vector<VezuveVor::Respelling> names);
  const std::optional<LibraryMusicFile>& sting() const { return sting_; }
  void setSting(std::optional<LibraryMusicFile> sting);
  std::int64_t transcriptsVersion() const { return transcriptsVersion_; }
  bool transcriptsRead() const { return transcriptsRead_; }
  // The sources whose stored transcript could not be read as the episode opened (cut short, not a
  // transcript, no file to read): the name the damaged file is kept aside under, in the package's
  // "transcripts" folder, until the source is heard again. Known once `transcriptsRead`.
  const std::map<VezuveVor::EntityID, std::string>& unreadable() const { return unreadable_; }

  bool canUndo() const { return history_.undoName().has_value(); }
  bool canRedo() const { return history_.redoName().has_value(); }
  // "Undo Rename", "Redo Split"; none when there is no step to take.
  std::optional<QString> undoTitle() const override;
  std::optional<QString> redoTitle() const override;

  // What the window's frame and the automation driver read of it on the desk.
  QString packagePath() const override;
  const VezuveVor::Episode& document() const override { return episode(); }
  std::optional<DriveEpisode> driven() const override;

  // The open episode of the package folder, if one is open.
  static std::shared_ptr<OpenEpisode> find(const QUrl& package);
  // Waits for the package's last save; true when it wrote the file, or when there was none.
  static QCoro::Task<bool> written(const QUrl& package);
  // Returns once every save started, also while waiting, has finished.
  static QCoro::Task<> allWritten();
  // At quit: every package whose last save failed is written once more; gives the package
  // folders whose last change still is not on the disk.
  static QCoro::Task<QStringList> retryFailedSaves();
  // The sentence said at quit for packages whose last change could not be saved, or none.
  static QString unsavedText(const QStringList& packages);

  // Test seams for the whole process: the file calls of the saves and the players' engines.
  static void useFileCalls(std::optional<VezuveVor::FileCalls> calls);
  static void useEngines(Player::Engines engines);

 Q_SIGNALS:
  // Every apply, undo and redo.
  void historyChanged();
  void activityChanged();
  void noticeChanged();
  void transcriptsChanged();
  void namesChanged();
  void stingChanged();
  void transcriptsVersionChanged();
  void transcriptsReadChanged();
  void hearingChanged();

 private:
  struct Recovered;
  static std::expected<Recovered, VezuveVor::DocumentError> recovered(const VezuveVor::EpisodePackage& package,
                                                                      const std::optional<VezuveVor::FileCalls>& calls);

  void committed(bool sourcesChanged);
  void loadPlayer();
  void refreshActivity();
  QCoro::Task<> readActivity(std::uint64_t generation);
  QCoro::Task<> readTranscripts();
  void respell();
  void hearRest(std::vector<VezuveVor::Source> sources);
  // The sources' words put in place and written, off the main thread.
  void putTranscripts(const Transcripts& transcripts);
  void save();
  void setActivity(VezuveVor::VoiceActivity activity);

  VezuveVor::EpisodePackage package_;
  std::unique_ptr<Player> player_;
  std::unique_ptr<SoundWorks> sound_;
  VezuveVor::History<Change> history_;
  VezuveVor::VoiceActivity activity_;
  std::optional<EpisodeNotice> notice_;
  Transcripts transcripts_;
  std::vector<VezuveVor::Respelling> names_;
  std::optional<LibraryMusicFile> sting_;
  std::int64_t transcriptsVersion_ = 0;
  bool transcriptsRead_ = false;
  Transcripts heard_;
  std::map<VezuveVor::EntityID, std::string> unreadable_;
  // The words before and after each "Transcribe Again" step the history still holds, by step.
  struct Again {
    Transcripts before;
    Transcripts after;
  };
  std::vector<std::pair<VezuveVor::UUID, Again>> again_;
  const Again* againOf(const std::optional<VezuveVor::UUID>& step) const;
  std::uint64_t activityGeneration_ = 0;
  bool makesSound_ = false;
  OnChange onChange_;
  std::optional<VezuveVor::Episode> previewing_;
  // Recordings put back at opening whose notes wait for the first save that reaches the disk.
  std::vector<VezuveVor::EntityID> unfinishedNotes_;
};

}  // namespace Corvane
