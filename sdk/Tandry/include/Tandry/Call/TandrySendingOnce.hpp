#pragma once

#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryCall.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Call/TandryReply.hpp"

#include <expected>

namespace Tandry {

// Sends a call without the back-off retries of a retrying transport.
class TandrySendingOnce {
 public:
  virtual ~TandrySendingOnce() = default;
  virtual Runtime::Task<std::expected<TandryReply, TandryError>> sendOnce(const TandryCall& call) = 0;
};

}  // namespace Tandry
