#pragma once

#include "Tandry/AuthAPI/Client.hpp"

#include <expected>
#include <string>

namespace Tandry {

// Confirming an e-mail address, and asking for the confirmation to be sent again. Holds no state;
// it must outlive the tasks it hands out.
struct Email {
  AuthAPI::Client open{nullptr};

  Runtime::Task<std::expected<void, TandryError>> verify(AuthAPI::VerifyEmailRequest request) const;
  Runtime::Task<std::expected<AuthAPI::ResendResult, TandryError>> resendVerification(std::string email) const;
};

}  // namespace Tandry
