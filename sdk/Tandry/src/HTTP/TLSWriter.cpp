/*
 * Seals outgoing data into TLS records in a memory buffer, from which the caller sends them
 * itself. Writes move here only after the reader went direct and Asio's pair is drained. The
 * caller then seals, sends what sealed() shows and reports the count to sent().
 */
#include "TLSWriter.hpp"

#include <openssl/err.h>

#include <climits>

namespace Tandry {

void TLSWriter::take(TLSStream& stream, const TLSReader& reader) {
  if (!reader.direct()) return;
  SSL* ssl = stream.native_handle();
  // Records still in Asio's pair would go out after those sealed here.
  if (BIO_ctrl_wpending(SSL_get_wbio(ssl)) > 0) return;
  BIO* out = BIO_new(BIO_s_mem());
  if (!out) return;
  // The SSL now owns and frees the buffer; out_ only borrows it.
  SSL_set0_wbio(ssl, out);
  ssl_ = ssl;
  out_ = out;
}

void TLSWriter::seal(boost::asio::const_buffer plain, boost::system::error_code& error) {
  error = {};
  const char* from = static_cast<const char*>(plain.data());
  std::size_t left = plain.size();
  while (left > 0) {
    ERR_clear_error();
    const int size = left > INT_MAX ? INT_MAX : static_cast<int>(left);
    const int put = SSL_write(ssl_, from, size);
    if (put <= 0) {
      error = tlsFailure(ssl_, put);
      return;
    }
    from += put;
    left -= static_cast<std::size_t>(put);
  }
}

boost::asio::const_buffer TLSWriter::sealed() const {
  char* data = nullptr;
  const long size = BIO_get_mem_data(out_, &data);
  if (size <= 0) return {};
  return {data + sentOf_, static_cast<std::size_t>(size) - sentOf_};
}

void TLSWriter::sent(std::size_t size) {
  // With 100 bytes sealed, sent(60) leaves sealed() showing the last 40; sent(40) then resets the
  // buffer.
  sentOf_ += size;
  char* data = nullptr;
  if (sentOf_ < static_cast<std::size_t>(BIO_get_mem_data(out_, &data))) return;
  // Emptied, its room kept for the next request.
  (void)BIO_reset(out_);
  sentOf_ = 0;
}

}  // namespace Tandry
