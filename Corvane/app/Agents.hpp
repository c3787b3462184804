#pragma once

#include "AgentsRow.hpp"
#include "Brain.hpp"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Producer {
class OstrelEngine;
}

namespace Corvane {

// The Producer's brains: the engine client when the engine program is there, what a look found
// of the coding-agent programs, and whether the hosted brain may run.
class Agents : public QObject {
  Q_OBJECT
 public:
  // `engine` is the engine program, or none when it was not found.
  Agents(QString folder, std::optional<QString> engine, QObject* parent = nullptr);
  ~Agents() override;
  // Over the folder "Producer" of the support folder; finds the engine program, looks up nothing.
  static std::unique_ptr<Agents> live(const QString& folder);

  const QString& folder() const { return folder_; }
  Producer::OstrelEngine* ostrel() const { return ostrel_.get(); }

  bool looking() const { return looking_; }
  bool looked() const { return looked_; }
  // Asks the engine for its providers and looks for Claude Code and Codex; reports nothing.
  QCoro::Task<> look();

  bool hostedReady() const { return hostedReady_; }
  void setHostedReady(bool ready);

  std::optional<Brain> chosen() const;
  // Stores the choice under "producer.brain" (none removes it).
  void setChosen(std::optional<Brain> brain);
  // Whether the program of a coding agent was found on the search path (signed in or not).
  bool found(Brain brain) const;
  // The four brains as the settings page lists them: built-in model, Claude Code, Codex, hosted.
  QList<AgentsRow> rows() const;
  bool ready(Brain brain) const;
  // The chosen brain, else Claude Code when ready, else Codex when ready, else the hosted one.
  Brain brain() const;

 Q_SIGNALS:
  void changed();

 private:
  QString folder_;
  std::unique_ptr<Producer::OstrelEngine> ostrel_;
  bool looking_ = false;
  bool looked_ = false;
  bool hostedReady_ = false;
  QStringList readyProviders_;  // engine providers, and programs found signed in
  QStringList foundPrograms_;   // providers whose program was found, signed in or not
};

}  // namespace Corvane
