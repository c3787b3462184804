#pragma once

#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Session/TandryKeptSession.hpp"

#include <optional>

namespace Tandry {

// Implemented by an application that signs in, signs out and renews its session itself.
class TandrySessionKeeper {
 public:
  virtual ~TandrySessionKeeper() = default;
  // The application's session now, or none; may throw. Called from any thread: answer quickly.
  virtual std::optional<TandryKeptSession> current() = 0;
  // A new session for the one whose refresh token is `spent`; throws TandrySessionEnded when
  // the session has ended.
  virtual Runtime::Task<TandryKeptSession> renew(std::string spent) = 0;
};

}  // namespace Tandry
