#pragma once

#include "Tandry/Session/SessionEndReason.hpp"

#include <exception>

namespace Tandry {

// Thrown by the application's keeper to say that its session has ended, and why.
struct TandrySessionEnded : std::exception {
  explicit TandrySessionEnded(SessionEndReason reason) : reason(reason) {}
  SessionEndReason reason;
  const char* what() const noexcept override { return "the app's session has ended"; }
  friend bool operator==(const TandrySessionEnded& a, const TandrySessionEnded& b) { return a.reason == b.reason; }
};

}  // namespace Tandry
