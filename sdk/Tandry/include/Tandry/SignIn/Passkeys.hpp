#pragma once

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/SignInSystem/PasskeyOptions.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"
#include "Tandry/Configuration/TandryConfiguration.hpp"

#include <variant>

namespace Tandry {

// Passkeys: signing in with one, opening an account with a new one, adding one to the signed-in
// account, and stepping the session up with one. Each runs the service's WebAuthn ceremony: a
// begin operation answers options, they are checked, the authenticator signs or creates, and a
// finish operation sends the result. Holds no state between calls.
struct Passkeys {
  struct ConfirmationRequired {
    std::string userId;
    friend bool operator==(const ConfirmationRequired&, const ConfirmationRequired&) = default;
  };
  // Signed in as the new account, or its e-mail address must be confirmed first (no session).
  using SignUpResult = std::variant<AuthAPI::User, ConfirmationRequired>;

  AuthAPI::Client api{nullptr};
  AuthAPI::Client open{nullptr};
  SessionStarter start;
  TandryConfiguration configuration;
  SignInSystem system;

  Runtime::Task<std::expected<AuthAPI::User, TandryError>> signIn() const;
  Runtime::Task<std::expected<SignUpResult, TandryError>> signUp(const std::optional<std::string>& email,
                                                                 const std::optional<std::string>& displayName) const;
  Runtime::Task<std::expected<AuthAPI::WebAuthnRegisteredCredential, TandryError>> registerPasskey(
      const std::optional<std::string>& name, const std::optional<std::string>& userName) const;
  Runtime::Task<std::expected<Session, TandryError>> stepUp() const;

 private:
  // Asks for an assertion over the options and finishes the sign-in with it.
  Runtime::Task<std::expected<AuthAPI::LoginResult, TandryError>> assertAndFinish(
      const JSONValue::Object& publicKey, const std::optional<std::string>& userId) const;
};

}  // namespace Tandry
