/*
 * Serves requests that arrive as JSON lines: serve() cuts the input into lines, route() starts a
 * thread per known request, and run() calls handle() and writes the outcome. Replies can therefore
 * leave in another order than their requests came. Objects without a method text are taken as
 * answers to the engine's own questions and go to waiting_. The threads share the engine under
 * engineLock_, the session table under sessionsLock_ and one session under its entry's lock, which
 * a send holds for the whole turn.
 */
#include "serve/Server.hpp"

#include "engine/Texts.hpp"
#include "protocol/Rpc.hpp"
#include "record/Record.hpp"
#include "serve/Params.hpp"
#include "serve/Texts.hpp"
#include "util/Json.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace ostrel::serve {

using nlohmann::json;

namespace {

// route() starts only what is listed here, so a new branch in handle() needs its name here too.
// close is absent because route() acts on it itself.
const char* const methods[] = {"open", "send", "stop", "start", "models", "resume", "session", "providers"};

bool known(const std::string& method) {
  for (const char* m : methods)
    if (method == m) return true;
  return false;
}

json statusJson(const providers::ProviderStatus& status) {
  json out{{"name", status.name}, {"ready", status.ready}, {"subscription", status.subscription}};
  if (status.detail) out["detail"] = *status.detail;
  return out;
}

// limit, and resetsAt within it, appear only when set, so a reader must test for the key rather
// than for null.
json replyJson(const engine::Reply& reply) {
  json turns = json::array();
  for (const auto& turn : reply.turns) turns.push_back(record::turnJson(turn));
  json out{{"text", reply.text},     {"provider", reply.provider}, {"model", reply.model},
           {"failed", reply.failed}, {"stopped", reply.stopped},   {"turns", std::move(turns)}};
  if (reply.limit) {
    json limit{{"message", reply.limit->message}};
    if (reply.limit->resetsAt) limit["resetsAt"] = *reply.limit->resetsAt;
    out["limit"] = std::move(limit);
  }
  return out;
}

}  // namespace

// Reads the live session, so the caller either holds the entry's lock or, as in keep(), has a
// session that is not in the table yet.
json state(const engine::Session& session) {
  json turns = json::array();
  for (const auto& turn : session.record().turns) turns.push_back(record::turnJson(turn));
  return json{{"session", session.id()},
              {"model", session.currentModel()},
              {"folder", session.record().head.folder},
              {"turns", std::move(turns)}};
}

Server::Server(int outputFd, std::shared_ptr<util::Clock> clock, EngineOptions defaults)
    : output_(std::make_shared<Output>(outputFd)),
      clock_(clock ? std::move(clock) : util::systemClock()),
      defaults_(std::move(defaults)) {}

// Builds the engine on first use, so start may be left out. The lock is held while building, so
// two early requests cannot both build one; a failure is not kept, and the next request tries
// again.
std::expected<Ostrel, Error> Server::engine() {
  std::lock_guard hold(engineLock_);
  if (engine_) return *engine_;
  auto made = Ostrel::make(defaults_);
  if (!made) return std::unexpected(made.error());
  engine_ = *made;
  return *made;
}

// Hands out shared ownership, so the entry stays valid after the table lock is released.
std::expected<std::shared_ptr<Open>, Error> Server::open(const std::string& id) {
  std::lock_guard hold(sessionsLock_);
  auto it = sessions_.find(id);
  if (it == sessions_.end())
    return std::unexpected(Error::message(texts::noSessionOpen + id + texts::noSessionOpenEnd));
  return it->second;
}

json Server::keep(std::unique_ptr<engine::Session> session, const std::shared_ptr<IdSlot>& slot) {
  // The Wire was given this slot before the session had an id, so the id is filled in here.
  slot->set(session->id());
  json result = state(*session);
  auto entry = std::make_shared<Open>();
  // The stop flag is kept beside the session so that stop and shutdown() can set it without the
  // entry's lock.
  entry->stop = session->stop();
  std::string id = session->id();
  entry->session = std::move(session);
  std::lock_guard hold(sessionsLock_);
  sessions_[id] = std::move(entry);
  return result;
}

std::expected<json, Error> Server::handle(const std::string& method, const json& params) {
  if (method == "start") {
    auto start = readStart(params);
    if (!start) return std::unexpected(start.error());
    EngineOptions options = defaults_;
    if (start->dataDir) options.dataDir = *start->dataDir;
    options.providers = start->providers;
    auto made = Ostrel::make(std::move(options));
    if (!made) return std::unexpected(made.error());
    bool sandboxed = made->sandboxed();
    {
      // The new engine is built before this lock is taken, so a failed start leaves the current
      // one in place.
      std::lock_guard hold(engineLock_);
      engine_ = std::move(*made);
    }
    return json{{"version", ostrel::texts::version}, {"sandboxed", sandboxed}};
  }
  if (method == "providers") {
    auto engine = this->engine();
    if (!engine) return std::unexpected(engine.error());
    json out = json::array();
    for (const auto& status : engine->providers()) out.push_back(statusJson(status));
    return out;
  }
  if (method == "models") {
    auto engine = this->engine();
    if (!engine) return std::unexpected(engine.error());
    json out = json::array();
    for (const auto& model : engine->models())
      out.push_back(json{{"id", model.id}, {"provider", model.provider}, {"model", model.model}, {"name", model.name}});
    return out;
  }
  if (method == "open") {
    auto options = readSessionOptions(params);
    if (!options) return std::unexpected(options.error());
    auto slot = std::make_shared<IdSlot>();
    auto host = std::make_shared<Wire>(output_, waiting_, slot);
    auto engine = this->engine();
    if (!engine) return std::unexpected(engine.error());
    auto session = engine::Session::open(*engine, std::move(*options), host);
    if (!session) return std::unexpected(session.error());
    return keep(std::make_unique<engine::Session>(std::move(*session)), slot);
  }
  if (method == "resume") {
    auto resume = readResume(params);
    if (!resume) return std::unexpected(resume.error());
    // A session that is open already is the one to use: a second copy could run a turn beside it.
    std::shared_ptr<Open> existing;
    {
      std::lock_guard hold(sessionsLock_);
      if (auto it = sessions_.find(resume->session); it != sessions_.end()) existing = it->second;
    }
    // The table lock is already released here: waiting on a session in mid-turn while holding it
    // would block lookups of other sessions too.
    if (existing) {
      std::lock_guard hold(existing->lock);
      if (existing->broken) return std::unexpected(Error::message(texts::sessionBroke));
      return state(*existing->session);
    }
    auto slot = std::make_shared<IdSlot>();
    auto host = std::make_shared<Wire>(output_, waiting_, slot);
    auto engine = this->engine();
    if (!engine) return std::unexpected(engine.error());
    auto session = engine::Session::resume(*engine, resume->session, std::move(resume->tools), host);
    if (!session) return std::unexpected(session.error());
    return keep(std::make_unique<engine::Session>(std::move(*session)), slot);
  }
  if (method == "session") {
    auto named = readNamed(params);
    if (!named) return std::unexpected(named.error());
    auto entry = open(named->session);
    if (!entry) return std::unexpected(entry.error());
    std::lock_guard hold((*entry)->lock);
    if ((*entry)->broken) return std::unexpected(Error::message(texts::sessionBroke));
    return state(*(*entry)->session);
  }
  if (method == "send") {
    auto message = readMessage(params);
    if (!message) return std::unexpected(message.error());
    auto entry = open(message->session);
    if (!entry) return std::unexpected(entry.error());
    std::lock_guard hold((*entry)->lock);
    if ((*entry)->broken) return std::unexpected(Error::message(texts::sessionBroke));
    // An exception may leave the session half changed, so it is marked broken, and later send,
    // session and resume requests for it are refused. An error that send returns in the ordinary
    // way does not mark it.
    try {
      auto reply = (*entry)->session->send(message->text, message->model);
      if (!reply) return std::unexpected(reply.error());
      return replyJson(*reply);
    } catch (...) {
      (*entry)->broken = true;
      return std::unexpected(Error::message(texts::sessionBroke));
    }
  }
  // Takes no entry lock: a running send holds it, so waiting for it would deliver the stop only
  // after the turn had ended.
  if (method == "stop") {
    auto named = readNamed(params);
    if (!named) return std::unexpected(named.error());
    auto entry = open(named->session);
    if (!entry) return std::unexpected(entry.error());
    (*entry)->stop->store(true);
    return json::object();
  }
  return std::unexpected(Error::message(method + texts::notSomething));
}

void Server::run(std::string method, json params, std::optional<json> id) {
  std::expected<json, Error> outcome = std::unexpected(Error::message(texts::engineStopped));
  // An exception leaving a detached thread would end the process, so standard ones become an error
  // reply.
  try {
    outcome = handle(method, params);
  } catch (const std::exception& e) {
    outcome = std::unexpected(Error::message(texts::engineStopped));
  }
  // Without an id the work was still done, but neither its result nor its error is reported.
  if (!id) return;
  output_->write(outcome ? rpc::result(*id, std::move(*outcome)) : rpc::error(*id, outcome.error()));
}

// Returns false only for close, which ends the reading. Lines that do not parse or are not objects
// are skipped without a reply.
bool Server::route(std::string_view line) {
  json message;
  if (!util::parse(line, message) || !message.is_object()) return true;
  std::optional<json> id;
  if (auto it = message.find("id"); it != message.end()) id = *it;
  auto methodIt = message.find("method");
  if (methodIt != message.end() && methodIt->is_string()) {
    std::string method = methodIt->get<std::string>();
    if (method == "close") return false;
    if (known(method)) {
      json params = json::object();
      if (auto it = message.find("params"); it != message.end()) params = *it;
      // The thread shares ownership of the server, which therefore stays alive if a turn outlasts
      // serve().
      auto self = shared_from_this();
      try {
        // id is copied rather than moved, since the catch below needs it when no thread starts.
        std::thread([self, method, params = std::move(params), id]() mutable {
          self->run(std::move(method), std::move(params), std::move(id));
        }).detach();
      } catch (const std::system_error& e) {
        // No thread could be started: the request is answered as failed rather than ending the engine.
        if (id) output_->write(rpc::error(*id, Error::message(texts::noThread + std::string(e.what()))));
      }
    } else if (id) {
      output_->write(rpc::error(*id, Error::message(method + texts::notSomething, Error::Kind::unknownMethod)));
    }
    return true;
  }
  // A reply to one of the engine's questions.
  if (!id || !id->is_string()) return true;
  // A reply without a result, such as {"id":"7","error":{}}, is passed on as null.
  json result = nullptr;
  if (auto it = message.find("result"); it != message.end()) result = *it;
  // A reply whose members repeat a name cannot be read as an answer.
  json strict;
  if (!util::parse(line, strict, nullptr, true)) result = json(json::value_t::discarded);
  waiting_->answer(id->get<std::string>(), std::move(result));
  return true;
}

// Asks the open sessions to stop, then polls their locks, since a free lock shows that no turn is
// running. The entries are copied first so that the wait does not hold sessionsLock_, which
// request threads may still need.
void Server::shutdown() {
  waiting_->closeAll();
  std::vector<std::shared_ptr<Open>> open;
  {
    std::lock_guard hold(sessionsLock_);
    for (const auto& [id, entry] : sessions_) open.push_back(entry);
  }
  for (const auto& entry : open) entry->stop->store(true);
  // One deadline covers all sessions: two that never finish cost about 10 seconds together, not
  // 20.
  auto deadline = clock_->now() + std::chrono::seconds(10);
  for (const auto& entry : open) {
    while (true) {
      if (entry->lock.try_lock()) {
        entry->lock.unlock();
        break;
      }
      if (clock_->now() >= deadline) break;
      clock_->sleep(std::chrono::milliseconds(20));
    }
  }
}

// Reads until the input ends or fails, close arrives, or a line is not valid UTF-8; shutdown()
// follows in each case.
void serve(int inputFd, int outputFd) {
  auto server = std::make_shared<Server>(outputFd);
  std::string buffer;
  char chunk[65536];
  bool open = true;
  bool ended = false;
  while (open && !ended) {
    ssize_t got = ::read(inputFd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      if (buffer.empty()) break;
    } else {
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    std::size_t start = 0;
    while (open) {
      std::size_t end = buffer.find('\n', start);
      bool fed = end != std::string::npos;
      if (!fed) {
        if (!ended || start >= buffer.size()) break;
        end = buffer.size();  // a last line without a line feed
      }
      std::string_view line(buffer.data() + start, end - start);
      if (fed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!util::validUtf8(line)) {
        open = false;
        break;
      }
      open = server->route(line);
      start = end + 1;
    }
    // Drops the routed lines and keeps the partial one. If "a", a line feed and "b" were read,
    // start is 2 and "b" stays. When the input then ends, "b" is routed and start becomes 2 for a
    // buffer of size 1, hence the min.
    buffer.erase(0, std::min(start, buffer.size()));
  }
  server->shutdown();
}

}  // namespace ostrel::serve
