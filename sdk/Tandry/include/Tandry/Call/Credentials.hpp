#pragma once

#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace Tandry {

// What a transport signs calls with.
struct Credentials {
  // Gives the signed-in user's access token, or none.
  using AccessToken = std::function<Runtime::Task<std::expected<std::optional<std::string>, TandryError>>()>;

  std::optional<std::string> publishableKey;
  std::optional<std::string> secretKey;
  AccessToken accessToken;

  static Credentials publishable(std::optional<std::string> publishableKey, AccessToken accessToken = nullptr) {
    return Credentials{std::move(publishableKey), std::nullopt, std::move(accessToken)};
  }
  static Credentials secret(std::string secretKey) { return Credentials{std::nullopt, std::move(secretKey), nullptr}; }
};

}  // namespace Tandry
