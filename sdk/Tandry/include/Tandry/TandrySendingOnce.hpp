#pragma once

#include "Tandry/Runtime/Task.hpp"
#include "Tandry/TandryCall.hpp"
#include "Tandry/TandryError.hpp"
#include "Tandry/TandryReply.hpp"

#include <expected>

namespace Tandry {

// Sends a call without the back-off retries of a retrying transport.
class TandrySendingOnce {
 public:
  virtual ~TandrySendingOnce() = default;
  virtual Runtime::Task<std::expected<TandryReply, TandryError>> sendOnce(const TandryCall& call) = 0;
};

}  // namespace Tandry
