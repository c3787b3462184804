#pragma once

#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/Session/SessionManager.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Tandry::Testing {

// A scripted answer of the test backend with a JSON body.
inline nlohmann::json answer(int status, const nlohmann::json& body, const std::string& path,
                             const std::string& method = "POST") {
  return {{"status", status},
          {"method", method},
          {"path", path},
          {"headers", {{"Content-Type", "application/json"}}},
          {"body", body.dump()}};
}

// A session manager over a store in memory at a fixed instant, which never refreshes or waits.
inline std::shared_ptr<SessionManager> memoryManager(
    std::shared_ptr<SessionStore> store = std::make_shared<MemorySessionStore>()) {
  return SessionManager::make({std::move(store), nullptr, [](const SessionFailure&) { return false; },
                               "https://demo.tandry.dev", [] { return Date{1'900'000'000}; },
                               [](double) -> Runtime::Task<void> { co_return; }, 15, Runtime::sharedExecutor()});
}

// A transport to the backend that sends the held session's access token, as the client's main
// transport does (without its refresh and retries).
inline std::shared_ptr<HTTPTransport> userTransport(const std::string& base, std::shared_ptr<HTTPSession> session,
                                                    std::shared_ptr<SessionManager> manager) {
  auto userToken = [manager]() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
    auto held = co_await manager->currentSession(false);
    co_return held ? std::optional(held->accessToken()) : std::nullopt;
  };
  return std::make_shared<HTTPTransport>(
      *URL::parse(base), Credentials::publishable("pk", userToken), false, nullptr,
      [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, std::move(session));
}

}  // namespace Tandry::Testing
