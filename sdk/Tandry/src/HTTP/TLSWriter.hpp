#pragma once

// Internal to the HTTP engine: the writing side of a connection's TLS, without Asio's stream.
//
// Asio's TLS stream writes each buffer through its memory pair and one asynchronous operation of
// its own. Once a connection's reads go to its socket, its records are sealed instead into one
// memory buffer that the connection keeps from request to request, and the engine sends them on
// the socket itself: a request's head and body go out in one send, without any asynchronous
// operation when the socket takes them whole. What OpenSSL writes while it reads (an alert, the
// answer to a key update) waits in the same buffer and goes out ahead of the next request.

#include "TLSReader.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

#include <openssl/bio.h>

#include <cstddef>

namespace Tandry {

class TLSWriter {
 public:
  // Moves the connection's writes off Asio's stream once its reads went to the socket; they stay
  // with the stream otherwise.
  void take(TLSStream& stream, const TLSReader& reader);
  bool direct() const { return ssl_ != nullptr; }

  // Seals `plain` into records after those not yet sent. Fails as a read of the connection does.
  void seal(boost::asio::const_buffer plain, boost::system::error_code& error);
  // The records not yet sent, and their end once `size` of them went out.
  boost::asio::const_buffer sealed() const;
  void sent(std::size_t size);

 private:
  SSL* ssl_ = nullptr;
  // Owned by the connection's SSL, as its write BIO.
  BIO* out_ = nullptr;
  std::size_t sentOf_ = 0;
};

}  // namespace Tandry
