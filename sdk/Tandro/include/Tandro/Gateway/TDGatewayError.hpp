#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Tandro {

// The one failure of realtime topics: a short lower-case reason. Two errors are equal exactly when
// their reasons are, and hash by the reason alone.
struct TDGatewayError {
  std::string reason;

  // "TDGatewayError(reason)".
  std::string description() const { return "TDGatewayError(" + reason + ")"; }
  friend bool operator==(const TDGatewayError&, const TDGatewayError&) = default;

  // Reasons the service gives when it refuses a join or a message.
  static TDGatewayError unauthorized() { return {"unauthorized"}; }
  static TDGatewayError forbidden() { return {"forbidden"}; }
  static TDGatewayError rateLimited() { return {"rate_limited"}; }
  // The service refused without a reason.
  static TDGatewayError unavailable() { return {"unavailable"}; }
  // A message got no reply within the socket's reply time.
  static TDGatewayError noReply() { return {"no reply"}; }
  // The socket was disconnected while a join or a send waited.
  static TDGatewayError socketClosed() { return {"socket closed"}; }
  // A send on a handle that has left, or on a channel that is not joined.
  static TDGatewayError notJoined() { return {"not joined"}; }
  // A join through a backend client without a gateway transport.
  static TDGatewayError notConnected() { return {"not connected"}; }
  // A topic that does not fit its gateway's pattern.
  static TDGatewayError invalidParams() { return {"invalid params"}; }
  // A message that cannot be encoded, or a payload that is not a JSON object.
  static TDGatewayError invalidMessage() { return {"invalid message"}; }
  // A reply that cannot be read as the gateway's reply.
  static TDGatewayError undecodableReply() { return {"undecodable reply"}; }
};

}  // namespace Tandro

template <>
struct std::hash<Tandro::TDGatewayError> {
  std::size_t operator()(const Tandro::TDGatewayError& error) const noexcept {
    return std::hash<std::string>()(error.reason);
  }
};
