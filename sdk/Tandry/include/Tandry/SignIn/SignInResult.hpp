#pragma once

#include "Tandry/AuthAPI/SignInRecords.hpp"

#include <string>
#include <variant>
#include <vector>

namespace Tandry {

// How a sign-in ended: signed in as the user, or waiting for a second factor (no session yet).
struct SignInResult {
  struct MFARequired {
    std::string mfaToken;
    std::vector<AuthAPI::MFARequiredResponse::FactorsItem> factors;
    friend bool operator==(const MFARequired&, const MFARequired&) = default;
  };

  std::variant<AuthAPI::User, MFARequired> value;

  static SignInResult signedIn(AuthAPI::User user) { return {std::move(user)}; }
  static SignInResult mfaRequired(std::string mfaToken,
                                  std::vector<AuthAPI::MFARequiredResponse::FactorsItem> factors) {
    return {MFARequired{std::move(mfaToken), std::move(factors)}};
  }
  const AuthAPI::User* user() const { return std::get_if<AuthAPI::User>(&value); }
  const MFARequired* mfa() const { return std::get_if<MFARequired>(&value); }

  friend bool operator==(const SignInResult&, const SignInResult&) = default;
};

}  // namespace Tandry
