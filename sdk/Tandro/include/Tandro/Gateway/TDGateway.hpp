#pragma once

#include "Tandro/Gateway/TDGatewayError.hpp"

#include <concepts>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tandro {

// Why a gateway could not encode a message or read a reply: its own gateway error, or any other
// failure (which the handle reports as invalid message or undecodable reply).
struct TDGatewayCodingFailure {
  std::optional<TDGatewayError> error;
  std::string message;
};

// One event sent on a topic: its name and its payload as JSON text.
struct TDGatewayMessage {
  std::string event;
  std::string payload;
};

// A realtime topic of the backend, described by a generated type: its pattern ("producer:{chatId}"),
// whether the service keeps a replayable log, the event names it carries, the topic of one value,
// how an event's payload becomes an Event (or no event), and how a Send is sent and its reply read.
template <class G>
concept TDGateway = requires(const G& gateway, const std::string& text, const typename G::Send& message) {
  typename G::Event;
  typename G::Send;
  typename G::Reply;
  { G::pattern() } -> std::convertible_to<std::string_view>;
  { G::durable() } -> std::convertible_to<bool>;
  { G::eventNames() } -> std::convertible_to<std::vector<std::string>>;
  { gateway.topic() } -> std::convertible_to<std::string>;
  { G::decodeEvent(text, text) } -> std::same_as<std::expected<std::optional<typename G::Event>, TDGatewayCodingFailure>>;
  { G::encode(message) } -> std::same_as<std::expected<TDGatewayMessage, TDGatewayCodingFailure>>;
  { G::decodeReply(text, message) } -> std::same_as<std::expected<typename G::Reply, TDGatewayCodingFailure>>;
};

// A gateway type derives from this to say it is a chat topic: its "chat" events also feed one
// shared hosted chat, and its handles offer it.
struct TDChatTopic {};

template <class G>
concept TDChatGateway = TDGateway<G> && std::derived_from<G, TDChatTopic>;

// Whether the topic fits the pattern: the same number of ":"-separated parts (empty ones kept),
// a "{name}" part matching any non-empty part and every other part matched exactly.
bool topicFits(std::string_view topic, std::string_view pattern);

// A gateway that sends nothing: its Send can never be made.
struct TDNoSend {
  TDNoSend() = delete;
};

}  // namespace Tandro
