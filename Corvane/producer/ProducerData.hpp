#pragma once

#include "Brain.hpp"
#include "PaletteProducer.hpp"
#include "ProducerJob.hpp"
#include "ProducerPlace.hpp"
#include "ProducerThread.hpp"

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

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
 public:
  // One job turn: the job, its prompt and the episode. True when the turn ended without a failure.
  using Turn = std::function<QCoro::Task<bool>(ProducerJob job, QString prompt, std::shared_ptr<OpenEpisode> episode)>;
  using BrainInUse = std::function<Brain()>;

  // The application's: over the agents, the desk, the router, the library, the Producer folder
  // (none: nothing is read or written) and the panel's open state ("producer.open").
  ProducerData(Agents* agents, Desk* desk, AppRouter* router, Library* library, std::optional<QString> folder,
               ProducerPanel* panel, QObject* parent = nullptr);
  // A screen's own, for its job turns only.
  explicit ProducerData(Agents* agents, QObject* parent = nullptr);
  ~ProducerData() override;

  Agents* agents() const;
  Brain brain() const override;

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
  void load(const QString& key);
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

  Library* library() const override;
  // Sending from the palette opens the panel; turns start there.
  void send(const QString& message, const QString& telling) override;

  // The key of the thread whose turn runs; none while none runs.
  const std::optional<QString>& working() const { return working_; }
  // The user's side of the last job's thread, as its thread shows it.
  const QString& asked() const { return asked_; }
  // Runs one job turn and returns once it has ended, however it ended. A job handed over while
  // a turn runs does not start and gives false.
  QCoro::Task<bool> run(ProducerJob job, QString prompt, std::optional<QString> asked,
                        std::shared_ptr<OpenEpisode> episode);

  // Test seams: how turns run, which brain is in use, the store's writer.
  void setTurn(Turn turn) { turn_ = std::move(turn); }
  void setBrain(BrainInUse brain) { brain_ = std::move(brain); }
  ThreadStore& store() const { return *store_; }

 Q_SIGNALS:
  void openChanged();
  void workingChanged();
  void draftChanged();
  void threadsChanged();
  void noticeChanged();

 private:
  void setWorking(std::optional<QString> working);
  void followDesk();
  void followSaves();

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
  QString asked_;
  Turn turn_;
  BrainInUse brain_;
  QMetaObject::Connection history_;
};

}  // namespace Corvane
