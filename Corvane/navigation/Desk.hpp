#pragma once

#include "ClipsTab.hpp"
#include "DriveDesk.hpp"
#include "PlanTab.hpp"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>

namespace Corvane {

// The window's table of what is open and running: the open episode, the edit stage's model
// while it shows, the tabs the plan and clips stages last showed, the hook that takes files into
// the current screen, and the endings of running work that a quit must await.
class Desk : public QObject, public DriveDesk {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at start")
  Q_PROPERTY(bool quitStalled READ quitStalled NOTIFY quitStallChanged)
  Q_PROPERTY(QString stillRunning READ stillRunning NOTIFY quitStallChanged)
  Q_PROPERTY(bool savesWritten READ savesWritten NOTIFY quitStallChanged)
 public:
  using Ending = std::function<QCoro::Task<>()>;
  using Saves = std::function<QCoro::Task<>()>;

  explicit Desk(QObject* parent = nullptr);

  // The open episode and the edit model are held strongly; a screen that goes clears only the
  // object it put there, so a newer one put by the next screen stays.
  const std::shared_ptr<QObject>& openEpisode() const { return m_episode; }
  void setEpisode(std::shared_ptr<QObject> episode);
  void clearEpisode(const QObject* opened);
  const std::shared_ptr<QObject>& edit() const { return m_edit; }
  void setEdit(std::shared_ptr<QObject> edit);
  void clearEdit(const QObject* shown);

  PlanTab planTab() const { return m_planTab; }
  void setPlanTab(PlanTab tab);
  ClipsTab clipsTab() const { return m_clipsTab; }
  void setClipsTab(ClipsTab tab);

  std::function<void(const QList<QUrl>&)> bring() const override { return m_bring; }
  // The open episode as the driver's status reads it.
  std::optional<DriveEpisode> episode() const override;
  bool editing() const override { return m_edit != nullptr; }
  DriveCanvas* canvas() const override;
  void seek(std::int64_t frame) override;
  void setBring(std::function<void(const QList<QUrl>&)> bring) { m_bring = std::move(bring); }
  // The driver's answer for the next file chooser, taken once.
  bool choose(const QList<QUrl>& files) override;
  QString place() const override { return m_place ? m_place() : QString(); }
  // How the desk tells the driver where the window is (the router's place, set at start).
  void setPlace(std::function<QString()> place) { m_place = std::move(place); }
  Q_INVOKABLE QList<QUrl> takeChosen();

  // One ending per owner: a second registration replaces the first. The owner is not kept
  // alive; when it goes, its ending goes with it.
  void addEnding(QObject* owner, Ending ending);
  void removeEnding(const QObject* owner);
  bool hasEndings() const { return !m_endings.empty(); }
  // How every episode save in flight is awaited; none until episodes are opened.
  void setSaves(Saves saves) { m_saves = std::move(saves); }
  // Called while the saves are awaited: the quit stops after them and shows why, until
  // quitAnyway() ends it.
  void holdQuit(QString why);

  // Runs the endings one after another (each removed before it runs; ones registered meanwhile
  // run in a later pass), then awaits every episode save. When that takes longer than the
  // watchdog, the desk says what still runs, and once every save is written quitAnyway()
  // ends the wait.
  QCoro::Task<> finishForQuit();
  Q_INVOKABLE void quitAnyway();
  void setWatchdog(std::chrono::milliseconds interval) { m_watchdog.setInterval(interval); }

  bool quitStalled() const { return m_stalled; }
  QString stillRunning() const;
  bool savesWritten() const { return m_savesWritten; }

 Q_SIGNALS:
  void episodeChanged();
  void editChanged();
  void planTabChanged();
  void clipsTabChanged();
  // Whether any work that a quit must await is registered or running.
  void workingChanged(bool working);
  void quitStallChanged();
  void quitFinished();

 private:
  struct Entry {
    QPointer<QObject> owner;
    QString name;
    Ending ending;
    QMetaObject::Connection gone;
  };

  QCoro::Task<> runQuit();
  QCoro::Task<> watchSaves();
  QCoro::Task<> awaitSaves();
  void stalled();
  void finish();
  void tellWorking();

  std::shared_ptr<QObject> m_episode;
  std::shared_ptr<QObject> m_edit;
  PlanTab m_planTab = PlanTab::script;
  ClipsTab m_clipsTab = ClipsTab::moments;
  std::function<void(const QList<QUrl>&)> m_bring;
  std::function<QString()> m_place;
  QList<QUrl> m_chosen;
  std::map<const QObject*, Entry> m_endings;
  QString m_running;  // the name of the ending being awaited
  bool m_working = false;
  Saves m_saves;
  QTimer m_watchdog;
  bool m_stalled = false;
  bool m_savesWritten = false;
  bool m_quitting = false;
  bool m_quitDone = false;
  QString m_held;  // why the quit waits for the user after the saves
};

}  // namespace Corvane
