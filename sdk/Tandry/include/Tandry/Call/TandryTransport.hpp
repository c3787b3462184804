#pragma once

#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryCall.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Call/TandryReply.hpp"

#include <expected>

namespace Tandry {

// Sends a call and gives the reply of a status it declares, or the error; throws
// Runtime::Cancelled when the task is cancelled. Every transport of the SDK is one.
class TandryTransport {
 public:
  virtual ~TandryTransport() = default;
  virtual Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) = 0;
};

}  // namespace Tandry
