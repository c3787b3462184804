#pragma once

#include "AgentsRow.hpp"
#include "Brain.hpp"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Producer {
class OstrelEngine;
}

namespace Corvane {

class SignInState;

// What can power the Producer and which brain is in effect: the local model named in Settings,
// Claude Code and Codex (through the engine's providers, or found on the login shell's PATH and
// signed in), and the hosted service while someone is signed in. Owns the engine client and what
// the last look found. Main thread only; `changed` is told only of real changes.
class Agents : public QObject {
  Q_OBJECT
 public:
  // A coding-agent program found on the search path.
  struct Program {
    QString executable;
    bool signedIn = false;
    bool operator==(const Program&) const = default;
  };
  // Claude Code and Codex by their brain.
  using Found = std::map<Brain, Program>;
  using Environment = QMap<QString, QString>;
  // The local model: answering with its models, named but silent, loading, or not named.
  enum class Availability { ready, off, preparing, unavailable };
  struct LocalModel {
    QString url;
    QString model;
    bool operator==(const LocalModel&) const = default;
  };
  struct Looked {
    Environment environment;
    Found found;
  };
  // How a look finds the programs; how the local model's availability is read.
  using Lookup = std::function<QCoro::Task<Looked>()>;
  using LocalCheck = std::function<QCoro::Task<Availability>(LocalModel)>;
  // The engine's providers by name and whether each is ready; none when the request failed.
  using Providers = std::function<QCoro::Task<std::optional<std::map<QString, bool>>>()>;

  // `engine` is the engine program, or none when it was not found. Reads the stored choice
  // ("producer.brain") and writes it back, so that an unknown one is removed.
  Agents(QString folder, std::optional<QString> engine, QObject* parent = nullptr);
  ~Agents() override;
  // Over the folder "Producer" of the support folder; finds the engine program, looks up nothing.
  static std::unique_ptr<Agents> live(const QString& folder);
  // Looking on this computer: the login environment, then Claude Code and Codex found side by side.
  static QCoro::Task<Looked> lookOnThisComputer();

  const QString& folder() const { return folder_; }
  Producer::OstrelEngine* ostrel() const { return ostrel_.get(); }

  bool looking() const { return looking_; }
  bool looked() const { return looked_; }
  // Reads the local model's availability, asks the engine for its providers, then looks for the
  // programs; a call while a look runs returns at once.
  QCoro::Task<> look();

  const Found& found() const { return found_; }
  // The engine's providers ("claude-code", "codex") and whether each is ready.
  const std::map<QString, bool>& ostrelProviders() const { return providers_; }
  const Environment& environment() const { return environment_; }
  Availability builtIn() const { return builtIn_; }

  // The local model named in Settings ("producer.localModel.url", "producer.localModel.model").
  LocalModel localModel() const;
  // Stores the endpoint and reads its availability again; an address that may not be named is
  // refused with the sentence saying why, and nothing is stored. An empty address removes it.
  std::optional<QString> setLocalModel(const QString& url, const QString& model);

  // The hosted brain is ready while this session says someone is signed in.
  void follow(SignInState* session);
  bool signedIn() const;
  // Whether this copy offers the hosted brain: a hosted service to sign in to, or no session
  // followed to say otherwise.
  bool offersHosted() const;

  std::optional<Brain> chosen() const { return chosen_; }
  // Stores the choice under "producer.brain" on every call (none removes it).
  void setChosen(std::optional<Brain> brain);
  // The brains as the settings page lists them, in their order: the hosted one only where the
  // session followed has a hosted service.
  QList<AgentsRow> rows() const;
  bool ready(Brain brain) const;
  // A chosen local brain, ready or not; a chosen hosted brain while it is ready; else the first
  // ready of Claude Code, Codex and (nothing chosen) the hosted one; else the built-in model.
  Brain brain() const;
  // The one state every place reads of the Producer: the brain that will answer its next turn
  // (the one in effect, while it is ready), or none while no brain is ready.
  std::optional<Brain> answering() const;

  void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }
  void setLocalCheck(LocalCheck check) { localCheck_ = std::move(check); }
  void setProviders(Providers providers) { providersLookup_ = std::move(providers); }

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> checkLocalModel();
  void setBuiltIn(Availability availability);
  bool agentReady(Brain brain) const;

  QString folder_;
  std::unique_ptr<Producer::OstrelEngine> ostrel_;
  bool looking_ = false;
  bool looked_ = false;
  Found found_;
  std::map<QString, bool> providers_;
  Environment environment_;
  Availability builtIn_;
  std::optional<Brain> chosen_;
  QPointer<SignInState> session_;
  Lookup lookup_;
  LocalCheck localCheck_;
  Providers providersLookup_;
  int localChecks_ = 0;  // only the newest check of the local model is kept
};

}  // namespace Corvane
