#pragma once

#include "Tandry/Session/SessionStore.hpp"
#include "Tandry/Session/TandrySessionKeeper.hpp"
#include "Tandry/Call/TandryReply.hpp"

#include <functional>
#include <memory>

namespace Tandry {

// Reads the application's own session; keeps nothing itself. A kept session is held for at most
// 30 days before the SDK asks for a renewal; one already expired expires at once. Errors the
// keeper's current() throws pass through load() unchanged.
class KeptSessionStore final : public SessionStore {
 public:
  KeptSessionStore(std::shared_ptr<TandrySessionKeeper> keeper, std::string project, std::function<Date()> now);

  std::expected<std::optional<Session>, KeychainUnreadable> load() override;
  bool save(const Session& session) override;
  bool clear() override;
  // Always refuses: a sign-in through the SDK fails with "session_kept_by_app".
  std::expected<bool, TandryError> store(const Session& session) override;

  std::shared_ptr<TandrySessionKeeper> keeper;
  std::string project;
  std::function<Date()> now;
};

// The error of an operation the SDK may not do for a session the application keeps.
TandryError sessionKeptByApp(std::string op);
// That error as a transport's answer.
Runtime::Task<std::expected<TandryReply, TandryError>> refuseKeptByApp(std::string op);

}  // namespace Tandry
