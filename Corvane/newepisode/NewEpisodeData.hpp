#pragma once

#include "BringFiles.hpp"
#include "Bringing.hpp"
#include "ImportProgressData.hpp"
#include "ResearchFormData.hpp"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace Corvane {

class Library;
class OpenEpisode;
class PendingResearch;
class ProducerData;

// The new-episode page's model: the doors (record now, bring recordings in, research), files
// dragged onto the page, the research request (the form's model, which it is), and one failure
// text at a time. Each start gives the new package's address, which the page opens at the stage
// that fits the door. With a show, the research request and its notes are kept for the show until
// an episode is made from them, and the page shows them again when it opens next.
class NewEpisodeData : public ResearchFormData {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window")
  Q_PROPERTY(int mode READ mode NOTIFY changed)
  Q_PROPERTY(int stateKind READ stateKind NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  Q_PROPERTY(bool dropping READ dropping NOTIFY changed)
  Q_PROPERTY(bool isStarting READ isStarting NOTIFY changed)
  Q_PROPERTY(bool isResearching READ isResearching NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(bool searches READ searches NOTIFY producerChanged)
  Q_PROPERTY(bool hosted READ hosted NOTIFY producerChanged)
  Q_PROPERTY(bool free READ isFree NOTIFY producerChanged)
  Q_PROPERTY(QStringList ideas READ ideas NOTIFY ideasChanged)
  Q_PROPERTY(ImportProgressData* progress READ progress CONSTANT)
 public:
  enum class Mode { choose, bring, research };
  enum class Kind { importing, failed, ready };
  struct State {
    Kind kind = Kind::ready;
    Bringing bringing;
    QString failure;
    friend bool operator==(const State&, const State&) = default;
  };
  // Waits on the monotonic clock, or less when stopped; tests wait shorter.
  using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds, std::stop_token)>;

  // The producer is the Producer panel's, when the window has one.
  explicit NewEpisodeData(Library* library, ProducerData* producer = nullptr, QObject* parent = nullptr);
  ~NewEpisodeData() override;

  int mode() const { return int(mode_); }
  const State& state() const { return state_; }
  int stateKind() const { return int(state_.kind); }
  const QString& failure() const { return state_.failure; }
  bool dropping() const { return dropping_; }
  bool isStarting() const { return starting_; }
  bool isResearching() const { return researching_; }
  // The failure shown inside the research door.
  QString problem() const;
  Library* library() const;
  ProducerData* producer() const;
  // Whether the Producer's brain can search the web (the on-device model cannot).
  bool searches() const;
  // The Producer's brain is the hosted service.
  bool hosted() const;
  // No Producer turn runs.
  bool isFree() const;
  // The current show's ideas; none without a show.
  QStringList ideas() const;
  ImportProgressData* progress() { return &progressData_; }

  Q_INVOKABLE void choose(int mode);
  Q_INVOKABLE void hovering(bool over);
  // The file addresses of a drop that the page passes on to bring().
  Q_INVOKABLE QList<QUrl> dropped(const QList<QUrl>& urls);
  QCoro::Task<std::optional<QUrl>> recordNow();
  QCoro::Task<std::optional<QUrl>> bring(QList<QUrl> urls);
  Q_INVOKABLE void cancel();
  // Chosen notes are copied for the show at once; one that can't be copied stays on the request
  // as chosen, with a text that names it, and is tried again when the research starts.
  void addFiles(const QList<QUrl>& files) override;
  // Taking a kept note off the request removes its copy.
  void removeFile(int index) override;
  // Starts an episode from the research request; gives it once the Producer has researched it.
  QCoro::Task<std::optional<QUrl>> research();

  void setPause(Pause pause) { pause_ = std::move(pause); }

 Q_SIGNALS:
  void changed();
  void producerChanged();
  void ideasChanged();

 private:
  void setState(State state);
  void setMode(Mode mode);
  void setProgress(double progress, Bringing::Step step);
  QCoro::Task<std::optional<QUrl>> run(QList<QUrl> urls, std::shared_ptr<std::stop_source> stop);
  QCoro::Task<std::optional<QUrl>> researching();
  void setResearching(bool researching);
  void fail(const char* text);
  // The door holds the current show's request: the one kept for it, else a fresh one.
  void followShow();
  // Keeps the request for the show as it stands, unless an episode holds it already.
  void keepPending();

  QPointer<Library> library_;
  QPointer<ProducerData> producer_;
  Mode mode_ = Mode::choose;
  State state_;
  bool dropping_ = false;
  bool starting_ = false;
  bool researching_ = false;
  std::shared_ptr<OpenEpisode> researched_;
  std::vector<VezuveVor::Note> notes_;
  std::unique_ptr<PendingResearch> pending_;
  ResearchAsk fresh_;                   // the request the door starts with: nothing to keep
  QHash<QUrl, std::string> keptFrom_;   // each chosen file's kept copy, this page's choices
  std::optional<QString> pendingShow_;  // the show whose request the door holds
  bool following_ = false;              // taking the show's request, which is kept already
  std::shared_ptr<std::stop_source> work_;
  Pause pause_;
  ImportProgressData progressData_;
};

}  // namespace Corvane
