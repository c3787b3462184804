#pragma once

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"
#include "Tandry/SignIn/SignInResult.hpp"

#include <expected>
#include <string>

namespace Tandry {

// Sign-in by a one-time code sent by SMS: asking for the code, and exchanging the number and the
// code for a session or a demand for a second factor. Holds no state; it must outlive the tasks it
// hands out.
struct Phone {
  AuthAPI::Client open{nullptr};
  SessionStarter start;

  Runtime::Task<std::expected<AuthAPI::PhoneOTPRequestResult, TandryError>> sendCode(std::string phone) const;
  // Signed in (the user fetched from the service, not the answer's own summary), or a second
  // factor is needed and nothing started.
  Runtime::Task<std::expected<SignInResult, TandryError>> verifyCode(std::string phone, std::string code) const;
};

}  // namespace Tandry
