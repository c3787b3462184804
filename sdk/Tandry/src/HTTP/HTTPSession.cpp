#include "Tandry/HTTP/HTTPSession.hpp"

#include "HTTPConnection.hpp"
#include "InPlaceBody.hpp"
#include "Tandry/HTTP/NetworkSamples.hpp"
#include "Tandry/Text/ASCIICase.hpp"
#include "Tandry/Runtime/RunOn.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Text/Texts.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>

#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Tandry {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using Runtime::Task;

namespace {

constexpr std::size_t chunkSize = 64 * 1024;
// A body that comes faster than it is read is waited for this many bytes at a time, for this long
// at most (see HTTPExchange::waitReadable).
constexpr int batchBytes = 128 * 1024;
constexpr auto batchWait = std::chrono::microseconds(500);

// One TLS context per session: the trust store, TLS 1.2 at least, peers always verified.
std::shared_ptr<asio::ssl::context> makeTLS(const std::string& trustFile) {
  auto tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION);
  boost::system::error_code ignored;
  if (trustFile.empty())
    tls->set_default_verify_paths(ignored);
  else
    tls->load_verify_file(trustFile, ignored);
  tls->set_verify_mode(asio::ssl::verify_peer);
  return tls;
}

NetworkFailure failureOf(boost::system::error_code code) {
  if (code == beast::error::timeout) return {code, std::string(Texts::timedOut), false, false, 0, true};
  return {code, code.message()};
}

NetworkFailure cancelledFailure() { return {asio::error::operation_aborted, "cancelled", true}; }

Date now() { return Date{std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()}; }

bool idempotentMethod(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS";
}

// A failure that a dead kept-alive connection gives before any byte of an answer.
bool stale(boost::system::error_code code) {
  return code == http::error::end_of_stream || code == asio::error::connection_reset ||
         code == asio::error::broken_pipe || code == asio::error::eof || code == asio::ssl::error::stream_truncated;
}

// A field's value without the spaces and tabs around it.
std::string_view trimmed(std::string_view value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

void appendField(std::string& into, std::string_view name, std::string_view value) {
  // As long as a field may be in the parser that reads it back.
  if (name.size() + 2 > std::numeric_limits<std::uint16_t>::max()) throw std::length_error("field name too large");
  if (value.size() + 2 > std::numeric_limits<std::uint16_t>::max()) throw std::length_error("field value too large");
  value = trimmed(value);
  into.append(name).append(": ").append(value).append("\r\n");
}

// The head of `request` into `into` (emptied first): its line; Host, unless the request's fields
// give their own; those fields in their order; and the body's length when it has one, in place of
// any length the fields give.
void writeHead(std::string& into, const HTTPRequest& request, std::optional<std::size_t> length) {
  into.clear();
  into.append(request.method).append(" ").append(request.url.target()).append(" HTTP/1.1\r\n");
  if (!request.headers.has("Host")) appendField(into, "Host", request.url.authority());
  for (const auto& [name, value] : request.headers.fields())
    if (!length || !equalsIgnoringCase(name, "Content-Length")) appendField(into, name, value);
  if (length) appendField(into, "Content-Length", std::to_string(*length));
  into.append("\r\n");
}

}  // namespace

std::string certificateProblem(long result) {
  switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return std::string(Texts::certificateExpired);
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return std::string(Texts::certificateNotYetValid);
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return std::string(Texts::certificateWrongHost);
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return std::string(Texts::certificateUnknownAuthority);
    default:
      return std::string(Texts::certificateRefused) + X509_verify_cert_error_string(result) + ")";
  }
}


// One exchange of a request and its answer on one connection, run on the session's executor.
struct HTTPExchange : std::enable_shared_from_this<HTTPExchange> {
  std::shared_ptr<HTTPSession> session;
  // Where the exchange runs, its timers and look-up with it, whatever thread its caller runs on:
  // the session's own executor when that is the SDK's shared one (one thread runs it, so one thing
  // runs at a time and the socket's completions resume the exchange directly), else a strand of it.
  Runtime::Executor executor;
  std::optional<Runtime::Strand> strand;
  std::shared_ptr<asio::ssl::context> tls;
  HTTPRequest request;
  std::shared_ptr<TaskWatch> watch;
  std::unique_ptr<HTTPConnection> connection;
  std::unique_ptr<http::response_parser<InPlaceBody>> parser;
  TDNetworkMetrics metrics;
  TDTransaction transaction;
  // The body's idle watch: while a read waits for the network, at most one time-out may pass.
  std::unique_ptr<asio::steady_timer> watchdog;
  std::optional<std::chrono::steady_clock::time_point> waitingSince;
  bool idled = false;
  // The time limit of the answer (of its head alone for an opened answer): past it, the socket's
  // operations are cancelled and the exchange fails as timed out.
  std::unique_ptr<asio::steady_timer> limit;
  bool overdue = false;
  // The look-up of the host while it runs, so that the time limit can end it too.
  std::optional<asio::ip::tcp::resolver> resolver;
  // How far the exchange came, for the failure's text: the request went out whole, and the bytes
  // of the answer (head and body) that came.
  bool requestSent = false;
  std::uint64_t received = 0;
  // A failure met after some bytes of a piece, given by the read after it.
  std::optional<boost::system::error_code> failedAfter;
  // The last piece ended where the socket had nothing more: the next one waits for it before
  // reading, rather than first reading to be told so again.
  bool drained = false;
  // Bytes of the body read since the last wait for the socket ended: a wait that follows a burst
  // waits for a batch (see waitReadable), bounded by the batch timer while it runs.
  std::size_t sinceWait = 0;
  std::unique_ptr<asio::steady_timer> batchTimer;
  bool batchWatched = false;
  // The process's network sampling, when it wants this request: started before the exchange
  // begins, ended once with the answer's status and request id. An exchange that goes before it
  // ended (its caller let it go) was cancelled and gives no sample.
  std::optional<NetworkSamples::Started> sample;
  std::optional<HTTPResponseHead> answered;
  // How much of a whole answer's body is read, by its head.
  HTTPBodyLimit bodyLimit;

  explicit HTTPExchange(const Runtime::Executor& sessions) {
    if (Runtime::isSharedExecutor(sessions)) {
      executor = sessions;
    } else {
      strand.emplace(asio::make_strand(sessions));
      executor = *strand;
    }
  }

  bool runningHere() const {
    if (strand) return strand->running_in_this_thread();
    const auto* context = executor.target<asio::io_context::executor_type>();
    return context && context->running_in_this_thread();
  }

  static std::shared_ptr<HTTPExchange> make(std::shared_ptr<HTTPSession> session, HTTPRequest request,
                                            std::shared_ptr<TaskWatch> watch) {
    auto exchange = std::make_shared<HTTPExchange>(session->executor_);
    exchange->tls = session->tls();
    exchange->session = std::move(session);
    exchange->request = std::move(request);
    exchange->watch = std::move(watch);
    exchange->sample = NetworkSamples::started(exchange->request.method, exchange->request.url.absoluteString());
    return exchange;
  }

  ~HTTPExchange() {
    if (sample) NetworkSamples::finished(*sample, 0, std::nullopt, true);
  }

  // The exchange is over: with the answer's head when one came (a failure in its body keeps the
  // head's status), else with status 0; a cancellation gives no sample.
  void sampleEnded(const NetworkFailure* failure = nullptr) {
    if (!sample) return;
    if (failure && failure->cancelled) {
      NetworkSamples::finished(*sample, 0, std::nullopt, true);
      return;
    }
    std::int64_t status = 0;
    std::optional<std::string> requestId;
    if (answered) {
      status = answered->status;
      for (const auto& [name, value] : answered->fields)
        if (equalsIgnoringCase(name, "x-request-id")) requestId = value;
    }
    NetworkSamples::finished(*sample, status, std::move(requestId), false);
  }

  void expire() { beast::get_lowest_layer(connection->stream).expires_after(session->options_.timeout); }

  // A failure as far as the exchange came: one after the time limit or the idle time-out passed
  // reads as timed out, whatever the cancelled operation reported.
  NetworkFailure fail(boost::system::error_code code) const {
    NetworkFailure failure = overdue || idled ? failureOf(beast::error::timeout) : failureOf(code);
    failure.requestSent = requestSent;
    failure.received = received;
    return failure;
  }

  // Starts the time limit: the session's time-out from now, or the request's own deadline when it
  // comes first.
  void limitFromNow() {
    auto until = std::chrono::steady_clock::now() + session->options_.timeout;
    if (request.deadline && *request.deadline < until) until = *request.deadline;
    if (!limit) limit = std::make_unique<asio::steady_timer>(executor);
    limit->expires_at(until);
    limit->async_wait([weak = weak_from_this()](boost::system::error_code error) {
      if (error) return;
      auto self = weak.lock();
      if (!self || !self->limit) return;
      self->overdue = true;
      if (self->resolver) self->resolver->cancel();
      if (!self->connection) return;
      boost::system::error_code ignored;
      beast::get_lowest_layer(self->connection->stream).socket().cancel(ignored);
    });
  }
  void unlimited() {
    if (limit) limit->cancel();
    limit.reset();
  }

  Task<std::expected<void, NetworkFailure>> connect() {
    const URL& url = request.url;
    if (url.scheme != "https")
      co_return std::unexpected(NetworkFailure{asio::error::operation_not_supported, std::string(Texts::onlyHttps)});
    std::string key = url.host + ":" + std::to_string(url.effectivePort());
    if (auto pooled = session->pool_->take(key)) {
      connection = std::move(pooled);
      transaction.isReusedConnection = true;
      describeConnection();
      co_return std::expected<void, NetworkFailure>{};
    }
    auto executor = session->executor_;
    connection = std::make_unique<HTTPConnection>(executor, *tls);
    connection->key = key;
    SSL* ssl = connection->stream.native_handle();
    // OpenSSL checks the peer's name itself, so that a refusal says which check failed.
    expectPeer(ssl, url.host);
    connection->stream.set_verify_mode(asio::ssl::verify_peer);

    transaction.timing.domainLookupStart = now();
    resolver.emplace(executor);
    const std::string service = std::to_string(url.effectivePort());
    auto [resolveError, endpoints] =
        co_await resolver->async_resolve(url.host, service, asio::as_tuple(asio::use_awaitable));
    resolver.reset();
    if (co_await Runtime::isCancelled()) co_return std::unexpected(cancelledFailure());
    if (resolveError) co_return std::unexpected(fail(resolveError));
    transaction.timing.domainLookupEnd = now();
    transaction.timing.connectStart = now();
    if (overdue) co_return std::unexpected(fail(asio::error::timed_out));
    expire();
    auto [connectError, endpoint] = co_await beast::get_lowest_layer(connection->stream)
                                        .async_connect(endpoints, asio::as_tuple(asio::use_awaitable));
    if (co_await Runtime::isCancelled()) co_return std::unexpected(cancelledFailure());
    if (connectError) co_return std::unexpected(fail(connectError));
    transaction.timing.secureConnectionStart = now();
    expire();
    auto [handshakeError] = co_await connection->stream.async_handshake(asio::ssl::stream_base::client,
                                                                        asio::as_tuple(asio::use_awaitable));
    if (co_await Runtime::isCancelled()) co_return std::unexpected(cancelledFailure());
    if (handshakeError) {
      const long verified = SSL_get_verify_result(ssl);
      if (verified != X509_V_OK && !overdue && !idled)
        co_return std::unexpected(NetworkFailure{handshakeError, certificateProblem(verified)});
      co_return std::unexpected(fail(handshakeError));
    }
    boost::system::error_code readerError;
    connection->reader.take(connection->stream, readerError);
    if (readerError) co_return std::unexpected(fail(readerError));
    connection->writer.take(connection->stream, connection->reader);
    // The time limit bounds everything after the handshake: nothing goes through the stream's
    // own timer any more.
    beast::get_lowest_layer(connection->stream).expires_never();
    transaction.timing.secureConnectionEnd = now();
    transaction.timing.connectEnd = now();
    describeConnection();
    co_return std::expected<void, NetworkFailure>{};
  }

  // The connection's addresses, ports and TLS version and cipher, for the metrics (when a watch
  // collects them: nothing else reads them).
  void describeConnection() {
    if (!watch) return;
    auto& socket = beast::get_lowest_layer(connection->stream).socket();
    boost::system::error_code error;
    if (auto remote = socket.remote_endpoint(error); !error) {
      transaction.remoteAddress = remote.address().to_string();
      transaction.remotePort = remote.port();
    }
    if (auto local = socket.local_endpoint(error); !error) {
      transaction.localAddress = local.address().to_string();
      transaction.localPort = local.port();
    }
    SSL* ssl = connection->stream.native_handle();
    if (int version = SSL_version(ssl); version > 0) transaction.tlsVersion = tlsVersionText(static_cast<std::uint16_t>(version));
    if (const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl))
      transaction.tlsCipherSuite = tlsCipherSuiteText(SSL_CIPHER_get_protocol_id(cipher));
  }

  // Sends `pieces` whole. Sealed on the connection's own socket: what the socket takes at once
  // goes out without an asynchronous operation, the rest as the socket becomes writable.
  Task<boost::system::error_code> send(const std::array<asio::const_buffer, 2>& pieces) {
    auto& writer = connection->writer;
    if (!writer.direct()) {
      auto [error, written] = co_await asio::async_write(connection->stream, pieces, asio::as_tuple(asio::use_awaitable));
      co_return error;
    }
    boost::system::error_code error;
    for (const auto& piece : pieces) {
      writer.seal(piece, error);
      if (error) co_return error;
    }
    auto& socket = beast::get_lowest_layer(connection->stream).socket();
    writer.sent(socket.write_some(writer.sealed(), error));
    if (error && error != asio::error::would_block) co_return error;
    if (writer.sealed().size() == 0) co_return boost::system::error_code{};
    auto [waitError, written] = co_await asio::async_write(socket, writer.sealed(), asio::as_tuple(asio::use_awaitable));
    writer.sent(written);
    co_return waitError;
  }

  // The head and the body's first piece go out together; the further pieces of an upload one by
  // one, each told to the watch once it went. The time limit bounds them all.
  Task<std::expected<void, NetworkFailure>> write() {
    const std::string empty;
    const std::string& body = request.body ? *request.body : empty;
    const bool sized = request.body || request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    writeHead(connection->head, request, sized ? std::optional<std::size_t>(body.size()) : std::nullopt);
    transaction.timing.requestStart = now();
    transaction.transferSize.requestBodyBytesBeforeEncoding = static_cast<std::int64_t>(body.size());
    std::size_t sent = 0;
    asio::const_buffer head = asio::buffer(connection->head);
    do {
      const std::size_t piece = std::min(chunkSize, body.size() - sent);
      auto error = co_await send({head, asio::buffer(body.data() + sent, piece)});
      if (co_await Runtime::isCancelled()) co_return std::unexpected(cancelledFailure());
      if (error) co_return std::unexpected(fail(error));
      if (head.size() > 0) transaction.transferSize.requestHeaderBytesSent = static_cast<std::int64_t>(head.size());
      head = {};
      if (piece == 0) break;
      sent += piece;
      transaction.transferSize.requestBodyBytesSent = static_cast<std::int64_t>(sent);
      if (watch) watch->sentBodyData(static_cast<std::int64_t>(sent), static_cast<std::int64_t>(body.size()));
    } while (sent < body.size());
    transaction.timing.requestEnd = now();
    requestSent = true;
    // A body of many pieces (an upload) was bounded by the time limit while it went out; the
    // answer gets the whole time limit of its own.
    if (body.size() > chunkSize && limit) limitFromNow();
    co_return std::expected<void, NetworkFailure>{};
  }

  Task<std::expected<HTTPResponseHead, NetworkFailure>> readHead() {
    parser = std::make_unique<http::response_parser<InPlaceBody>>();
    parser->body_limit(boost::none);
    if (request.method == "HEAD") parser->skip(true);
    // Beast reads as much as the buffer has room for, and never less than 512 bytes: left at the
    // size the head needs, a long body would come in reads of a few hundred bytes each.
    if (connection->buffer.capacity() < chunkSize) connection->buffer.reserve(chunkSize);
    std::size_t bytes = 0;
    boost::system::error_code error;
    for (;;) {
      bytes += http::read_header(connection->reader, connection->buffer, *parser, error);
      if (error != asio::error::would_block) break;
      auto readable = co_await waitReadable();
      if (!readable) {
        received += bytes;
        co_return std::unexpected(readable.error());
      }
    }
    received += bytes;
    if (error) co_return std::unexpected(fail(error));
    transaction.timing.responseStart = now();
    transaction.transferSize.responseHeaderBytesReceived = static_cast<std::int64_t>(bytes);
    HTTPResponseHead head;
    head.status = static_cast<int>(parser->get().result_int());
    transaction.statusCode = head.status;
    for (const auto& field : parser->get())
      head.fields.emplace_back(std::string(field.name_string()), std::string(field.value()));
    co_return head;
  }

  // Appends the next piece of the body to `into` and gives its size; 0 at the body's end. A piece
  // holds every byte that can be had without waiting, up to a piece (256 KiB: a stream that keeps
  // coming wakes its reader a quarter as often as at 64 KiB), written straight after what
  // `into` holds. The body is read in place on a socket that never blocks, as far as the socket,
  // TLS and the parser have bytes: an asynchronous operation for every TLS record would cost more
  // than the record's own decryption. Only a read that finds nothing waits, for the socket to
  // become readable.
  Task<std::expected<std::size_t, NetworkFailure>> readPiece(std::string& into, std::size_t most = chunkSize) {
    if (failedAfter) co_return std::unexpected(fail(*failedAfter));
    if (parser->is_done()) co_return 0;
    // Never more than the body has left: a caller that reserved the body's length is never made to
    // grow its text.
    std::size_t size = std::min(most, HTTPBodySource::pieceSize);
    if (auto left = parser->content_length_remaining()) size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *left));
    if (size == 0) size = 1;
    const std::size_t start = into.size();
    // The bytes beyond what was read are never looked at: no need to clear them first.
    into.resize_and_overwrite(start + size, [](char*, std::size_t n) { return n; });
    std::size_t got = 0;
    std::optional<NetworkFailure> failed;
    // After a piece that ended on an empty socket, only bytes still to come on it can take the
    // body on: TLS holds no whole record and the parser wants more than the connection's buffer has.
    bool wait = std::exchange(drained, false);
    for (;;) {
      if (std::exchange(wait, false)) {
        auto readable = co_await waitReadable();
        if (!readable) {
          failed = readable.error();
          break;
        }
      }
      parser->get().body().data = into.data() + start + got;
      parser->get().body().size = size - got;
      boost::system::error_code error;
      if (connection->buffer.size() == 0 && parser->is_header_done())
        readInPlace(error);
      else
        http::read_some(connection->reader, connection->buffer, *parser, error);
      got = size - parser->get().body().size;
      if (error == http::error::need_buffer) error = {};
      if (error == asio::error::would_block) {
        if (got > 0) {
          drained = true;
          break;
        }
        wait = true;
        continue;
      }
      if (error) {
        // The bytes before the failure go out first; the failure comes with the next read.
        if (got == 0)
          failed = fail(error);
        else
          failedAfter = error;
        break;
      }
      if (parser->is_done()) {
        finished();
        break;
      }
      if (got == size) break;
    }
    into.resize(start + got);
    received += got;
    sinceWait += got;
    if (failed) co_return std::unexpected(*failed);
    co_return got;
  }

  // Reads body bytes straight to where the parser's body goes, then hands them to the parser from
  // there: those of a body without framing stay where they are (no copy at all), and the framing of
  // a chunked one is cut out by moving the bytes after it down. What the parser leaves unread (a
  // chunk's size line cut by the read, or bytes past the answer) goes to the connection's buffer.
  // Errors as Beast's read_some gives them.
  void readInPlace(boost::system::error_code& error) {
    auto& body = parser->get().body();
    char* const place = body.data;
    const std::size_t n = connection->reader.read_some(asio::buffer(place, body.size), error);
    if (error == asio::error::eof) {
      error = {};
      parser->put_eof(error);
      return;
    }
    if (error) return;
    const char* from = place;
    std::size_t left = n;
    while (left > 0 && !parser->is_done()) {
      boost::system::error_code parsed;
      const std::size_t used = parser->put(asio::const_buffer(from, left), parsed);
      from += used;
      left -= used;
      if (parsed == http::error::need_more || parsed == http::error::need_buffer) break;
      if (parsed) {
        error = parsed;
        return;
      }
      if (used == 0) break;
    }
    if (left > 0) {
      std::memcpy(connection->buffer.prepare(left).data(), from, left);
      connection->buffer.commit(left);
    }
  }

  // Waits until the socket has bytes; fails when none come within the time-out. After a burst (a
  // quarter batch or more read since the last wait), a body that comes faster than it is read is
  // waited for a batch at a time: the wait ends once a batch of bytes is in, or half a millisecond
  // after it began with whatever came by then. A fast stream then wakes its reader once a batch
  // rather than once a packet, which spares the reader, and a sender on the same machine, a wake-up
  // each time; a burst's last bytes come at most half a millisecond late. A body that comes
  // slower than that drops back to waiting for its first byte.
  Task<std::expected<void, NetworkFailure>> waitReadable() {
    watchIdle();
    const bool burst = std::exchange(sinceWait, 0) >= std::size_t{batchBytes / 4};
    const bool batch = burst && (connection->lowWater > 1 || connection->roomForBatch(batchBytes));
    connection->waitFor(batch ? batchBytes : 1);
    if (connection->lowWater > 1) batchWatch();
    waitingSince = std::chrono::steady_clock::now();
    auto& socket = beast::get_lowest_layer(connection->stream).socket();
    auto [error] = co_await socket.async_wait(asio::ip::tcp::socket::wait_read, asio::as_tuple(asio::use_awaitable));
    waitingSince.reset();
    if (co_await Runtime::isCancelled()) co_return std::unexpected(cancelledFailure());
    if (idled || overdue || error) co_return std::unexpected(fail(error));
    co_return std::expected<void, NetworkFailure>{};
  }

  // Ends a wait for a batch that has lasted its time: with the low-water mark back at one byte, the
  // kernel reports the socket readable at once when it holds any. One timer while batches are
  // waited for, not one per wait: when it fires it looks at the wait under way, and again when
  // that wait's time is up.
  void batchWatch() {
    if (batchWatched) return;
    batchWatched = true;
    if (!batchTimer) batchTimer = std::make_unique<asio::steady_timer>(executor);
    batchAfter(weak_from_this(), batchWait);
  }
  static void batchAfter(const std::weak_ptr<HTTPExchange>& weak, std::chrono::steady_clock::duration after) {
    auto self = weak.lock();
    self->batchTimer->expires_after(after);
    self->batchTimer->async_wait([weak](boost::system::error_code error) {
      if (error) return;
      auto self = weak.lock();
      if (!self) return;
      // Between waits (the reader is busy, or not reading at all) the watch ends: the next wait for
      // a batch starts it again.
      if (!self->connection || self->connection->lowWater == 1 || !self->waitingSince) {
        self->batchWatched = false;
        return;
      }
      const auto waited = std::chrono::steady_clock::now() - *self->waitingSince;
      if (waited < batchWait) {
        batchAfter(weak, batchWait - waited);
        return;
      }
      self->connection->waitFor(1);
      self->batchWatched = false;
    });
  }

  // One timer per body, not one per wait: it fires at the latest when a wait that began after it
  // was set would time out, and then looks at the wait under way, so a wait is cut exactly one
  // time-out after it began and a body that keeps coming re-arms nothing. While the time limit
  // runs none is needed: it began before any wait and lasts no longer than the time-out, so it
  // always ends first (a stream's body, whose limit ends with its head, sets one at its first wait).
  void watchIdle() {
    if (watchdog || limit) return;
    watchdog = std::make_unique<asio::steady_timer>(executor);
    watchAfter(weak_from_this(), session->options_.timeout);
  }
  static void watchAfter(const std::weak_ptr<HTTPExchange>& weak, std::chrono::steady_clock::duration after) {
    auto self = weak.lock();
    self->watchdog->expires_after(after);
    self->watchdog->async_wait([weak](boost::system::error_code error) {
      if (error) return;
      auto self = weak.lock();
      if (!self || !self->watchdog || !self->connection) return;
      const auto timeout = self->session->options_.timeout;
      const auto now = std::chrono::steady_clock::now();
      if (self->waitingSince && now - *self->waitingSince >= timeout) {
        self->idled = true;
        boost::system::error_code ignored;
        beast::get_lowest_layer(self->connection->stream).socket().cancel(ignored);
        return;
      }
      watchAfter(weak, self->waitingSince ? *self->waitingSince + timeout - now : timeout);
    });
  }

  // After a whole answer: the connection goes back to the pool when both sides keep it alive.
  void finished() {
    transaction.timing.responseEnd = now();
    watchdog.reset();
    unlimited();
    if (connection && parser && parser->is_done() && parser->keep_alive()) session->pool_->put(std::move(connection));
  }

  void recordMetrics() {
    if (!watch) return;
    metrics.taskEnd = now();
    auto body = static_cast<std::int64_t>(received) - transaction.transferSize.responseHeaderBytesReceived;
    transaction.transferSize.responseBodyBytesReceived = std::max<std::int64_t>(body, 0);
    transaction.transferSize.responseBodyBytesAfterDecoding = transaction.transferSize.responseBodyBytesReceived;
    metrics.transactions.push_back(transaction);
    watch->collectedMetrics(metrics);
  }

  // Connects (a pooled connection first), writes and reads the head; a kept-alive connection
  // that turns out to be dead before any byte of an answer is replaced once (after a whole write
  // only for methods that may be repeated).
  Task<std::expected<HTTPResponseHead, NetworkFailure>> begin() {
    co_await asio::this_coro::throw_if_cancelled(false);
    metrics.taskStart = now();
    limitFromNow();
    for (int attempt = 0;; ++attempt) {
      transaction = {};
      transaction.timing.fetchStart = now();
      // Only a watch reads the transaction's texts.
      if (watch) {
        transaction.url = request.url.absoluteString();
        transaction.method = request.method;
      }
      transaction.fetchKind = TDFetchKind::networkLoad;
      transaction.networkProtocol = "http/1.1";
      requestSent = false;
      received = 0;
      auto connected = co_await connect();
      if (!connected) co_return std::unexpected(connected.error());
      bool reused = connection->reused;
      auto wrote = co_await write();
      if (wrote) {
        auto head = co_await readHead();
        // Once the request went out whole, only a method that may be repeated is sent again:
        // the server may have acted on it before it closed.
        bool repeatable = idempotentMethod(request.method);
        if (head || overdue || !(reused && attempt == 0 && repeatable && stale(head.error().code))) co_return head;
      } else if (overdue || !(reused && attempt == 0 && stale(wrote.error().code))) {
        co_return std::unexpected(wrote.error());
      }
      connection.reset();
    }
  }
};

namespace {

class ExchangeBody final : public HTTPBodySource {
 public:
  explicit ExchangeBody(std::shared_ptr<HTTPExchange> exchange) : exchange_(std::move(exchange)) {}

  using HTTPBodySource::read;
  Task<std::expected<std::size_t, NetworkFailure>> read(std::string& into, std::size_t most) override {
    if (exchange_->runningHere()) return readHere(exchange_, into, most);
    return Runtime::runOn(exchange_->executor, [exchange = exchange_, &into, most] { return readHere(exchange, into, most); });
  }
  Runtime::Executor executor() const override { return exchange_->executor; }

 private:
  // Where the exchange runs.
  static Task<std::expected<std::size_t, NetworkFailure>> readHere(std::shared_ptr<HTTPExchange> exchange,
                                                                   std::string& into, std::size_t most) {
    co_await asio::this_coro::throw_if_cancelled(false);
    if (!exchange->connection) {
      exchange->sampleEnded();
      co_return 0;
    }
    auto got = co_await exchange->readPiece(into, most);
    // A stream's sample ends with its body, read to its end or failed.
    if (!got)
      exchange->sampleEnded(&got.error());
    else if (*got == 0)
      exchange->sampleEnded();
    co_return got;
  }

  std::shared_ptr<HTTPExchange> exchange_;
};

// Past this much of a body of unknown length, room for the whole limit is taken at once: the
// pages that the body never fills are never touched, so the answer costs its own size once rather
// than twice as a growing text's copies would.
constexpr std::size_t growInPlaceAfter = 1024 * 1024;

Task<std::expected<HTTPAnswer, NetworkFailure>> wholeExchange(std::shared_ptr<HTTPExchange> exchange) {
  const HTTPBodyLimit& bodyLimit = exchange->bodyLimit;
  auto head = co_await exchange->begin();
  if (!head) {
    exchange->recordMetrics();
    exchange->sampleEnded(&head.error());
    co_return std::unexpected(head.error());
  }
  exchange->answered = *head;
  HTTPAnswer answer{std::move(*head), {}};
  const HTTPBodyCap cap = bodyLimit ? bodyLimit(answer.head) : HTTPBodyCap{};
  const std::size_t most = cap.most;
  const bool bounded = most < std::numeric_limits<std::size_t>::max();
  // Past the limit nothing is read: the connection is closed rather than drained or kept.
  auto cut = [&] {
    answer.data.resize(std::min(answer.data.size(), most));
    answer.cut = true;
    exchange->unlimited();
    exchange->connection.reset();
  };
  const auto length = exchange->parser->content_length();
  // A body whose length says it is longer than a limit that wants to know is not read at all.
  const bool tooLong = length && bounded && *length > most && !exchange->parser->is_done();
  if (tooLong && !cap.enough) cut();
  // One byte past the limit tells a body that goes on from one that ends there, unless the
  // limit's bytes are all that is wanted.
  const std::size_t room = bounded && !cap.enough ? most + 1 : most;
  if (length && !answer.cut) answer.data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, room)));
  while (!answer.cut) {
    if (answer.data.size() >= room) {
      // The limit's bytes are in: nothing more is waited for, and a body not over there is cut.
      if (!exchange->parser->is_done()) cut();
      break;
    }
    if (!length && bounded && answer.data.size() >= growInPlaceAfter && answer.data.capacity() < room)
      answer.data.reserve(room);
    auto got = co_await exchange->readPiece(answer.data, room - answer.data.size());
    if (!got) {
      exchange->recordMetrics();
      exchange->sampleEnded(&got.error());
      co_return std::unexpected(got.error());
    }
    if (*got == 0) break;
    if (answer.data.size() > most) cut();
  }
  exchange->unlimited();
  if (answer.data.size() <= growInPlaceAfter && answer.data.capacity() > 2 * answer.data.size() + chunkSize)
    answer.data.shrink_to_fit();
  exchange->recordMetrics();
  exchange->sampleEnded();
  co_return answer;
}

}  // namespace

std::shared_ptr<HTTPSession> HTTPSession::make(Options options) {
  return std::shared_ptr<HTTPSession>(new HTTPSession(std::move(options)));
}

HTTPSession::HTTPSession(Options options)
    : options_(std::move(options)),
      executor_(options_.executor ? *options_.executor : Runtime::sharedExecutor()),
      pool_(std::make_unique<HTTPConnectionPool>(options_.idleConnectionsPerHost)) {}

const std::shared_ptr<asio::ssl::context>& HTTPSession::tls() const {
  std::call_once(tlsMade_, [this] { tls_ = makeTLS(options_.trustFile); });
  return tls_;
}

HTTPSession::~HTTPSession() = default;

std::shared_ptr<HTTPSession> HTTPSession::defaultSession() {
  static const auto session = make(Options{std::chrono::seconds(60)});
  return session;
}

std::shared_ptr<HTTPSession> HTTPSession::uploadSession() {
  static const auto session = make(Options{std::chrono::seconds(180)});
  return session;
}

Task<std::expected<HTTPAnswer, NetworkFailure>> HTTPSession::send(const HTTPRequest& request,
                                                                  const std::shared_ptr<TaskWatch>& watch,
                                                                  const HTTPBodyLimit& limit) {
  return send(HTTPRequest(request), watch, limit);
}

Task<std::expected<HTTPAnswer, NetworkFailure>> HTTPSession::send(HTTPRequest&& request,
                                                                  const std::shared_ptr<TaskWatch>& watch,
                                                                  const HTTPBodyLimit& limit) {
  auto exchange = HTTPExchange::make(shared_from_this(), std::move(request), watch);
  // Held by the exchange alone: a limit is copied once per call, not with every hand-over.
  exchange->bodyLimit = limit;
  return Runtime::runOn(exchange->executor, [exchange]() { return wholeExchange(exchange); });
}

Task<std::expected<HTTPStreamedAnswer, NetworkFailure>> HTTPSession::open(const HTTPRequest& request) {
  auto exchange = HTTPExchange::make(shared_from_this(), request, nullptr);
  return Runtime::runOn(exchange->executor, [exchange]() -> Task<std::expected<HTTPStreamedAnswer, NetworkFailure>> {
    auto head = co_await exchange->begin();
    if (!head) {
      exchange->sampleEnded(&head.error());
      co_return std::unexpected(head.error());
    }
    exchange->answered = *head;
    // The time limit covers the head alone of a stream, which the idle time-out bounds; the body
    // of a refusal, read for its error, stays under it.
    if (head->status >= 200 && head->status <= 299) exchange->unlimited();
    co_return HTTPStreamedAnswer{std::move(*head), std::make_shared<ExchangeBody>(exchange)};
  });
}

}  // namespace Tandry
