#pragma once

// Internal to the HTTP engine: the reading side of a connection's TLS, straight from its socket.
//
// Asio's TLS stream feeds OpenSSL through a pair of memory buffers: every byte received is copied
// into the pair, then out of it into OpenSSL's record buffer, and a read gives at most one record.
// Once the handshake is done, a connection's reads go to OpenSSL on the socket itself instead
// (records read ahead into one buffer, decrypted in place, copied once into the caller's buffer),
// and its writes are sealed for the engine to send (TLSWriter). Renegotiation is refused on such a
// connection, so that a read never has to wait for a write.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <openssl/ssl.h>

#include <cstddef>
#include <string>

namespace Tandry {

using TLSStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// The failure of an SSL_read or SSL_write on a connection that OpenSSL reads from its socket:
// would_block when it must wait for the socket, eof after the peer's close_notify,
// ssl::error::stream_truncated when the connection ended without one, else the system's or
// OpenSSL's own error. Takes OpenSSL's queued error out.
boost::system::error_code tlsFailure(SSL* ssl, int result);

// What a connection's certificate must name, which OpenSSL checks itself during the handshake (so
// that a refusal says which check failed): the address where `host` is an IP address, else the
// host name, which is then also sent as the server's name.
void expectPeer(SSL* ssl, const std::string& host);

class TLSReader {
 public:
  // Moves the connection's reads onto its socket once its handshake is done; they stay with Asio's
  // buffers (read through `stream`) when the handshake left ciphertext unread in them. The socket
  // is made non-blocking.
  void take(TLSStream& stream, boost::system::error_code& error);

  // Whether a read would give bytes without touching the socket: decrypted or read-ahead bytes.
  bool holdsBytes() const;
  // Whether reads go to the socket itself.
  bool direct() const { return direct_; }

  // Reads what can be had without waiting into the first non-empty buffer; would_block when
  // nothing can, eof after the peer's close_notify, ssl::error::stream_truncated when the
  // connection ended without one.
  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers, boost::system::error_code& error) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it) {
      boost::asio::mutable_buffer into(*it);
      if (into.size() > 0) return read(into, error);
    }
    error = {};
    return 0;
  }
  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers) {
    boost::system::error_code error;
    std::size_t got = read_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return got;
  }

 private:
  std::size_t read(boost::asio::mutable_buffer into, boost::system::error_code& error);

  TLSStream* stream_ = nullptr;
  bool direct_ = false;
};

}  // namespace Tandry
