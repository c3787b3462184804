#pragma once

#include "Tandry/Call/TandryTransport.hpp"
#include "support/RunTask.hpp"

#include <expected>

namespace Tandry::Testing {

// Sends one call through the transport on a context of its own and gives the answer.
inline std::expected<TandryReply, TandryError> sendThrough(TandryTransport& transport, const TandryCall& call) {
  std::expected<TandryReply, TandryError> answer = std::unexpected(TandryError{});
  runTask([&]() -> Runtime::Task<void> { answer = co_await transport.send(call); });
  return answer;
}

}  // namespace Tandry::Testing
