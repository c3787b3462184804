#pragma once

// Internal to the HTTP engine: one kept-alive TLS connection and the pool that keeps them.

#include "TLSReader.hpp"
#include "TLSWriter.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tandry {

struct HTTPConnection {
  HTTPConnection(const Runtime::Executor& executor, boost::asio::ssl::context& tls) : stream(executor, tls) {}

  TLSStream stream;
  // Every read and write of the connection once its handshake is done.
  TLSReader reader;
  TLSWriter writer;
  // The text of the request under way, its room kept for the next one.
  std::string head;
  // Bytes read past the end of the last answer stay here for the next one.
  boost::beast::flat_buffer buffer;
  std::string key;
  bool reused = false;

  // How many bytes a wait for reading waits for (the socket's SO_RCVLOWAT): 1, or a batch while a
  // body comes faster than it is read. Set on the socket only when it changes; one the socket
  // refuses stays as it was.
  int lowWater = 1;
  void waitFor(int bytes) {
    if (bytes == lowWater) return;
    int socket = boost::beast::get_lowest_layer(stream).socket().native_handle();
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0) lowWater = bytes;
  }
  // Whether the socket's receive buffer already holds a batch four times over: a wait for one then
  // never holds the sender back, and raising the low-water mark leaves the buffer and the window
  // as they are (the kernel widens the buffer, and narrows the window to the batch, for a mark
  // beyond half of it).
  bool roomForBatch(int bytes) {
    int room = 0;
    socklen_t size = sizeof room;
    int socket = boost::beast::get_lowest_layer(stream).socket().native_handle();
    return ::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &room, &size) == 0 && room / 4 >= bytes;
  }
};

class HTTPConnectionPool {
 public:
  explicit HTTPConnectionPool(std::size_t perHost) : perHost_(perHost) {}

  // An idle connection that still looks usable: one the peer closed, or on which it sent
  // something unasked (a TLS alert before closing, even one already read ahead), is dropped.
  std::unique_ptr<HTTPConnection> take(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = idle_.find(key);
    while (found != idle_.end() && !found->second.empty()) {
      auto connection = std::move(found->second.back());
      found->second.pop_back();
      char byte;
      int socket = boost::beast::get_lowest_layer(connection->stream).socket().native_handle();
      ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && connection->buffer.size() == 0 &&
          !connection->reader.holdsBytes()) {
        connection->reused = true;
        return connection;
      }
    }
    return nullptr;
  }

  void put(std::unique_ptr<HTTPConnection> connection) {
    std::lock_guard lock(mutex_);
    auto& list = idle_[connection->key];
    if (list.size() >= perHost_) list.pop_front();
    list.push_back(std::move(connection));
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<std::unique_ptr<HTTPConnection>>> idle_;
  std::size_t perHost_;
};

}  // namespace Tandry
