#pragma once

#include "Tandry/AuthAPI/Client.hpp"

#include <expected>
#include <string>

namespace Tandry {

// The user's sessions as the service lists them, and revoking one or all. The session this client
// holds stays as it is, even when its own server-side session is revoked. An answer of
// "success": false is the service's refusal. Holds no state; it must outlive the tasks it hands out.
struct Sessions {
  AuthAPI::Client api{nullptr};

  Runtime::Task<std::expected<AuthAPI::SessionList, TandryError>> list() const;
  Runtime::Task<std::expected<void, TandryError>> revoke(std::string id) const;
  Runtime::Task<std::expected<void, TandryError>> revokeAll() const;
};

}  // namespace Tandry
