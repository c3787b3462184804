/*
 * Small coroutines and helpers that turn transport results into the forms generated calls expect,
 * with errors passed as values. Errors made before anything is sent carry status 0.
 */
#include "Tandry/Coding/ClientCalls.hpp"

namespace Tandry::Coding {

TandryError requestError(const std::string& op, const JSONError& failure) {
  return TandryError{op, 0, "invalid_request", op + ": " + failure.message, std::nullopt, std::nullopt, std::nullopt};
}

Runtime::Task<std::expected<TandryReply, TandryError>> sendForReply(std::shared_ptr<TandryTransport> transport,
                                                                    TandryCall call) {
  auto reply = co_await transport->send(call);
  co_return reply;
}

// Serves calls with no declared success, so the result is an error either way: the transport's
// own, or an undeclared one with the reply's status.
Runtime::Task<TandryError> sendForNothing(std::shared_ptr<TandryTransport> transport, TandryCall call) {
  auto reply = co_await transport->send(call);
  if (!reply) co_return std::move(reply.error());
  co_return TandryError::undeclared(call.op(), reply->status);
}

}  // namespace Tandry::Coding

namespace Tandry::Coding {

Runtime::Task<TandryError> failedWith(TandryError error) { co_return error; }

nlohmann::json replyJSON(const TandryReply& reply) { return {{"status", reply.status}, {"data", reply.data}}; }

Runtime::Task<std::expected<nlohmann::json, TandryError>> failureAsJSON(Runtime::Task<TandryError> answer) {
  // The result is always the unexpected side, since the awaited task can only yield an error.
  co_return std::unexpected(co_await std::move(answer));
}

}  // namespace Tandry::Coding
