#pragma once
// The application's side of the agent engine `ostrel`: starts it with "serve", speaks JSON-RPC 2.0
// with it one compact JSON object per line, runs Producer turns on it as streams of AgentEvents and
// answers its tool calls with the turn's tools.
//
// All state belongs to the thread the client lives on (its serial executor): requests are written,
// answers matched, events routed and answers to the engine written there, one at a time. Every
// operation is called on that thread. Tool calls run in coroutines of their own, so several may be
// under way at once; each answer is written back on the client's thread when its tool returns.
#include "Producer/AgentStream.hpp"
#include "Producer/Environment.hpp"
#include "Producer/OstrelAPIProvider.hpp"
#include "Producer/OstrelEngineError.hpp"
#include "Producer/OstrelProvider.hpp"
#include "Producer/OstrelTurn.hpp"
#include "Producer/Promise.hpp"
#include "Producer/SendableBox.hpp"

#include <QObject>
#include <QProcess>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <optional>

namespace Producer {

class OstrelEngine : public QObject {
 public:
  template <class T>
  using Result = std::expected<T, OstrelEngineError>;

  struct Timing {
    // After "close" the engine ends its turns within its own 10 s; a second more for its exit.
    std::chrono::milliseconds closeWait{11000};
    // After the termination signal, before the kill signal.
    std::chrono::milliseconds terminateWait{2000};
  };

  OstrelEngine(QString executable, QString dataDir, Environment environment,
               std::map<QString, OstrelAPIProvider> apiProviders, QObject* parent = nullptr);
  ~OstrelEngine() override;

  // The engine program: $OSTREL_BIN when set and executable, else the bundle's
  // "Contents/Helpers/ostrel", else "ostrel" beside the bundle; none when none is executable.
  static std::optional<QString> locate(const QString& bundle, const Environment& environment);

  // The engine's providers; fails when the engine cannot be started or the request fails.
  QCoro::Task<Result<QList<OstrelProvider>>> providers();
  // Runs a turn; the stream ends after exactly one `finished`. Dropping the stream cancels the
  // turn's steps not yet written (a "send" already written is still waited for).
  AgentStream run(OstrelTurn turn);
  // Stops a session's running turn; writes nothing unless the engine was started.
  QCoro::Task<> stop(QString session);
  // At quit: writes "close", closes the engine's input, waits for it to end its turns, then
  // terminates it. Every call still waiting fails with processStopped.
  QCoro::Task<> close();

  // The tools that answer "web_search" and "web_fetch" on turns that offer them (WebTools).
  void setWebTools(ProducerTools tools);
  void setTiming(Timing timing) { timing_ = timing; }

 private:
  struct Connection;
  struct Registration {
    quint64 token = 0;
    ProducerTools tools;
    bool webSearch = false;
    AgentStream::Sink sink;
  };
  struct Waiting {
    quint64 connection = 0;
    Promise<Result<SendableBox::Map>> answer;
  };

  QCoro::Task<Result<void>> ensureStarted();
  QCoro::Task<Result<void>> launchAndStart();
  QCoro::Task<Result<SendableBox::Map>> call(const char* method, nlohmann::ordered_json params);
  QCoro::Task<> execute(OstrelTurn turn, AgentStream::Sink sink, std::shared_ptr<std::atomic<bool>> cancelled);
  QCoro::Task<Result<QString>> openOrResume(const OstrelTurn& turn, const nlohmann::ordered_json& tools);
  QCoro::Task<> runTool(std::optional<nlohmann::ordered_json> id, QString name, QByteArray arguments,
                        ProducerTools tools);

  void readOutput(Connection* connection);
  void ended(Connection* connection);
  void receive(const QByteArray& line);
  void handleServerMessage(const std::string& method, const std::optional<nlohmann::ordered_json>& id,
                           const nlohmann::ordered_json& params);
  void replyTool(const std::optional<nlohmann::ordered_json>& id, const ProducerToolResult& result);
  void writeAnswer(const nlohmann::ordered_json& id, nlohmann::ordered_json result);
  void failPending(quint64 connection);
  void unregister(const QString& session, quint64 token);
  bool running() const;

  QString executable_;
  QString dataDir_;
  Environment environment_;
  std::map<QString, OstrelAPIProvider> apiProviders_;
  Timing timing_;
  ProducerTools webTools_;

  std::shared_ptr<Connection> connection_;            // the current engine process, or none
  std::vector<std::shared_ptr<Connection>> closing_;  // earlier processes not yet ended
  qint64 nextID_ = 1;
  std::map<qint64, Waiting> pending_;
  std::map<QString, Registration> active_;  // the running turn of each session
  bool started_ = false;
  std::optional<Promise<Result<void>>> starting_;  // a start-up under way, awaited by later requests
  quint64 nextToken_ = 1;
  quint64 nextConnection_ = 1;
};

}  // namespace Producer
