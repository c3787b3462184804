/*
 * Carries gateway joins, leaves, subscriptions and sends over one realtime socket. These
 * operations run their bodies through actor_, which is built on the socket's executor, and capture
 * a shared pointer that keeps the object alive while they wait. A count per topic decides when a
 * channel is really left, so several users of a topic share one channel. Stop functions of
 * subscriptions wait in a table under a random token until the token is handed back.
 */
#include "Tandro/Gateway/SocketGateways.hpp"

#include "Tandry/Text/TandryJSON.hpp"

namespace Tandro {

using Tandry::JSONValue;
using Tandry::RealtimeSocket;

// A topic not yet in the map starts at zero, so its first hold makes the count 1.
void GatewayHolders::hold(const std::string& topic) { ++count[topic]; }

// True means that no holder is left and the caller has to leave the channel. From a count of 2 the
// first release stores 1 and returns false, the second erases the entry and returns true. A topic
// without an entry is read as 1, so releasing it also returns true.
bool GatewayHolders::release(const std::string& topic) {
  auto found = count.find(topic);
  const std::int64_t n = (found == count.end() ? 1 : found->second) - 1;
  if (n < 1) {
    if (found != count.end()) count.erase(found);
    return true;
  }
  found->second = n;
  return false;
}

std::shared_ptr<SocketGateways> SocketGateways::make(std::shared_ptr<RealtimeSocket> socket) {
  // The methods call shared_from_this, which needs the object to be owned by a shared pointer from
  // the start.
  return std::shared_ptr<SocketGateways>(new SocketGateways(std::move(socket)));
}

// The socket must not be null, and socket_ must be declared before actor_, whose initialiser reads
// it.
SocketGateways::SocketGateways(std::shared_ptr<RealtimeSocket> socket)
    : socket_(std::move(socket)), actor_(socket_->executor()) {}

// A non-empty "reason" text in the failure body wins over the code. Known codes then map to fixed
// errors, and any other code is passed on as the error text.
TDGatewayError SocketGateways::gatewayError(const Tandry::TandryError& failure) {
  if (failure.body)
    if (const auto* reason = failure.body->member("reason"))
      if (const auto* text = reason->stringValue(); text && !text->empty()) return TDGatewayError{*text};
  if (failure.code == "not_joined") return TDGatewayError::notJoined();
  if (failure.code == "socket_closed") return TDGatewayError::socketClosed();
  if (failure.code == "join_refused" || failure.code == "broadcast_refused") return TDGatewayError::unavailable();
  return TDGatewayError{failure.code};
}

auto SocketGateways::gatewayJoin(std::string topic, std::optional<std::uint64_t> after)
    -> Task<std::expected<void, TDGatewayError>> {
  return actor_.run([self = shared_from_this(), topic, after]() -> Task<std::expected<void, TDGatewayError>> {
    // Counted before the socket is asked, so it counts while the join waits.
    self->holders_.hold(topic);
    const auto channel = self->socket_->channel(topic, after);
    auto joined = co_await channel.join();
    if (joined) co_return std::expected<void, TDGatewayError>();
    // A failed join gives back the hold it took above. If two joins of a topic wait and one fails,
    // the count falls from 2 to 1 and the channel stays for the other; only the last one leaves
    // it.
    if (self->holders_.release(topic)) {
      const auto channel = self->socket_->channel(topic);
      co_await channel.leave();
    }
    co_return std::unexpected(gatewayError(joined.error()));
  });
}

auto SocketGateways::gatewayLeave(std::string topic) -> Task<void> {
  return actor_.run([self = shared_from_this(), topic]() -> Task<void> {
    if (!self->holders_.release(topic)) co_return;
    const auto channel = self->socket_->channel(topic);
    co_await channel.leave();
  });
}

// Both callers run through actor_, as gatewayUnsubscribe does, so stops_ is changed there and
// nowhere else.
auto SocketGateways::keep(RealtimeSocket::Remover stop) -> Task<Token> {
  auto token = Token::random();
  stops_.emplace(token, std::move(stop));
  co_return token;
}

auto SocketGateways::gatewaySubscribe(std::string topic, std::string event, EventHandler handler) -> Task<Token> {
  return actor_.run([self = shared_from_this(), topic, event, handler = std::move(handler)]() -> Task<Token> {
    // The handler gets the payload as encoded JSON text. A payload that cannot be turned into JSON
    // or encoded is skipped without calling it.
    auto adapter = [handler](const RealtimeSocket::Payload& payload) {
      auto document = JSONValue::object(payload).json();
      if (!document) return;
      auto bytes = Tandry::TandryJSON::encode(*document);
      if (bytes) handler(*bytes);
    };
    const auto channel = self->socket_->channel(topic);
    auto stop = co_await channel.onBroadcast(event, std::move(adapter));
    co_return co_await self->keep(std::move(stop));
  });
}

auto SocketGateways::gatewayOnClosed(std::string topic, ClosedHandler handler) -> Task<Token> {
  return actor_.run([self = shared_from_this(), topic, handler = std::move(handler)]() -> Task<Token> {
    const auto channel = self->socket_->channel(topic);
    auto stop = co_await channel.onClosed(handler);
    co_return co_await self->keep(std::move(stop));
  });
}

auto SocketGateways::gatewayUnsubscribe(Token token) -> Task<void> {
  return actor_.run([self = shared_from_this(), token]() -> Task<void> {
    auto found = self->stops_.find(token);
    if (found == self->stops_.end()) co_return;
    // Taken out of the table before the wait, so a second call with the same token finds nothing
    // and the stop function runs once.
    auto stop = std::move(found->second);
    self->stops_.erase(found);
    co_await stop();
  });
}

auto SocketGateways::gatewaySend(std::string topic, std::string event, std::string payload)
    -> Task<std::expected<std::string, TDGatewayError>> {
  return actor_.run(
      [self = shared_from_this(), topic, event, payload]() -> Task<std::expected<std::string, TDGatewayError>> {
        auto parsed = Tandry::TandryJSON::parse(payload);
        // Only a JSON object may be sent; an array, a bare value or unreadable text ends here,
        // before the socket is used.
        if (!parsed || !parsed->is_object()) co_return std::unexpected(TDGatewayError::invalidMessage());
        auto value = JSONValue::from(*parsed);
        if (!value || !value->objectValue()) co_return std::unexpected(TDGatewayError::invalidMessage());
        RealtimeSocket::Payload message{{"type", JSONValue::string("broadcast")},
                                        {"event", JSONValue::string(event)},
                                        {"payload", *value}};
        const auto channel = self->socket_->channel(topic);
        auto response = co_await channel.push("broadcast", std::move(message));
        if (!response) co_return std::unexpected(gatewayError(response.error()));
        auto reply = response->find("reply");
        // A response without "reply" is answered with JSON null, not with an error.
        const JSONValue answer = reply == response->end() ? JSONValue::null() : reply->second;
        auto document = answer.json();
        if (!document) co_return std::unexpected(TDGatewayError::undecodableReply());
        auto bytes = Tandry::TandryJSON::encode(*document);
        if (!bytes) co_return std::unexpected(TDGatewayError::undecodableReply());
        co_return std::move(*bytes);
      });
}

// Reads only socket_ and leaves holders_ and stops_ alone, the state that the other methods change
// through actor_.
auto SocketGateways::gatewaySeq(std::string topic) -> Task<std::optional<std::uint64_t>> {
  const auto channel = socket_->channel(std::move(topic));
  co_return co_await channel.logSeq();
}

// Hands out a copy of the counts, so later holds and releases do not show in it.
auto SocketGateways::holders() -> Task<GatewayHolders> {
  return actor_.run([self = shared_from_this()]() -> Task<GatewayHolders> { co_return self->holders_; });
}

}  // namespace Tandro
