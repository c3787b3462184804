#pragma once
// The JSON-RPC line server: reads requests on one thread, runs each on a thread of its own, routes
// replies to the engine's waiting questions, and stops on "close" or the end of input.
#include "protocol/Error.hpp"
#include "engine/Ostrel.hpp"
#include "engine/Session.hpp"
#include "serve/Output.hpp"
#include "serve/Waiting.hpp"
#include "serve/Wire.hpp"
#include "util/Clock.hpp"
#include <expected>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel::serve {

// One open session held by the server.
struct Open {
  std::mutex lock;  // held by a running "send" for its whole turn
  std::unique_ptr<engine::Session> session;
  StopFlag stop;
  bool broken = false;  // a turn ended abnormally
};

class Server : public std::enable_shared_from_this<Server> {
 public:
  Server(int outputFd, std::shared_ptr<util::Clock> clock = nullptr, EngineOptions defaults = {});

  // Runs one method; the JSON result or the failure whose text becomes the error message.
  std::expected<nlohmann::json, Error> handle(const std::string& method, const nlohmann::json& params);

  // Routes one input line: starts a request thread, answers an unknown method, hands a reply
  // over. Returns false on "close".
  bool route(std::string_view line);

  // Tells every open session to stop, ends the waiting questions and waits up to 10 seconds for
  // running turns.
  void shutdown();

  Output& output() { return *output_; }

 private:
  std::expected<Ostrel, Error> engine();
  std::expected<std::shared_ptr<Open>, Error> open(const std::string& id);
  nlohmann::json keep(std::unique_ptr<engine::Session> session, const std::shared_ptr<IdSlot>& slot);
  void run(std::string method, nlohmann::json params, std::optional<nlohmann::json> id);

  std::shared_ptr<Output> output_;
  std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
  std::shared_ptr<util::Clock> clock_;
  EngineOptions defaults_;
  std::mutex engineLock_;
  std::optional<Ostrel> engine_;
  std::mutex sessionsLock_;
  std::unordered_map<std::string, std::shared_ptr<Open>> sessions_;
};

// The session state of "open", "resume" and "session".
nlohmann::json state(const engine::Session& session);

// Runs the line server on the input and output descriptors until "close" or the end of input.
void serve(int inputFd, int outputFd);

}  // namespace ostrel::serve
