#pragma once

#include "SpeechModels.hpp"
#include "TranscriptService.hpp"

#include "StudioAudio/dictation/Dictation.hpp"

#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <qcoro/qcorotask.h>
#include <stop_token>
#include <variant>
#include <vector>

class QSettings;

namespace Corvane {

class Connection;
class OpenEpisode;
class Transfer;

// Brings every source a take uses, and that has no transcript yet, to its words, one source after
// another: through the hosted transcription service (consent once, compress, ask, upload, start,
// poll, download, store; a job cut short by quitting is resumed from its id in the package), or
// on this computer with the project's own dictation. One per open episode, owned by the studio
// (`TranscriptionJobs::of`), which holds it while it works so that it outlives every screen; it
// reports its state, its progress and why it stopped, and the screens' view models (the edit
// stage's `TranscribeData`) say them in words. Main thread only.
class TranscriptionJob : public QObject, public std::enable_shared_from_this<TranscriptionJob> {
  Q_OBJECT

 public:
  // `model`: the local road wants a Whisper model none of which is here, and offers one;
  // `downloading`: that model comes, and then the job begins.
  enum class State { idle, consent, working, offline, failed, stopped, model, downloading };
  Q_ENUM(State)

  // How one source's exchange with the service ended, when not with its transcript.
  struct Stop {
    enum class Kind { failed, offline, gone, cancelled };
    Kind kind = Kind::failed;
    QString reason;  // of `failed`: what analytics hears
  };

  // What the job talks to and waits with; tests replace any of it.
  struct Seams {
    std::function<std::shared_ptr<TranscriptService>()> service;
    std::shared_ptr<Transfer> transfer;
    // Someone is signed in to the hosted service (the hosted road can be used).
    std::function<bool()> hosted;
    // Where the consent is kept (the application's settings when none).
    std::function<std::unique_ptr<QSettings>()> settings;
    // How far hearing a file has come: the fraction heard, and its parts heard of all.
    using Heard = std::function<void(double fraction, std::size_t done, std::size_t pieces)>;
    // A file to hear on this computer: its length, its voice regions where measured, the language
    // code it is in, the stop, how far it has come, and the frame to hear it from.
    struct Listen {
      std::filesystem::path file;
      std::int64_t frames = 0;
      std::optional<std::vector<VezuveVor::FrameRange>> voice;
      std::string language;
      std::stop_token stop;
      Heard progress;
      std::int64_t from = 0;
      // After every piece: the words heard so far from `from` on, and the frame to go on from.
      std::function<void(const std::vector<VezuveVor::TimedWord>& words, std::int64_t through)> kept;
      // The person chose the built-in recogniser, where no Whisper model hears the language.
      bool builtIn = false;
    };
    // The words of a file on this computer, or none (stopped or not understood). Where the engine
    // fails on a part, the words before that part and the part.
    using Hear = std::function<std::optional<StudioAudio::Dictation::HeardWords>(const Listen& listen)>;
    Hear hear;
    // How many parts a file of this length and these voice regions is heard in (one when none).
    std::function<std::size_t(std::int64_t frames, const std::vector<VezuveVor::FrameRange>& voice,
                              const std::string& language)>
        parts;
    // A job on this computer heard to its end: its audio seconds and the wall-clock seconds it took.
    std::function<void(const std::string& language, double audioSeconds, double wallSeconds)> finished;
    // Whether `hear` can serve a language code here.
    std::function<bool(const std::string& language)> canHear;
    // Whether an installed Whisper model hears a language; without it, as if one did.
    std::function<bool(const std::string& language)> whisper;
    // The Whisper model offered for a language where none is installed, and its download.
    using Offer = SpeechModels::Offer;
    using Fetched = SpeechModels::Fetched;
    SpeechModels::Downloads downloads;
    std::function<std::chrono::steady_clock::time_point()> now;
    // The network's reachability a job waits on after losing it (the process's when none).
    std::function<Connection*()> connection;
    std::chrono::milliseconds poll{3000};
    std::chrono::milliseconds firstBackOff{5000};
    std::chrono::milliseconds longestBackOff{60000};
    // A job under way is given up after the longer of this and ten times its estimate.
    std::chrono::milliseconds shortestBound{30 * 60 * 1000};
    // Where the private folders of compressed copies are made (the user's runtime folder when empty).
    QString workRoot;

    static Seams live();
  };

  // A recording the engine failed on a part of here: the words heard before it, the part, and
  // whether it failed there twice running (going on then leaves the part out).
  struct Partial {
    VezuveVor::EntityID source;
    std::string name;
    std::vector<VezuveVor::TimedWord> words;
    StudioAudio::Dictation::Unheard unheard;
    bool again = false;
  };
  // A waiting track whose stored words could not be read as the episode opened: its name, and
  // where the damaged file is kept in the package.
  struct Unreadable {
    QString name;
    QString kept;
  };

  TranscriptionJob(std::shared_ptr<OpenEpisode> episode, Seams seams);
  ~TranscriptionJob() override;

  State state() const { return state_; }
  double progress() const { return progress_; }
  // The running or last job is the one on this computer.
  bool here() const { return road_ == Road::here; }
  // The parts heard over every track's parts, of the job heard here (none: 0 of 0).
  std::pair<std::size_t, std::size_t> parts() const { return parts_; }
  // Why the last job stopped: "engine" (the speech engine failed on a part: `partial`), "written"
  // (a transcript could not be stored: `unwritten`), "answer", "unreadable", "timeout", "here", or
  // the service's own code; empty while none did.
  const QString& cause() const { return reason_; }
  // Of "written": why the transcript could not be stored, the system's error number.
  int unwritten() const { return unwritten_; }
  // While the job works here: why the words heard so far could not be kept, or 0.
  int unkept() const { return unkept_; }
  const std::optional<Partial>& partial() const { return partial_; }
  // The Whisper model offered (`model`), while it downloads (`downloading`) and after.
  const std::optional<Seams::Offer>& offer() const { return fetching_; }
  // How far the model's download has come, in its own words.
  const QString& fetchText() const { return fetchText_; }
  // Why the model's last download stopped, in its own words (empty when it did not say); null when
  // it did not stop.
  const QString& fetchProblem() const { return fetchProblem_; }
  // Someone is signed in to the hosted service.
  bool hosted() const;
  // This computer's dictation can hear the episode's language (with a model, or the built-in one).
  bool hereOffered() const;
  // The language code heard on this computer: the episode's, or English.
  std::string hereLanguage() const;
  // No job runs while takes of the episode are heard on their own (what a stop left, the rest of
  // an interrupted take): their hearing holds the place as a job does.
  bool takesHeard() const;
  // The sources a take uses that have no transcript and are not heard on their own (what a stop
  // left, the rest of an interrupted take: `OpenEpisode::hearing`), in the document's order.
  std::vector<VezuveVor::Source> waiting() const;
  // None until the stored transcripts were read; else the waiting sources' ids.
  std::optional<std::vector<VezuveVor::EntityID>> waitingKey() const;
  // The waiting tracks whose stored words could not be read, in the document's order.
  std::vector<Unreadable> unreadable() const;

  // Starts a pass when one is due; safe to call any number of times.
  void begin();
  // The episode was opened: a job cut short by quitting (on this computer, or one the service
  // still runs) goes on, whichever stage shows.
  void resume();
  // Restarts the job after a failure or a stop, or at once while it waits for the network. After
  // the engine failed on a part of a recording, the words before it are kept and it goes on from
  // that part (past it, when it failed there twice running).
  void tryAgain();
  // Begins a hosted pass at once.
  void run();
  // Stores the consent and runs.
  void consent();
  // Transcribes the waiting sources on this computer; nothing leaves it. Where no Whisper model
  // hears the language, the offer of one comes first; asked from the offer, the built-in
  // recogniser hears them (a choice kept for the studio).
  void transcribeHere();
  // Downloads the offered model, then hears the waiting sources with it.
  void fetchModel();
  // A recording was just brought into the episode: heard at once, in the background, unless the
  // setting turned that off (on the service where the person agreed to it, else here).
  void hearBroughtIn();
  // Stops whatever runs: the wait, the transfer, the local dictation or the model's download; a
  // job on the service is cancelled there and its id removed.
  void stop();
  // "Transcribe again": the sources' words (every source a take uses, without any) heard anew on
  // this computer by the best model here, and put in place as one undo step when all are heard.
  // A stop leaves the words as they were.
  void hearAgain(const QStringList& sources = {});
  // Whether it can be asked now: this computer hears the episode, no job runs, and there are words.
  bool canHearAgain() const;

  // At quit: the job stops where it stands, its heard parts (and on this computer its mark of
  // being under way) kept for the next opening.
  void stopWhereItStands();
  // It works, downloads its model, or waits for the stored words to go on: the studio holds it.
  bool busy() const;
  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }

  // The language code sent for an episode ("pt" for "pt-BR"), or none.
  static std::optional<QString> language(const VezuveVor::Episode& episode);
  // Whether a job identifier can name a route's path segment and a package entry.
  static bool usableId(const QString& id);

 Q_SIGNALS:
  // The state, or anything said with it (why it stopped, the offer, who is signed in).
  void stateChanged();
  void progressChanged();

 private:
  enum class Road { hosted, here };
  using Share = std::pair<double, double>;
  using Ended = std::optional<Stop>;  // none: the source's transcript is stored

  void setState(State state);
  void setProgress(double progress);
  void setParts(std::size_t heard, std::size_t of);
  // The words heard so far could not be kept after the last piece: the system's error number, or 0.
  void setUnkept(int error);
  void start(Road road);
  bool consented() const;
  // Where the consent and the studio's choices are kept (the application's settings when none).
  std::unique_ptr<QSettings> settings() const;
  // This computer can hear the episode now: a Whisper model hears its language, or the person
  // chose the built-in recogniser that does.
  bool hereReady() const;
  bool builtInChosen() const;
  // Where the local road is wanted and not ready: the Whisper model offered instead, if any.
  std::optional<Seams::Offer> offered() const;
  // Notes a change of `takesHeard`: whether there was one.
  bool followTakes();
  std::shared_ptr<TranscriptService> service() const;
  // The system's error number of a failed write; a path leading out of the package is refused.
  static int errorOf(const VezuveVor::DocumentError& error);

  // The road of the transcript service (TranscriptionJobHosted.cpp).
  static QCoro::Task<> work(std::weak_ptr<TranscriptionJob> weak, std::stop_token stop);
  static QCoro::Task<Ended> transcribe(std::weak_ptr<TranscriptionJob> weak, VezuveVor::Source source, Share share,
                                       std::stop_token stop);
  static QCoro::Task<std::variant<QString, Stop>> send(std::weak_ptr<TranscriptionJob> weak, VezuveVor::Source source,
                                                       Share share, std::stop_token stop);
  static QCoro::Task<Ended> follow(std::weak_ptr<TranscriptionJob> weak, QString job, VezuveVor::Source source,
                                   Share share, std::stop_token stop);
  static QCoro::Task<Ended> fetch(std::weak_ptr<TranscriptionJob> weak, std::optional<QString> answer,
                                  VezuveVor::Source source, std::stop_token stop);
  // A job the service no longer knows or will not start: forgotten here and cancelled there; false
  // where the job went meanwhile.
  static QCoro::Task<bool> forgetAndCancel(std::weak_ptr<TranscriptionJob> weak, VezuveVor::EntityID source,
                                           QString job);
  static QCoro::Task<> cancelPending(std::weak_ptr<TranscriptionJob> weak, std::vector<VezuveVor::Source> sources);
  static QCoro::Task<bool> pause(std::chrono::milliseconds span, std::stop_token stop);
  void forget(const VezuveVor::EntityID& source);
  // The road on this computer (TranscriptionJobHere.cpp).
  static QCoro::Task<> workHere(std::weak_ptr<TranscriptionJob> weak, std::stop_token stop);
  // The studio keeps the job while it works, whoever shows it (`TranscriptionJobs`): leaving the
  // episode or the stage does not end it. Let go on the next turn once no job runs.
  void hold();
  void release();

  std::shared_ptr<OpenEpisode> episode_;
  Seams seams_;
  State state_ = State::idle;
  double progress_ = 0;
  std::pair<std::size_t, std::size_t> parts_;  // parts heard of all, of the job heard here
  QString reason_;  // why the last job stopped
  int unwritten_ = 0;  // of "written": why the transcript could not be stored (the system's error number)
  int unkept_ = 0;     // why the words heard so far could not be kept, while the job works here
  Road road_ = Road::hosted;
  std::optional<Partial> partial_;
  std::set<VezuveVor::EntityID> again_;  // the sources to be heard anew by the running job
  // What those heard anew so far gave: put in place together once all are heard, through a failure
  // and its try again.
  std::map<VezuveVor::EntityID, VezuveVor::Transcript> heardAgain_;
  std::optional<std::stop_source> task_;  // the running job's stop, while one runs
  bool takesHeard_ = false;               // as last told
  bool resuming_ = false;                 // opened with a job to go on with, waiting for the words
  bool goOnHere_ = false;                 // opened marked as heard here when last closed
  std::optional<Seams::Offer> fetching_;  // the model offered, while it downloads and after
  QString fetchText_;                     // how far its download has come
  QString fetchProblem_;                  // why the last download of it stopped
  std::uint64_t fetches_ = 0;             // the download under way; an earlier one's news is dropped
  std::uint64_t generation_ = 0;
};

}  // namespace Corvane
