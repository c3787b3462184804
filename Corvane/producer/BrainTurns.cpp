// Where a turn goes, by brain: Claude Code and Codex through the agent engine or run directly
// with the loopback tool server, the local model, and the hosted service (HostedTurn.cpp).
#include "Agents.hpp"
#include "ProducerData.hpp"
#include "ProducerTexts.hpp"
#include "ThreadStore.hpp"

#include "Producer/AgentProcess.hpp"
#include "Producer/ClaudeCode.hpp"
#include "Producer/Codex.hpp"
#include "Producer/Instructions.hpp"
#include "Producer/OstrelEngine.hpp"
#include "Producer/ToolServer.hpp"
#include "Producer/ToolsFile.hpp"

#include "VezuveVor/base/PrivateFolders.hpp"

#include <QDir>
#include <QTimer>

namespace Corvane {

namespace {

using Producer::AgentEvent;
using Producer::AgentFailure;
using Producer::AgentStream;

// A turn that can't start is still answered with a stream, holding one finished event with the
// failure, so callers read every outcome in the same way.
AgentStream ended(AgentFailure failure) { return AgentStream::of({AgentEvent::finished(std::move(failure))}); }

// The parameters are taken by value because the coroutine outlives the call that started it.
// `after` runs before the stream is finished, so the cleanup is done by the time the reader sees
// the end.
QCoro::Task<> relay(AgentStream from, AgentStream::Sink to, std::function<void()> after) {
  while (auto event = co_await from.next()) to.yield(std::move(*event));
  after();
  to.finish();
}

// Every event of `stream`, then `after` runs (however the stream ended) and the stream ends.
// Dropping the result drops `stream`, which stops its brain; `after` still runs.
AgentStream followed(AgentStream stream, std::function<void()> after) {
  auto [out, sink] = AgentStream::make();
  // The stopper is taken while `stream` is still whole, as the next line moves it away. Stopping
  // makes the inner stream end, which lets the loop in `relay` finish and reach `after`.
  sink.onCancel([stop = stream.stopper()] { stop(); });
  relay(std::move(stream), sink, std::move(after));
  return std::move(out);
}

// An agent program's process is kept until it has drained its output after its last line.
void dropLater(QPointer<Producer::AgentProcess> process) {
  // The process is also the timer's context, so if it is deleted earlier, for example with its
  // parent, the timer's function doesn't run.
  if (process) QTimer::singleShot(std::chrono::seconds(6), process, [process] { delete process.data(); });
}

}  // namespace

// `start` is taken by value so that it lives in this coroutine's frame, and the reference passed
// on to `builtIn` stays valid while that is awaited. A function set in `brains_` answers for every
// brain before any routing.
QCoro::Task<AgentStream> ProducerData::events(TurnStart start) {
  if (brains_) co_return brains_(start);
  switch (start.brain) {
    case Brain::claudeCode:
    case Brain::codex:
      co_return agentTurn(start);
    case Brain::builtIn:
      co_return co_await builtIn(start);
    case Brain::hosted:
      co_return hosted(start.prompt, start.key, start.job, start.about, start.tools);
  }
  // Reached only when the brain is none of the values handled above.
  co_return ended(AgentFailure::other(QString()));
}

AgentStream ProducerData::agentTurn(const TurnStart& start) {
  if (!agents_) return ended(AgentFailure::missing());
  Producer::OstrelEngine* engine = agents_->ostrel();
  // Without an engine the program is run directly. With one, the turn continues the thread's
  // engine session if it has one, and names the other program as fallback only when that one is
  // ready: a Claude Code turn falls back to Codex and the reverse.
  if (!engine) return start.brain == Brain::claudeCode ? claude(start) : codex(start);
  const bool claudeTurn = start.brain == Brain::claudeCode;
  Producer::OstrelTurn turn;
  turn.prompt = start.prompt;
  if (const ProducerThread* thread = this->thread(start.key); thread && thread->ostrel)
    turn.session = QString::fromStdString(*thread->ostrel);
  turn.model = claudeTurn ? QStringLiteral("claude-code") : QStringLiteral("codex");
  if (agents_->ready(claudeTurn ? Brain::codex : Brain::claudeCode))
    turn.fallback = {claudeTurn ? QStringLiteral("codex") : QStringLiteral("claude-code")};
  turn.folder = workFolder();
  turn.instructions = Producer::Instructions::ostrelProducer();
  turn.tools = start.tools;
  turn.webSearch = true;
  return engine->run(std::move(turn));
}

// The work folder lies in the store's folder, or in the system's temporary folder when the store
// has none. It is asked for at each turn, before the program starts in it.
QString ProducerData::workFolder() const {
  const auto folder = store_->folder();
  const QString base = folder ? *folder : QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-producer"));
  const QString work = QDir(base).filePath(QStringLiteral("work"));
  VezuveVor::makePrivateFolders(work.toStdString());
  return work;
}

// One server is shared by all turns and started when first needed. It is kept only after a
// successful start, so after a failure the next turn tries again. The pointer returned still
// belongs to this object.
std::optional<std::pair<Producer::ToolServer*, quint16>> ProducerData::toolServer() {
  if (server_) return std::pair{server_.get(), serverPort_};
  auto server = std::make_unique<Producer::ToolServer>();
  const auto port = server->start();
  if (!port) return std::nullopt;
  server_ = std::move(server);
  serverPort_ = *port;
  return std::pair{server_.get(), serverPort_};
}

AgentStream ProducerData::claude(const TurnStart& start) {
  const auto found = agents_->found().find(Brain::claudeCode);
  if (found == agents_->found().end()) return ended(AgentFailure::missing());
  const auto server = toolServer();
  if (!server) return ended(AgentFailure::other(QString::fromUtf8(TurnTexts::toolServer)));
  // The path opened here serves this turn's tools and has to be closed on each way out: below if
  // the tools file can't be made, otherwise when the stream ends.
  const QString path = server->first->open(start.tools);
  auto file = Producer::ToolsFile::create(
      Producer::ClaudeCode::toolsFile(server->second, path, server->first->token()), agents_->environment());
  if (!file) {
    server->first->close(path);
    return ended(AgentFailure::other(QString::fromUtf8(TurnTexts::toolsFile)));
  }
  ProducerThread* thread = this->thread(start.key);
  // The first turn of a thread makes an id and stores it before the program runs. Later turns use
  // the same id, but resume it only if `claudeBegan` is set; if the first turn never got that far,
  // the next one starts the session anew under that id. With no thread the id serves this turn
  // alone.
  QString session = thread && thread->claude ? QString::fromStdString(*thread->claude)
                                             : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
  if (thread) thread->claude = session.toStdString();
  const bool resume = thread && thread->claudeBegan;
  const QStringList arguments =
      Producer::ClaudeCode::arguments({session, resume, file->path(), Producer::Instructions::producer()});
  auto* process = new Producer::AgentProcess(
      {found->second.executable, arguments, workFolder(), agents_->environment(), start.prompt,
       &Producer::ClaudeCode::events},
      this);
  process_ = process;
  // The program was given the file's path, so the file must stay until the turn is over. It sits
  // behind a shared pointer because a std::function needs a callable that can be copied, and
  // resetting the optional then releases the file.
  auto kept = std::make_shared<std::optional<Producer::ToolsFile>>(std::move(*file));
  // The cleanup may run after this object and its server are gone, so both are held by pointers
  // that turn null.
  QPointer<Producer::ToolServer> served(server->first);
  QPointer<Producer::AgentProcess> ran(process);
  return followed(process->events(), [served, path, kept, ran] {
    if (served) served->close(path);
    kept->reset();
    dropLater(ran);
  });
}

AgentStream ProducerData::codex(const TurnStart& start) {
  const auto found = agents_->found().find(Brain::codex);
  if (found == agents_->found().end()) return ended(AgentFailure::missing());
  const auto server = toolServer();
  if (!server) return ended(AgentFailure::other(QString::fromUtf8(TurnTexts::toolServer)));
  const QString path = server->first->open(start.tools);
  Producer::Environment environment = agents_->environment();
  // The token goes into a copy of the environment, so it reaches this turn's program without
  // changing the environment kept by the agents.
  environment.insert(QString::fromLatin1(Producer::Codex::tokenVariable), server->first->token());
  // Stays empty when the thread has no session yet; unlike the Claude Code turn, no id is made up
  // here.
  std::optional<QString> session;
  if (const ProducerThread* thread = this->thread(start.key); thread && thread->codex)
    session = QString::fromStdString(*thread->codex);
  const QStringList arguments =
      Producer::Codex::arguments({session, server->second, path, Producer::Instructions::producer()});
  auto* process = new Producer::AgentProcess(
      {found->second.executable, arguments, workFolder(), environment, start.prompt, &Producer::Codex::events}, this);
  process_ = process;
  QPointer<Producer::ToolServer> served(server->first);
  QPointer<Producer::AgentProcess> ran(process);
  return followed(process->events(), [served, path, ran] {
    if (served) served->close(path);
    dropLater(ran);
  });
}

QCoro::Task<AgentStream> ProducerData::builtIn(const TurnStart& start) {
  // Waiting for the tool list can outlast this object. The pointer is checked after the wait,
  // before any member is touched again.
  QPointer<ProducerData> self(this);
  // Everything is copied before the first wait.
  Producer::LocalModel::Endpoint endpoint;
  if (agents_) {
    const Agents::LocalModel named = agents_->localModel();
    endpoint.url = named.url;
    endpoint.model = named.model;
  }
  const QString key = start.key;
  const QString prompt = start.prompt;
  const Producer::ProducerTools tools = start.tools;
  QList<Producer::ProducerTool> list;
  if (tools.list) list = co_await tools.list();
  if (!self) co_return ended(AgentFailure::other(QString()));
  // The conversation so far is copied: the thread keeps the turn's only once the turn has ended.
  auto messages = std::make_shared<nlohmann::json>(nlohmann::json::array());
  if (const auto kept = builtInTranscripts_.find(key); kept != builtInTranscripts_.end() && kept->second)
    *messages = *kept->second;
  AgentStream inner =
      Producer::LocalModel::turn(endpoint, messages, Producer::Instructions::builtIn(), prompt, list, tools);
  // Runs when the stream ends, also when it was stopped early, and puts this turn's messages in
  // place of the earlier ones for the key. If the object is gone by then, they are dropped.
  std::function<void()> keep = [self, key, messages] {
    if (self) self->builtInTranscripts_[key] = messages;
  };
  AgentStream out = followed(std::move(inner), std::move(keep));
  co_return out;
}

}  // namespace Corvane
