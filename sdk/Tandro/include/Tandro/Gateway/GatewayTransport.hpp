#pragma once

#include "Tandro/Gateway/TDGatewayError.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/UUID.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace Tandro {

// What gateway handles and shared chats need of a realtime connection: topics joined by count,
// handlers for a topic's events and for its closing, one message sent with its reply, and the
// topic's last log position. A topic is the whole channel name ("producer:c_42"). Handlers may be
// called on any thread.
class GatewayTransport {
 public:
  template <class T>
  using Task = Tandry::Runtime::Task<T>;
  using Token = Tandry::UUID;
  using EventHandler = std::function<void(const std::string& payload)>;
  using ClosedHandler = std::function<void()>;

  virtual ~GatewayTransport() = default;
  // One more join of the topic; `after` asks for the log's events after that position.
  virtual Task<std::expected<void, TDGatewayError>> gatewayJoin(std::string topic,
                                                                std::optional<std::uint64_t> after) = 0;
  // Undoes one join.
  virtual Task<void> gatewayLeave(std::string topic) = 0;
  // The handler gets each event of that name on the topic (its payload as JSON text) until the
  // token is removed; the topic need not be joined yet.
  virtual Task<Token> gatewaySubscribe(std::string topic, std::string event, EventHandler handler) = 0;
  // The handler runs when the socket is disconnected and closes the topic's channel.
  virtual Task<Token> gatewayOnClosed(std::string topic, ClosedHandler handler) = 0;
  // Removes the registration of either kind; an unknown token does nothing.
  virtual Task<void> gatewayUnsubscribe(Token token) = 0;
  // Sends one event (a JSON object's text) and gives the reply as JSON text.
  virtual Task<std::expected<std::string, TDGatewayError>> gatewaySend(std::string topic, std::string event,
                                                                       std::string payload) = 0;
  // The last log position seen on the topic.
  virtual Task<std::optional<std::uint64_t>> gatewaySeq(std::string topic) = 0;
};

}  // namespace Tandro
