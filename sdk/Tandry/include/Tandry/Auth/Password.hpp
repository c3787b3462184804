#pragma once

#include "Tandry/AuthAPI/Client.hpp"

#include <expected>
#include <string>

namespace Tandry {

// The password: a forgotten one reset without a session, the signed-in user's changed or first
// set. None of them touches the held session. An answer of "success": false is the service's
// refusal. Holds no state; it must outlive the tasks it hands out.
struct Password {
  AuthAPI::Client api{nullptr};
  AuthAPI::Client open{nullptr};

  Runtime::Task<std::expected<void, TandryError>> requestReset(std::string email) const;
  Runtime::Task<std::expected<void, TandryError>> confirmReset(std::string token, std::string newPassword) const;
  Runtime::Task<std::expected<void, TandryError>> change(AuthAPI::PasswordChangeRequest request) const;
  Runtime::Task<std::expected<void, TandryError>> set(AuthAPI::PasswordSetRequest request) const;
};

}  // namespace Tandry
