#pragma once

#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryBody.hpp"
#include "Tandry/Call/TandryCall.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Call/TandryReply.hpp"
#include "Tandry/Call/TandryTransport.hpp"

#include <expected>
#include <memory>
#include <string>

// The steps every generated contract operation shares. An operation builds its call at once (path
// segments, query, headers, body) and hands it to one of the senders, which hold the transport
// and the call in their own frame: nothing the caller passed has to outlive the call.
namespace Tandry::Coding {

// A request part that could not be written (a body or value JSON cannot carry): nothing is sent.
TandryError requestError(const std::string& op, const JSONError& failure);

template <class T>
Runtime::Task<std::expected<T, TandryError>> failed(TandryError error) {
  co_return std::unexpected(std::move(error));
}

template <class T>
std::expected<void, JSONError> setJSONBody(TandryCall& call, const T& value) {
  auto body = TandryBody::json(value, "application/json");
  if (!body) return std::unexpected(body.error());
  call.setBody(std::move(*body));
  return {};
}

template <class T>
std::expected<void, JSONError> setFormBody(TandryCall& call, const T& value) {
  auto body = TandryBody::form(value, "application/x-www-form-urlencoded");
  if (!body) return std::unexpected(body.error());
  call.setBody(std::move(*body));
  return {};
}

// Sends the call and reads its one declared answer as T.
template <class T>
Runtime::Task<std::expected<T, TandryError>> sendReading(std::shared_ptr<TandryTransport> transport, TandryCall call) {
  auto reply = co_await transport->send(call);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return reply->template decode<T>();
}

// Sends the call and gives the reply itself (empty, raw and redirect answers).
Runtime::Task<std::expected<TandryReply, TandryError>> sendForReply(std::shared_ptr<TandryTransport> transport,
                                                                    TandryCall call);

// Sends a call that declares no answer: whatever comes back is an error.
Runtime::Task<TandryError> sendForNothing(std::shared_ptr<TandryTransport> transport, TandryCall call);

// Sends the call and turns the reply into T by its status.
template <class T>
Runtime::Task<std::expected<T, TandryError>> sendChoosing(std::shared_ptr<TandryTransport> transport, TandryCall call,
                                                          std::expected<T, TandryError> (*choose)(const TandryReply&)) {
  auto reply = co_await transport->send(call);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return choose(*reply);
}

}  // namespace Tandry::Coding

namespace Tandry::Coding {

Runtime::Task<TandryError> failedWith(TandryError error);

// A reply as {"status", "data"} (data as text).
nlohmann::json replyJSON(const TandryReply& reply);

// An operation's answer as JSON through the given writer (the operation catalogue's form).
template <class T>
Runtime::Task<std::expected<nlohmann::json, TandryError>> answerAsJSON(
    Runtime::Task<std::expected<T, TandryError>> answer, nlohmann::json (*write)(const T&)) {
  auto value = co_await std::move(answer);
  if (!value) co_return std::unexpected(std::move(value.error()));
  co_return write(*value);
}
Runtime::Task<std::expected<nlohmann::json, TandryError>> failureAsJSON(Runtime::Task<TandryError> answer);

}  // namespace Tandry::Coding
