#pragma once

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"

#include <expected>
#include <string>

namespace Tandry {

// Sign-in by a link the service e-mails: asking for the link, and exchanging its token for a
// session. Holds no state; it must outlive the tasks it hands out.
struct MagicLink {
  AuthAPI::Client open{nullptr};
  SessionStarter start;

  // An answer of "success": false is the service's refusal.
  Runtime::Task<std::expected<void, TandryError>> send(std::string email) const;
  // The user of the answer, whose session has started.
  Runtime::Task<std::expected<AuthAPI::User, TandryError>> verify(std::string token) const;
};

}  // namespace Tandry
