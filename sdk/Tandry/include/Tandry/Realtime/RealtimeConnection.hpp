#pragma once

#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/URL.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tandry {

// The opening request of the realtime websocket: its address and headers.
struct RealtimeRequest {
  URL url;
  std::vector<std::pair<std::string, std::string>> headers;
};

// One websocket connection as the realtime socket uses it. Every member may be called from the
// socket's executor while the connection's own I/O runs elsewhere.
class RealtimeConnection {
 public:
  // One item read from the connection: a text message, a binary message, or the end.
  struct Incoming {
    enum class Kind { text, binary, gone };
    Kind kind = Kind::gone;
    std::string data;
  };

  virtual ~RealtimeConnection() = default;
  // Connects, upgrades and waits for the pong of one ping; the failure's text otherwise. Closing
  // the connection meanwhile ends it with a failure.
  virtual Runtime::Task<std::expected<void, std::string>> open() = 0;
  // The next message. Messages are read ahead only within a small window (a few hundred, a few
  // MiB, and what one read of the connection holds), so a server that sends faster than the socket
  // takes them is held back by TCP. `gone`
  // once the connection failed or closed, and every time after.
  virtual Runtime::Task<Incoming> next() = 0;
  // Every message read and not taken yet, at least one, in order; the last is `gone` once the
  // connection failed or closed (and the whole batch every time after). The same messages as
  // `next` one by one (which this is unless a connection takes them together).
  virtual Runtime::Task<std::vector<Incoming>> nextBatch();
  // Sends one text message; a failure is noticed by reading.
  virtual void send(std::string text) = 0;
  // Closes with the code: 1000 with a closing handshake, 1006 by dropping the connection.
  virtual void close(int code) = 0;
  // The close code the peer sent or that the connection was closed with; 0 when none.
  virtual int closeCode() const = 0;
};

// Makes a connection for a request.
using RealtimeConnector = std::function<std::shared_ptr<RealtimeConnection>(const RealtimeRequest&)>;

// Websockets over TLS (Asio SSL, the upgrade as a Beast HTTP exchange, frames read and written by
// the SDK itself) on the HTTP engine's executor, trusting what it trusts: the certificate
// verified, SNI sent and the host name checked, no compression, server pings answered, messages
// up to `largestMessage` (a larger one closes the connection with 1009, text that is not UTF-8
// with 1007). An "http" address connects without TLS.
RealtimeConnector beastConnector(std::shared_ptr<HTTPSession> session, std::size_t largestMessage = 4 << 20);

}  // namespace Tandry
