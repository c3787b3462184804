#pragma once

#include "Tandro/Gateway/GatewayTransport.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
#include "Tandry/Runtime/Actor.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Tandro {

// How many joins of each topic are held; a topic has an entry only while its count is at least 1.
struct GatewayHolders {
  std::map<std::string, std::int64_t> count;

  void hold(const std::string& topic);
  // True when the last holder is gone (also for a topic that has no entry).
  bool release(const std::string& topic);
};

// The gateway transport over the SDK's realtime socket, one channel per topic: joins counted per
// topic so handles of one topic share its channel, plain tokens for the socket's removers, and the
// socket's failures as TDGatewayError. An actor; destroying it leaves no channel and removes no
// registration at the socket.
class SocketGateways final : public GatewayTransport, public std::enable_shared_from_this<SocketGateways> {
 public:
  static std::shared_ptr<SocketGateways> make(std::shared_ptr<Tandry::RealtimeSocket> socket);

  Task<std::expected<void, TDGatewayError>> gatewayJoin(std::string topic, std::optional<std::uint64_t> after) override;
  Task<void> gatewayLeave(std::string topic) override;
  Task<Token> gatewaySubscribe(std::string topic, std::string event, EventHandler handler) override;
  Task<Token> gatewayOnClosed(std::string topic, ClosedHandler handler) override;
  Task<void> gatewayUnsubscribe(Token token) override;
  Task<std::expected<std::string, TDGatewayError>> gatewaySend(std::string topic, std::string event,
                                                               std::string payload) override;
  Task<std::optional<std::uint64_t>> gatewaySeq(std::string topic) override;

  // The socket's failure as the transport reports it: the body's non-empty "reason", else by code.
  static TDGatewayError gatewayError(const Tandry::TandryError& failure);

  // The holder counts, read on the actor (for tests and the console).
  Task<GatewayHolders> holders();

 private:
  explicit SocketGateways(std::shared_ptr<Tandry::RealtimeSocket> socket);
  Task<Token> keep(Tandry::RealtimeSocket::Remover stop);

  std::shared_ptr<Tandry::RealtimeSocket> socket_;
  Tandry::Runtime::Actor actor_;
  GatewayHolders holders_;
  std::map<Token, Tandry::RealtimeSocket::Remover> stops_;
};

}  // namespace Tandro
