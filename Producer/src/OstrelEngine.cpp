/*
 * Drives a child process run as "serve" and talks JSON-RPC with it, one message a line, over its
 * standard input and output. Each request goes through ensureStarted(), which launches the process
 * if needed, and then call(), which parks a promise in pending_ until receive() finds the answer
 * with the same id. run() starts execute(), which lists the tools, opens or resumes a session,
 * registers the turn in active_ and sends the prompt; events and tool calls that arrive meanwhile
 * find their turn there by session. Processes that were replaced or told to end stay in closing_
 * until they exit.
 */
#include "Producer/OstrelEngine.hpp"

#include "ChildProcess.hpp"
#include "JsonText.hpp"
#include "Producer/Texts.hpp"
#include "Producer/WebTools.hpp"

#include <QDir>
#include <QFileInfo>

#include <signal.h>

namespace Producer {

using Json = nlohmann::ordered_json;

// One launched process and the state of its pipes. It sits in connection_ while it serves requests
// and moves to closing_ once it is being let go.
struct OstrelEngine::Connection {
  // Also stored with every call in pending_, so the late exit of an older process fails its own
  // calls and leaves the current connection alone.
  quint64 id = 0;
  QProcess* process = nullptr;  // owned by the client as a QObject child
  // Output not yet ended by a line break; readOutput() takes whole lines from its front.
  QByteArray buffer;
  // Once false, call() and writeAnswer() refuse to write, though output may still be read.
  bool inputOpen = true;
};

namespace {

// A notification: it has no id, so nothing waits for an answer to it. close() writes sizeof minus
// one bytes, to leave out the terminating zero.
constexpr char closeLine[] = "{\"jsonrpc\":\"2.0\",\"method\":\"close\"}\n";

using json::utf8;

// A missing program and a stopped process have failures of their own; the other two kinds hand
// their message to AgentFailure::reading().
AgentFailure failureOf(const OstrelEngineError& error) {
  switch (error.kind) {
    case OstrelEngineError::Kind::missingBinary:
      return AgentFailure::missing();
    case OstrelEngineError::Kind::processStopped:
      return AgentFailure::other(texts::ostrelStopped.toString());
    case OstrelEngineError::Kind::rpc:
    case OstrelEngineError::Kind::system:
      break;
  }
  return AgentFailure::reading(error.message);
}

// What the answer to "send" says of the turn's end.
std::optional<AgentFailure> failureFrom(const SendableBox::Map& result) {
  // True only for a member that is a JSON boolean and true; "failed": 1 or "failed": "yes" counts
  // as not set.
  auto flag = [&](const char* key) {
    auto it = result.find(QString::fromLatin1(key));
    return it != result.end() && it->second.kind == SendableBox::Kind::boolean && it->second.flag;
  };
  // Tested first, so a stopped turn ends without a failure even if the answer also holds "limit"
  // or "failed".
  if (flag("stopped")) return std::nullopt;
  // Presence is enough, whatever the value. SendableBox::wrap() leaves null members out, so
  // "limit": null does not count.
  if (result.contains(QStringLiteral("limit"))) return AgentFailure::limit();
  if (flag("failed")) {
    auto text = result.find(QStringLiteral("text"));
    if (text != result.end() && text->second.kind == SendableBox::Kind::string)
      return AgentFailure::reading(text->second.text);
    return AgentFailure::reading(texts::sendFailed);
  }
  return std::nullopt;
}

// Turns one engine event into zero or more stream events. Unknown types and events without their
// needed member give an empty list, so execute()'s stream skips them.
QList<AgentEvent> mapEvent(const Json& event) {
  auto type = json::text(event, "type");
  if (!type) return {};
  if (*type == u"text") {
    auto text = json::text(event, "text");
    if (!text || text->isEmpty()) return {};
    // Two leading line breaks become a paragraph event: two breaks and then "Hello" give a
    // paragraph and the text "Hello", while two breaks alone give just the paragraph, with no
    // empty text part after it.
    if (text->startsWith(QStringLiteral("\n\n"))) {
      if (text->size() == 2) return {AgentEvent::paragraph()};
      return {AgentEvent::paragraph(), AgentEvent::textPart(text->mid(2))};
    }
    return {AgentEvent::textPart(*text)};
  }
  if (*type == u"tool") {
    auto name = json::text(event, "name");
    if (!name) return {};
    if (*name == u"web_search") return {AgentEvent::tool(texts::webSearchStep.toString())};
    if (*name == u"web_fetch") return {AgentEvent::tool(texts::webFetchStep.toString())};
    return {AgentEvent::tool(*name)};
  }
  if (*type == u"switched") return {AgentEvent::paragraph()};
  return {};
}

// A schema that does not parse, or parses to something other than an object such as "[]", is
// replaced by an object schema without properties, so one bad tool does not spoil the list sent to
// the engine.
Json encodeTool(const ProducerTool& tool) {
  auto schema = json::parse(tool.schema);
  if (!schema || !schema->is_object()) schema = Json{{"type", "object"}, {"properties", Json::object()}};
  return Json{{"name", utf8(tool.name)}, {"description", utf8(tool.description)}, {"schema", std::move(*schema)}};
}

// Used for the answers to both "resume" and "open". Empty when the member is absent or not a
// string.
std::optional<QString> sessionOf(const SendableBox::Map& result) {
  auto it = result.find(QStringLiteral("session"));
  if (it == result.end() || it->second.kind != SendableBox::Kind::string) return std::nullopt;
  return it->second.text;
}

}  // namespace

// Launches nothing; the process starts with the first request that awaits ensureStarted().
OstrelEngine::OstrelEngine(QString executable, QString dataDir, Environment environment,
                           std::map<QString, OstrelAPIProvider> apiProviders, QObject* parent)
    : QObject(parent),
      executable_(std::move(executable)),
      dataDir_(std::move(dataDir)),
      environment_(std::move(environment)),
      apiProviders_(std::move(apiProviders)),
      webTools_(WebTools().tools()) {}

OstrelEngine::~OstrelEngine() {
  // Without close() the engines still running end with the client.
  auto end = [](const std::shared_ptr<Connection>& c) {
    if (!c || !c->process) return;
    // Must come before the kill: otherwise the exit would call ended(), which erases from closing_
    // while the destructor walks over it.
    c->process->disconnect();
    child::signalGroup(*c->process, SIGKILL);
    // Waits without a limit, which is short after SIGKILL, so the QProcess is not destroyed with
    // its process still running.
    c->process->waitForFinished(-1);
  };
  end(connection_);
  for (auto& c : closing_) end(c);
}

// Takes the first executable of three: the environment's, the one inside the bundle, the one next
// to it. For the bundle /Apps/X.app these last two are /Apps/X.app/Contents/Helpers/ostrel and
// /Apps/ostrel. A variable that names no executable file is passed over, not reported.
std::optional<QString> OstrelEngine::locate(const QString& bundle, const Environment& environment) {
  QString fromEnvironment = environment.value(QStringLiteral("OSTREL_BIN"));
  if (!fromEnvironment.isEmpty() && child::isExecutableFile(fromEnvironment)) return fromEnvironment;
  QString helper = QDir(bundle).filePath(QStringLiteral("Contents/Helpers/ostrel"));
  if (child::isExecutableFile(helper)) return helper;
  QString beside = QFileInfo(bundle).dir().filePath(QStringLiteral("ostrel"));
  if (child::isExecutableFile(beside)) return beside;
  return std::nullopt;
}

// Turns already running use the new set from their next web call on, since handleServerMessage()
// reads webTools_ at each call. A call in progress keeps the copy it was given.
void OstrelEngine::setWebTools(ProducerTools tools) { webTools_ = std::move(tools); }

bool OstrelEngine::running() const {
  return connection_ && connection_->process && connection_->process->state() != QProcess::NotRunning;
}

// Makes sure one engine is up and has answered "start". Callers that come during a start-up share
// its outcome. A failure is not remembered: the next caller after it launches again.
QCoro::Task<OstrelEngine::Result<void>> OstrelEngine::ensureStarted() {
  if (started_ && running()) co_return Result<void>{};
  if (starting_) {
    // A start-up is under way: wait for it rather than starting a second engine.
    Promise<Result<void>> underWay = *starting_;
    co_return co_await underWay.wait();
  }
  Promise<Result<void>> attempt;
  starting_ = attempt;
  Result<void> result = co_await launchAndStart();
  // Cleared before the result is set, so a waiter that wakes and asks again begins a fresh attempt
  // instead of finding the finished one.
  starting_.reset();
  attempt.set(result);
  co_return result;
}

// Only ensureStarted() calls this, and it lets one attempt run at a time. connection_ is replaced
// only after the new process has started, so a failed launch leaves the earlier connection as it
// was.
QCoro::Task<OstrelEngine::Result<void>> OstrelEngine::launchAndStart() {
  if (!child::isExecutableFile(executable_)) co_return std::unexpected(OstrelEngineError::missingBinary());

  auto* process = new QProcess(this);
  process->setProgram(executable_);
  process->setArguments({QStringLiteral("serve")});
  process->setProcessEnvironment(child::systemEnvironment(environment_));
  // The engine writes nothing on standard error while serving.
  process->setStandardErrorFile(QProcess::nullDevice());
  // The later signalGroup() calls aim at the process group; a group apart from the application's
  // keeps those signals away from the application itself.
  child::ownGroup(*process);

  auto connection = std::make_shared<Connection>();
  connection->id = nextConnection_++;
  connection->process = process;
  // The handlers hold the connection weakly, so they do not prolong its life. While one runs, its
  // locked pointer keeps the object valid even when ended() drops the last other owner.
  std::weak_ptr<Connection> weak = connection;
  connect(process, &QProcess::readyReadStandardOutput, this, [this, weak] {
    if (auto c = weak.lock()) readOutput(c.get());
  });
  connect(process, &QProcess::finished, this, [this, weak] {
    if (auto c = weak.lock()) ended(c.get());
  });
  process->start();
  if (!process->waitForStarted(-1)) {
    QString why = process->errorString();
    process->disconnect(this);
    process->deleteLater();
    co_return std::unexpected(OstrelEngineError::system(why));
  }

  // An earlier process that has not reported its end yet keeps only its own calls.
  if (connection_) closing_.push_back(std::move(connection_));
  connection_ = connection;
  // Stays false until "start" is answered: a process that runs but has not been given its
  // providers is not ready for other requests.
  started_ = false;

  Json providers = Json::object();
  for (const auto& [name, provider] : apiProviders_) {
    Json entry{{"url", utf8(provider.url)}};
    // Key and context are left out when not set, rather than sent as null.
    if (provider.key) entry["key"] = utf8(*provider.key);
    if (provider.context) entry["context"] = *provider.context;
    providers[utf8(name)] = std::move(entry);
  }
  Json params{{"dataDir", utf8(dataDir_)}, {"providers", std::move(providers)}};
  auto answer = co_await call("start", std::move(params));
  // During the wait the process may have ended or close() may have taken it, and connection_ may
  // be empty or hold another one. Comparing ids tells whether it is still this attempt's.
  bool current = connection_ && connection_->id == connection->id;
  if (!answer) {
    if (current) {
      // Not usable: let it go; the next request starts a new one.
      connection_->inputOpen = false;
      connection_->process->closeWriteChannel();
      child::signalGroup(*connection_->process, SIGTERM);
      // closing_ keeps the connection alive so that its exit still reaches ended(), and so that
      // the destructor can kill it if it ignores SIGTERM.
      closing_.push_back(std::move(connection_));
    }
    co_return std::unexpected(answer.error());
  }
  // The answer came, but the connection was let go in the meantime, so started_ must not be set
  // for it.
  if (!current) co_return std::unexpected(OstrelEngineError::processStopped());
  started_ = true;
  co_return Result<void>{};
}

// Sends one request on the current connection and waits for its answer. It does not launch the
// engine, so callers await ensureStarted() first or accept processStopped. There is no time limit:
// the wait ends when receive() gets the answer or failPending() gives the call up.
QCoro::Task<OstrelEngine::Result<SendableBox::Map>> OstrelEngine::call(const char* method, Json params) {
  qint64 id = nextID_++;
  if (!connection_ || !connection_->inputOpen) co_return std::unexpected(OstrelEngineError::processStopped());
  auto text = json::compact(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  if (!text) co_return std::unexpected(OstrelEngineError::system(texts::requestNotWritten.toString()));
  // The line break ends the message. Compact JSON holds no raw line breaks, since those inside
  // strings are escaped.
  text->push_back('\n');
  QProcess* process = connection_->process;
  if (process->write(text->data(), qint64(text->size())) != qint64(text->size()))
    co_return std::unexpected(OstrelEngineError::system(process->errorString()));
  Waiting waiting;
  waiting.connection = connection_->id;
  // This copy shares its outcome with the one in pending_, and is needed because the entry is
  // erased before the answer is set.
  Promise<Result<SendableBox::Map>> answer = waiting.answer;
  // Adding the entry after the write is in time: output is handled from the event loop, which
  // cannot run before the wait below.
  pending_.emplace(id, std::move(waiting));
  co_return co_await answer.wait();
}

// Splits the output into lines however the pipe cuts it. If one and a half messages arrive, the
// first goes to receive() and the half stays in the buffer until the rest comes.
void OstrelEngine::readOutput(Connection* connection) {
  connection->buffer += connection->process->readAllStandardOutput();
  qsizetype newline;
  while ((newline = connection->buffer.indexOf('\n')) >= 0) {
    QByteArray line = connection->buffer.left(newline);
    // Removed before receive() runs, so that code woken by the message cannot lead to the same
    // line being handled twice.
    connection->buffer.remove(0, newline + 1);
    if (!line.isEmpty()) receive(line);
  }
}

// Runs when the process has exited. What is left in the pipe is read first, so an answer written
// just before the exit still reaches its caller; only calls without one are failed at the end.
void OstrelEngine::ended(Connection* connection) {
  readOutput(connection);
  quint64 id = connection->id;
  // Deleted later, because this runs inside a signal of the same QProcess.
  connection->process->deleteLater();
  connection->process = nullptr;
  // The process may be an older one, already in closing_; then the current connection and started_
  // must stay untouched.
  if (connection_ && connection_->id == id) {
    connection_.reset();
    started_ = false;
  }
  std::erase_if(closing_, [id](const std::shared_ptr<Connection>& c) { return c->id == id; });
  // Comes last, so callers woken by the failure already see the connection gone and can start a
  // new engine.
  failPending(id);
}

// Fails the calls sent on one connection only. With calls 7 and 8 on connection 1 and call 9 on
// connection 2, failPending(1) ends 7 and 8 and leaves 9 waiting.
void OstrelEngine::failPending(quint64 connection) {
  // Collected first and set after the loop, because a woken caller may issue a new call and change
  // pending_ during the walk.
  std::vector<Promise<Result<SendableBox::Map>>> failed;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.connection == connection) {
      failed.push_back(it->second.answer);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& answer : failed) answer.set(std::unexpected(OstrelEngineError::processStopped()));
}

// Handles one line: a message with a "method" is the engine's own request or notification,
// anything else is taken as an answer to call(). Lines that are not a JSON object are dropped.
void OstrelEngine::receive(const QByteArray& line) {
  auto message = json::parse(line);
  if (!message || !message->is_object()) return;
  if (auto method = message->find("method"); method != message->end() && method->is_string()) {
    // Stays empty for a notification, which gets no answer.
    std::optional<Json> id;
    if (auto it = message->find("id"); it != message->end()) id = *it;
    Json params = Json::object();
    if (auto it = message->find("params"); it != message->end() && it->is_object()) params = *it;
    handleServerMessage(method->get<std::string>(), id, params);
    return;
  }
  auto idField = message->find("id");
  // call() numbers its requests with integers, so an answer with any other kind of id cannot
  // belong to one.
  if (idField == message->end() || !idField->is_number_integer()) return;
  auto waiting = pending_.find(idField->get<qint64>());
  // No one waits for this id, for instance because failPending() has already ended the call.
  if (waiting == pending_.end()) return;
  Promise<Result<SendableBox::Map>> answer = waiting->second.answer;
  pending_.erase(waiting);
  // An error object takes precedence over a "result" in the same message. Without a message text
  // of its own it gets a general one.
  if (auto error = message->find("error"); error != message->end() && error->is_object()) {
    auto text = json::text(*error, "message");
    answer.set(std::unexpected(OstrelEngineError::rpc(text ? *text : texts::ostrelError.toString())));
    return;
  }
  std::optional<Json> result;
  if (auto it = message->find("result"); it != message->end()) result = *it;
  // An answer without "result" still succeeds, with an empty map.
  answer.set(SendableBox::wrap(result));
}

// Serves three methods: "event" feeds the turn's stream, "approve" is refused, "tool" runs a tool.
// Any other method is ignored without an answer.
void OstrelEngine::handleServerMessage(const std::string& method, const std::optional<Json>& id, const Json& params) {
  QString session = json::text(params, "session").value_or(QString());
  if (method == "event") {
    auto event = params.find("event");
    auto turn = active_.find(session);
    // Events for a session without a registered turn are dropped, such as those that come after
    // "send" was answered.
    if (event == params.end() || !event->is_object() || turn == active_.end()) return;
    for (auto& mapped : mapEvent(*event)) turn->second.sink.yield(std::move(mapped));
  } else if (method == "approve") {
    // The application grants no approval: the engine's own tools never change anything.
    if (id) writeAnswer(SendableBox::id(id), Json{{"allow", false}});
  } else if (method == "tool") {
    QString name = json::text(params, "name").value_or(QString());
    // Stays an empty object when the engine sends no input, so the tool still gets valid JSON.
    QByteArray arguments = QByteArrayLiteral("{}");
    if (auto input = params.find("input"); input != params.end()) {
      if (auto text = json::compact(*input)) arguments = QByteArray::fromStdString(*text);
    }
    auto turn = active_.find(session);
    if (turn != active_.end()) {
      // The two web names go to webTools_ only if the turn asked for web search. Otherwise they
      // are looked up among the turn's own tools like any other name.
      bool web = turn->second.webSearch && (name == u"web_search" || name == u"web_fetch");
      // Not awaited, so further messages are handled while the tool runs.
      runTool(id, name, arguments, web ? webTools_ : turn->second.tools);
    } else if (id) {
      // Answered even though the turn is gone, so that the engine does not wait for a result that
      // never comes.
      writeAnswer(SendableBox::id(id), Json{{"text", utf8(texts::sessionClosed.toString())}, {"failed", true}});
    }
  }
}

// Takes its arguments by value: the caller does not wait, so references to the message or to the
// turn's registration could dangle after the first suspension.
QCoro::Task<> OstrelEngine::runTool(std::optional<Json> id, QString name, QByteArray arguments, ProducerTools tools) {
  QPointer<OstrelEngine> self(this);
  // The reply given when the chosen set has no call function.
  ProducerToolResult result(texts::webToolsUnavailable.toString(), true);
  if (tools.call) result = co_await tools.call(name, arguments);
  // The tool may finish on another thread or after the engine object is gone, hence the return to
  // its context and the check before any member is used.
  co_await resumeOn(self);
  if (self) self->replyTool(id, result);
}

void OstrelEngine::replyTool(const std::optional<Json>& id, const ProducerToolResult& result) {
  if (!id) return;
  writeAnswer(SendableBox::id(id), Json{{"text", utf8(result.text)}, {"failed", result.failed}});
}

// Drops the answer when no connection is open for writing, which happens when a tool outlasts the
// process.
void OstrelEngine::writeAnswer(const Json& id, Json result) {
  if (!connection_ || !connection_->inputOpen) return;
  auto text = json::compact(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  if (!text) return;
  text->push_back('\n');
  connection_->process->write(text->data(), qint64(text->size()));
}

// If a turn with token 4 is followed by one with token 5 on the same session, the end of the first
// calls this with 4, finds 5 and leaves the entry alone.
void OstrelEngine::unregister(const QString& session, quint64 token) {
  auto it = active_.find(session);
  // A newer turn on the same session keeps its registration.
  if (it != active_.end() && it->second.token == token) active_.erase(it);
}

// Returns the stream at once while execute() runs on by itself. Cancelling only sets a flag that
// execute() reads between its steps; a prompt already sent is ended through stop().
AgentStream OstrelEngine::run(OstrelTurn turn) {
  auto [stream, sink] = AgentStream::make();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  sink.onCancel([cancelled] { cancelled->store(true); });
  execute(std::move(turn), sink, cancelled);
  return std::move(stream);
}

QCoro::Task<> OstrelEngine::execute(OstrelTurn turn, AgentStream::Sink sink,
                                    std::shared_ptr<std::atomic<bool>> cancelled) {
  // Each return of execute() passes through here once, so the reader gets one finished event and
  // then the end of the stream.
  auto end = [&](std::optional<AgentFailure> failure) {
    sink.yield(AgentEvent::finished(std::move(failure)));
    sink.finish();
  };
  auto failed = [&](const OstrelEngineError& error) {
    // After a cancellation an error is not reported as a failure, since the reader no longer wants
    // the turn.
    end(*cancelled ? std::nullopt : std::optional(failureOf(error)));
  };

  auto started = co_await ensureStarted();
  if (!started) co_return failed(started.error());
  if (*cancelled) co_return end(std::nullopt);

  // The turn's own tools come first, then the web tools if the turn wants them.
  QList<ProducerTool> tools;
  if (turn.tools.list) tools = co_await turn.tools.list();
  if (turn.webSearch && webTools_.list) tools += co_await webTools_.list();
  // Listing may end on another thread, and the steps below work with members such as active_ and
  // nextToken_.
  co_await resumeOn(this);
  Json encoded = Json::array();
  for (const ProducerTool& tool : tools) encoded.push_back(encodeTool(tool));
  if (*cancelled) co_return end(std::nullopt);

  auto session = co_await openOrResume(turn, encoded);
  if (!session) co_return failed(session.error());
  if (*cancelled) co_return end(std::nullopt);

  quint64 token = nextToken_++;
  // Registered before "send" goes out, because events and tool calls arrive while that call is
  // still waiting. An earlier turn on the same session is replaced; its token tells the two apart
  // in unregister().
  active_.insert_or_assign(*session, Registration{token, turn.tools, turn.webSearch, sink});
  sink.yield(AgentEvent::started(*session));

  Json params{{"session", utf8(*session)}, {"text", utf8(turn.prompt)}};
  auto answer = co_await call("send", std::move(params));
  unregister(*session, token);
  if (!answer) co_return failed(answer.error());
  end(failureFrom(*answer));
}

// Returns the id the engine reports, which need not be the one asked for. The references stay
// valid because execute() awaits this and holds both objects. Tools go along in both cases, so a
// resumed session gets the current list.
QCoro::Task<OstrelEngine::Result<QString>> OstrelEngine::openOrResume(const OstrelTurn& turn, const Json& tools) {
  if (turn.session) {
    // A session that cannot be resumed is not reported: the turn opens a new one.
    Json params{{"session", utf8(*turn.session)}, {"tools", tools}};
    auto resumed = co_await call("resume", std::move(params));
    if (resumed) {
      if (auto id = sessionOf(*resumed)) co_return *id;
    }
  }
  // Keeps the caller's order; an empty array is sent when there are no fallback models.
  Json fallback = Json::array();
  for (const QString& model : turn.fallback) fallback.push_back(utf8(model));
  Json params{{"folder", utf8(turn.folder)},
              {"model", utf8(turn.model)},
              {"fallback", std::move(fallback)},
              {"instructions", utf8(turn.instructions)},
              {"confirm", true},
              {"network", false},
              {"tools", tools}};
  auto opened = co_await call("open", std::move(params));
  if (!opened) co_return std::unexpected(opened.error());
  // An answer without a session id is an error here, as later requests could not name the session.
  if (auto id = sessionOf(*opened)) co_return *id;
  co_return std::unexpected(OstrelEngineError::rpc(texts::noSessionId.toString()));
}

QCoro::Task<OstrelEngine::Result<QList<OstrelProvider>>> OstrelEngine::providers() {
  auto started = co_await ensureStarted();
  if (!started) co_return std::unexpected(started.error());
  Json params = Json::object();
  auto answer = co_await call("providers", std::move(params));
  if (!answer) co_return std::unexpected(answer.error());
  QList<OstrelProvider> list;
  // SendableBox::wrap() keeps a top-level array as compact JSON bytes under this key, so it is
  // parsed again here. An answer of another shape gives an empty list, not an error.
  auto array = answer->find(QStringLiteral("array"));
  if (array == answer->end() || array->second.kind != SendableBox::Kind::data) co_return list;
  auto parsed = json::parse(array->second.bytes);
  if (!parsed || !parsed->is_array()) co_return list;
  for (const Json& entry : *parsed) {
    auto name = json::text(entry, "name");
    // One entry without a name or with a flag that is not boolean empties the whole list; entries
    // already read are not returned.
    if (!name || !entry.contains("ready") || !entry["ready"].is_boolean() || !entry.contains("subscription") ||
        !entry["subscription"].is_boolean())
      co_return QList<OstrelProvider>{};
    list.push_back(OstrelProvider{*name, entry["ready"].get<bool>(), entry["subscription"].get<bool>()});
  }
  co_return list;
}

// Does not start an engine: without one there is no turn to stop. The answer is ignored, as the
// turn itself ends through the answer to its "send".
QCoro::Task<> OstrelEngine::stop(QString session) {
  if (!started_) co_return;
  Json params{{"session", utf8(session)}};
  co_await call("stop", std::move(params));
}

// Ends the engine in steps: a close message and end of input, then SIGTERM, then SIGKILL, each
// followed by a limited wait and skipped if the process has already gone.
QCoro::Task<> OstrelEngine::close() {
  // Taken out before the first wait, so a request made meanwhile launches a new process instead of
  // using the one that is ending.
  std::shared_ptr<Connection> connection = std::move(connection_);
  connection_.reset();
  started_ = false;
  if (!connection) co_return;
  closing_.push_back(connection);
  // ended() clears connection->process and schedules the QProcess for deletion, possibly during
  // one of the waits; this pointer then turns null by itself.
  QPointer<QProcess> process = connection->process;
  if (connection->inputOpen && process) {
    process->write(closeLine, qint64(sizeof closeLine - 1));
    process->closeWriteChannel();
  }
  connection->inputOpen = false;
  // Its output is still read meanwhile, so turns the engine ends give their own answers.
  if (process && process->state() != QProcess::NotRunning)
    co_await child::waitForExit(process.data(), timing_.closeWait);
  if (process && process->state() != QProcess::NotRunning) {
    child::signalGroup(*process, SIGTERM);
    co_await child::waitForExit(process.data(), timing_.terminateWait);
  }
  if (process && process->state() != QProcess::NotRunning) {
    child::signalGroup(*process, SIGKILL);
    co_await child::waitForExit(process.data(), timing_.terminateWait);
  }
  // Usually finds nothing, since ended() has failed the open calls already. It matters when the
  // exit has not been reported by now, so that no caller waits on.
  failPending(connection->id);
}

}  // namespace Producer
