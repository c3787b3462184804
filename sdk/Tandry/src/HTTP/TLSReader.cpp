#include "TLSReader.hpp"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/error.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <climits>

#include <unistd.h>

namespace Tandry {

namespace {

// Room for four full records in one read of the socket.
constexpr std::size_t readAhead = 4 * (16 * 1024 + 256);

// Registers the socket anew, for reading alone. Its connect left it watched for room to write as
// well: each wait for bytes to read would then first end at once, on that room, and cost a second
// wait. A write that finds no room has the watch put back for its own wait. Left as it is if the
// socket cannot be taken out of the reactor.
void readAlone(boost::asio::ip::tcp::socket& socket) {
  boost::system::error_code error;
  const auto protocol = socket.local_endpoint(error).protocol();
  if (error) return;
  const int handle = socket.release(error);
  if (error) return;
  socket.assign(protocol, handle, error);
  if (error) ::close(handle);
}

}  // namespace

void expectPeer(SSL* ssl, const std::string& host) {
  boost::system::error_code notAnAddress;
  boost::asio::ip::make_address(host, notAnAddress);
  if (!notAnAddress) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
  }
}

boost::system::error_code tlsFailure(SSL* ssl, int result) {
  const int problem = SSL_get_error(ssl, result);
  const int saved = errno;
  const unsigned long queued = ERR_get_error();
  ERR_clear_error();
  switch (problem) {
    case SSL_ERROR_WANT_READ:
      return boost::asio::error::would_block;
    case SSL_ERROR_ZERO_RETURN:
      return boost::asio::error::eof;
    case SSL_ERROR_SYSCALL:
      if (queued != 0 && ERR_GET_LIB(queued) == ERR_LIB_SYS)
        return boost::system::error_code(ERR_GET_REASON(queued), boost::system::system_category());
      if (queued != 0)
        return boost::system::error_code(static_cast<int>(queued), boost::asio::error::get_ssl_category());
      if (saved != 0) return boost::system::error_code(saved, boost::system::system_category());
      // an end without close_notify, as OpenSSL 1.1 reports it
      return boost::asio::ssl::error::stream_truncated;
    case SSL_ERROR_SSL:
      if (ERR_GET_REASON(queued) == SSL_R_UNEXPECTED_EOF_WHILE_READING) return boost::asio::ssl::error::stream_truncated;
      return boost::system::error_code(static_cast<int>(queued), boost::asio::error::get_ssl_category());
    default:
      return boost::asio::ssl::error::unexpected_result;
  }
}

void TLSReader::take(TLSStream& stream, boost::system::error_code& error) {
  stream_ = &stream;
  auto& socket = boost::beast::get_lowest_layer(stream).socket();
  readAlone(socket);
  socket.non_blocking(true, error);
  if (error) return;
  SSL* ssl = stream.native_handle();
  // Ciphertext left in Asio's buffers would be skipped by reads from the socket.
  if (BIO_ctrl_pending(SSL_get_rbio(ssl)) > 0) return;
  BIO* bio = BIO_new_socket(socket.native_handle(), BIO_NOCLOSE);
  if (!bio) return;
  // A renegotiation started by a read would write its messages where nothing sends them.
  SSL_set_options(ssl, SSL_OP_NO_RENEGOTIATION);
  // The record buffer is kept between reads rather than freed and made again for each.
  SSL_clear_mode(ssl, SSL_MODE_RELEASE_BUFFERS);
  SSL_set_default_read_buffer_len(ssl, readAhead);
  SSL_set_read_ahead(ssl, 1);
  SSL_set0_rbio(ssl, bio);
  direct_ = true;
}

bool TLSReader::holdsBytes() const {
  if (!stream_) return false;
  SSL* ssl = stream_->native_handle();
  return SSL_has_pending(ssl) != 0 || (!direct_ && BIO_ctrl_pending(SSL_get_rbio(ssl)) > 0);
}

std::size_t TLSReader::read(boost::asio::mutable_buffer into, boost::system::error_code& error) {
  if (!direct_) return stream_->read_some(into, error);
  SSL* ssl = stream_->native_handle();
  ERR_clear_error();
  const int size = into.size() > INT_MAX ? INT_MAX : static_cast<int>(into.size());
  const int got = SSL_read(ssl, into.data(), size);
  if (got > 0) {
    error = {};
    return static_cast<std::size_t>(got);
  }
  error = tlsFailure(ssl, got);
  return 0;
}

}  // namespace Tandry
