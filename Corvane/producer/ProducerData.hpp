#pragma once

#include "Brain.hpp"
#include "ProducerJob.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class Agents;
class OpenEpisode;

// The Producer as the screens that hand it jobs see it: the brain in use, whether a turn runs,
// and running one job turn on an open episode, whose studio tools the brain changes it through.
// Main thread only.
class ProducerData : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isWorking READ isWorking NOTIFY workingChanged)
 public:
  // One job turn: the job, its prompt and the episode. True when the turn ended without a failure.
  using Turn = std::function<QCoro::Task<bool>(ProducerJob job, QString prompt, std::shared_ptr<OpenEpisode> episode)>;
  using BrainInUse = std::function<Brain()>;

  // With the agents, turns run on their engine; with none, no brain is there to run them.
  explicit ProducerData(Agents* agents, QObject* parent = nullptr);

  Agents* agents() const;
  Brain brain() const;
  // The key of the thread whose turn runs (the episode's package); none while none runs.
  const std::optional<QString>& working() const { return working_; }
  bool isWorking() const { return working_.has_value(); }
  // The user's side of the last job's thread, as its thread shows it.
  const QString& asked() const { return asked_; }

  // Runs one job turn and returns once it has ended, however it ended. A job handed over while
  // a turn runs does not start and gives false.
  QCoro::Task<bool> run(ProducerJob job, QString prompt, std::optional<QString> asked,
                        std::shared_ptr<OpenEpisode> episode);

  // Test seams: how turns run and which brain is in use.
  void setTurn(Turn turn) { turn_ = std::move(turn); }
  void setBrain(BrainInUse brain) { brain_ = std::move(brain); }

 Q_SIGNALS:
  void workingChanged();

 private:
  void setWorking(std::optional<QString> working);

  QPointer<Agents> agents_;
  std::optional<QString> working_;
  QString asked_;
  Turn turn_;
  BrainInUse brain_;
};

}  // namespace Corvane
