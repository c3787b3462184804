#pragma once

#include "Tandry/Call/TandryError.hpp"

#include <optional>

namespace Tandry {

// How a sign-out went. The local session always ends; the service is told only when a session was
// held, and the request to tell it may fail (no network, a refusal), which is kept here.
struct SignOutResult {
  bool hadSession = false;
  std::optional<TandryError> serverFailure;

  // Whether the service heard of the sign-out, so that the session is revoked there too.
  bool serverTold() const { return hadSession && !serverFailure; }

  friend bool operator==(const SignOutResult&, const SignOutResult&) = default;
};

}  // namespace Tandry
