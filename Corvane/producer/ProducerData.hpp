#pragma once

#include "Brain.hpp"
#include "PaletteProducer.hpp"
#include "ProducerChange.hpp"
#include "ProducerNote.hpp"
#include "ProducerJob.hpp"
#include "ProducerPlace.hpp"
#include "ProducerThread.hpp"

#include "Producer/AgentStream.hpp"
#include "Producer/LocalModel.hpp"
#include "Producer/Promise.hpp"
#include "Producer/ProducerTools.hpp"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Producer {
class AgentProcess;
class ToolServer;
}  // namespace Producer
namespace Tandro {
class TDChat;
class TndBackendClient;
}  // namespace Tandro
namespace Tandry {
class JSONValue;
}  // namespace Tandry

namespace Corvane {

class Agents;
class AppRouter;
class Desk;
class Library;
class OpenEpisode;
class ProducerPanel;
class ThreadStore;


// The Producer panel's one model: whether the panel shows, the composer's draft, the threads
// (one for the studio, one per episode) kept in the Producer folder, the thread the panel shows
// and where the person is, whether a change's card can still take it back, and the job turns the
// screens hand it. Made once at start-up after the agents; main thread only.
class ProducerData : public PaletteProducer {
  Q_OBJECT
  Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY openChanged)
  Q_PROPERTY(bool isWorking READ isWorking NOTIFY workingChanged)
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
  Q_PROPERTY(QString shownKey READ shownKey NOTIFY changed)
  Q_PROPERTY(QString context READ context NOTIFY changed)
  Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  Q_PROPERTY(QString step READ step NOTIFY stepChanged)
  // The panel's header and the sidebar's status card.
  Q_PROPERTY(QString brainName READ brainName NOTIFY changed)
  Q_PROPERTY(bool brainHosted READ brainHosted NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
  Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY changed)
  Q_PROPERTY(bool looked READ looked NOTIFY changed)
  // The show card's line on which brain will answer.
  Q_PROPERTY(QString startNote READ startNote NOTIFY changed)
  Q_PROPERTY(bool settingsShown READ settingsShown NOTIFY changed)
 public:
  using BrainInUse = std::function<Brain()>;

  // What a turn's studio tools are made from, afresh for every turn.
  struct ToolsAsked {
    std::shared_ptr<OpenEpisode> episode;  // none for a studio-level turn
    Library* library = nullptr;
    int words = 2500;                      // words in one page of transcript reading
    std::optional<QString> reference;      // the reference cover
    bool searches = true;                  // the tools that read the web are offered
    // Called after each change a tool applied, with its record; and with ideas offered.
    std::function<void(ProducerChange)> made;
    std::function<void(QStringList)> offer;
  };
  // The studio tools' catalogue: the turn's tool set for what is asked; the studio's own
  // (StudioTools) unless a test sets another.
  using Catalogue = std::function<Producer::ProducerTools(const ToolsAsked&)>;

  // One turn as it is handed to a brain.
  struct TurnStart {
    Brain brain = Brain::builtIn;
    QString prompt;  // the final prompt: the place line, two line feeds, the request
    QString key;
    std::optional<ProducerJob> job;
    std::shared_ptr<OpenEpisode> about;
    Producer::ProducerTools tools;
  };
  // A stand-in for every brain, for tests: the events of one turn.
  using StandIn = std::function<Producer::AgentStream(const TurnStart&)>;
  // The backend's client that hosted turns go through (its producer routes and chat topics); the
  // studio's own SDK client unless a test sets another. Asked afresh for every hosted turn.
  using HostedClient = std::function<std::shared_ptr<const Tandro::TndBackendClient>()>;
  struct RunningJob {
    ProducerJob kind;
    QString key;
    bool operator==(const RunningJob&) const = default;
  };

  // The application's: over the agents, the desk, the router, the library, the Producer folder
  // (none: nothing is read or written) and the panel's open state ("producer.open").
  ProducerData(Agents* agents, Desk* desk, AppRouter* router, Library* library, std::optional<QString> folder,
               ProducerPanel* panel, QObject* parent = nullptr);
  // A screen's own, for its job turns only.
  explicit ProducerData(Agents* agents, QObject* parent = nullptr);
  ~ProducerData() override;

  Agents* agents() const;
  Brain brain() const;
  std::optional<Brain> answering() const override;
  // What a control that needs the Producer says where it stands while no brain is ready.
  static QString needed();

  // The panel: shown or not, written to "producer.open" on every assignment.
  bool isOpen() const;
  void setOpen(bool open) override;
  Q_INVOKABLE void toggle() { setOpen(!isOpen()); }
  const QString& draft() const { return draft_; }
  void setDraft(const QString& draft);

  // The thread store.
  const std::map<QString, ProducerThread>& threads() const { return threads_; }
  // The key's file; none without a folder, and for a key that names no file.
  std::optional<QString> file(const QString& key) const;
  // Makes sure the thread is in memory, reading its file at most once a run.
  Q_INVOKABLE void load(const QString& key);
  // Adds one item with a new id; a key not loaded yet is loaded first.
  void append(ProducerItem::Kind kind, const QString& key);
  // Writes the thread to its file in the background; nothing for a key not in memory.
  void save(const QString& key);
  // The thread of a loaded key, for the turn engine to change in place; none when not loaded.
  ProducerThread* thread(const QString& key);
  // Returns once every save made so far is on disk.
  QCoro::Task<> saved();
  // Once, after a damaged thread file was kept aside: the sentence that says so.
  QString notice() const { return notice_; }
  Q_INVOKABLE void dismissNotice();

  // What the panel shows.
  std::shared_ptr<OpenEpisode> shownOpenEpisode() const;
  DeskEpisode* shownEpisode() const override;
  QString shownKey() const;
  std::vector<ProducerItem> items() const;
  bool isWorking() const { return working_ && *working_ == shownKey(); }

  // Where the person is (the route, tabs and shown episode).
  ProducerPlace where() const;
  QString place() const { return where().place(); }
  QString context() const { return where().context(); }
  QStringList suggestions() const override { return where().suggestions(); }

  // A change's card: whether its step is still the newest of its history, and where to look at it.
  bool canUndo(const ProducerChange& change) const;
  void review(const ProducerChange& change);
  // Whether the change's step is still among the done steps of its history (false for an
  // episode's change while no episode is shown).
  bool holds(const ProducerChange& change) const;
  // Takes the change back when it is still its history's newest step; nothing otherwise.
  void undo(const ProducerChange& change);
  // What the change card offers: "Take a look" (not for a rename), "Undo" while the change is
  // the newest step, else the hint "Undo with Ctrl+Z" while the step is still held.
  struct CardActions {
    bool look = false, undo = false, hint = false;
    bool operator==(const CardActions&) const = default;
  };
  CardActions cardActions(const ProducerChange& change) const;

  // The brain that will answer by its name ("Not set up" while none is ready), whether it is the
  // hosted one and whether it can run now; the status card's two lines; whether the settings
  // page is shown.
  QString brainName() const;
  bool brainHosted() const { return brain() == Brain::hosted; }
  bool ready() const;
  QString statusTitle() const;
  QString statusDetail() const;
  // Whether the brains have been looked at once; until then the status card says it looks.
  bool looked() const;
  // The brain that answers when it is ready, or that one is to be chosen in Settings; empty
  // until the brains have been looked at.
  QString startNote() const;
  bool settingsShown() const;
  Q_INVOKABLE void openSettings();

  Library* library() const override;

  // Turns. One runs at a time in the whole studio; everything here is main thread.
  // The person's message to the shown thread (and an instruction the thread does not show).
  Q_INVOKABLE void send(const QString& message, const QString& telling = QString()) override;
  // A turn on a prompt the studio wrote, for the shown thread; nothing shows before the reply.
  void brief(const QString& prompt);
  // One job turn on an episode; false at once while another turn runs, else true once it ended.
  QCoro::Task<bool> run(ProducerJob job, QString prompt, std::optional<QString> asked,
                        std::shared_ptr<OpenEpisode> episode);
  bool runs(ProducerJob job, const OpenEpisode& episode) const;
  // A note in an episode's thread without a turn; never two notes in a row.
  void say(const ProducerNote& note, const OpenEpisode& episode);
  // Stops the running turn with a "stopped" note; nothing when none runs.
  Q_INVOKABLE void stop();

  // The key of the thread whose turn runs; none while none runs.
  const std::optional<QString>& working() const { return working_; }
  const std::optional<RunningJob>& job() const { return job_; }
  const QUuid& turnID() const { return turnID_; }
  // The progress line while a turn works.
  const QString& step() const { return step_; }
  bool replying() const { return replying_; }
  const std::optional<QString>& activeOstrelSession() const { return activeOstrelSession_; }
  // The hosted chat of the running hosted turn, from the moment it is known until the turn ends.
  const std::optional<QString>& activeHostedChat() const { return activeHostedChat_; }
  // The local model's conversation of each thread, in memory only.
  const std::map<QString, Producer::LocalModel::Messages>& builtInTranscripts() const { return builtInTranscripts_; }
  void setCoverReference(std::optional<QString> reference) { coverReference_ = std::move(reference); }

  // One event of the current turn folded into its thread.
  void take(const Producer::AgentEvent& event, const QString& key, Brain brain);
  // The text without a bracketed tag the brain echoed at its start.
  static QString untagged(const QString& text);
  // The progress line of a tool.
  static QString stepFor(const QString& tool);
  // The note of a turn's failure (forgetting what the failure says is gone).
  ProducerNote note(const Producer::AgentFailure& failure, const QString& key, Brain brain);
  // Why the brain cannot take a turn now, or none.
  std::optional<ProducerNote> missing(Brain brain) const;
  // The work folder of agent programs (made on every read).
  QString workFolder() const;

  // Test seams: which brain is in use, the studio tools, a stand-in for every brain.
  void setBrain(BrainInUse brain) { brain_ = std::move(brain); }
  void setCatalogue(Catalogue catalogue) { catalogue_ = std::move(catalogue); }
  void setBrains(StandIn brains) { brains_ = std::move(brains); }
  void setHostedClient(HostedClient client) { hostedClient_ = std::move(client); }

  // A hosted turn: the thread's chat (made on its first turn) is sent the prompt and followed
  // over its live topic until the reply ends; tool calls the service asks for run on `tools` and
  // are answered. Returns at once; the work runs in a task of its own, which dropping the stream
  // cancels (a tool call that has started still finishes and is answered).
  Producer::AgentStream hosted(QString prompt, QString key, std::optional<ProducerJob> job,
                               std::shared_ptr<OpenEpisode> about, Producer::ProducerTools tools);
  // The arguments of a tool call as JSON bytes: "{}" for none, or for what does not encode.
  static QByteArray encodeInput(const std::optional<Tandry::JSONValue>& input);
  ThreadStore& store() const { return *store_; }

 Q_SIGNALS:
  void openChanged();
  void workingChanged();
  void draftChanged();
  void threadsChanged();
  void noticeChanged();
  void stepChanged();
  // The shown thread's last reply grew (the list redraws that row alone).
  void replyGrew();

 private:
  void setWorking(std::optional<QString> working);
  void setStep(QString step);
  void followDesk();
  void followSaves();
  QString keyOfShown() const;
  void startTurn(QString prompt, QString key, std::shared_ptr<OpenEpisode> about, std::optional<ProducerJob> job);
  QCoro::Task<> runTurn(QUuid id, QString prompt, QString key, std::shared_ptr<OpenEpisode> about,
                        std::optional<ProducerJob> job, Brain brain, Producer::ProducerTools tools,
                        std::chrono::steady_clock::time_point start);
  QCoro::Task<Producer::AgentStream> events(TurnStart start);
  Producer::AgentStream agentTurn(const TurnStart& start);
  Producer::AgentStream claude(const TurnStart& start);
  Producer::AgentStream codex(const TurnStart& start);
  QCoro::Task<Producer::AgentStream> builtIn(const TurnStart& start);
  std::optional<std::pair<Producer::ToolServer*, quint16>> toolServer();
  struct HostedAsk;
  struct HostedFollow;
  QCoro::Task<> runHosted(std::shared_ptr<HostedAsk> ask);
  // Asks the service to stop the chat's running turn, in a task of its own; nothing is awaited.
  void stopHosted(const QString& chatId);
  // Follows the chat's states until the reply ends (true: the stream was finished with its end).
  static QCoro::Task<bool> followHosted(std::shared_ptr<HostedAsk> ask, QString chatId,
                                        std::shared_ptr<Tandro::TDChat> chat, std::shared_ptr<HostedFollow> follow);
  void write(const QString& text, const QString& key);
  void finish(const QString& key);

  QPointer<Agents> agents_;
  QPointer<Desk> desk_;
  QPointer<AppRouter> router_;
  QPointer<Library> library_;
  QPointer<ProducerPanel> panel_;
  std::unique_ptr<ThreadStore> store_;
  std::map<QString, ProducerThread> threads_;
  QString draft_;
  QString notice_;
  std::optional<QString> working_;
  BrainInUse brain_;
  Catalogue catalogue_;
  StandIn brains_;
  QMetaObject::Connection history_;

  // The running turn.
  QString step_;
  std::optional<RunningJob> job_;
  QUuid turnID_;
  bool replying_ = false;
  std::optional<Producer::AgentStream::Stopper> turn_;  // ends the turn's reading
  std::optional<Producer::Promise<bool>> ended_;         // kept until the turn's task ends
  QPointer<Producer::AgentProcess> process_;
  std::optional<QString> activeOstrelSession_;
  std::optional<QString> activeHostedChat_;
  HostedClient hostedClient_;
  std::unique_ptr<Producer::ToolServer> server_;
  quint16 serverPort_ = 0;
  std::map<QString, Producer::LocalModel::Messages> builtInTranscripts_;
  std::optional<QString> coverReference_;
};

}  // namespace Corvane
