// The realtime websocket: TCP and TLS over Asio (TLS checked as the HTTP engine checks it), the
// upgrade as an HTTP exchange of Beast's, then frames of its own. One reader takes what the
// connection holds in large reads, reads every frame they contain and hands the messages over
// together, reading ahead only within a small window of messages not yet taken; one writer sends
// texts, pings, pongs and the close one after another.

#include "Tandry/Realtime/RealtimeConnection.hpp"

#include "../HTTP/TLSReader.hpp"
#include "WebSocketFrames.hpp"
#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/RunOn.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/ASCIICase.hpp"
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/Texts.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/rand.h>
#include <openssl/x509_vfy.h>

#include <deque>
#include <cstring>
#include <mutex>
#include <random>

namespace Tandry {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using Runtime::Task;

namespace {

std::string randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<char>(device());
  }
  return bytes;
}

// Whether a header's comma-separated list holds the token, in any case.
bool listHolds(beast::string_view list, std::string_view token) {
  for (auto item : http::token_list(list))
    if (equalsIgnoringCase(std::string_view(item.data(), item.size()), token)) return true;
  return false;
}

template <class Stream>
class SocketConnection final : public RealtimeConnection, public std::enable_shared_from_this<SocketConnection<Stream>> {
  static constexpr bool secure = !std::is_same_v<Stream, beast::tcp_stream>;
  using Strand = Runtime::Strand;
  using Frame = WebSocketReader::Frame;

 public:
  SocketConnection(RealtimeRequest request, const Runtime::Executor& executor, std::shared_ptr<asio::ssl::context> tls,
                   std::size_t largest)
      : request_(std::move(request)), strand_(asio::make_strand(executor)), tls_(std::move(tls)), frames_(largest),
        stream_(make()), closeTimer_(strand_) {
    auto [bell, ring] = Runtime::AsyncStream<bool>::make(Runtime::StreamBuffering::keepingNewest(1));
    bell_.emplace(std::move(bell));
    ring_.emplace(ring);
    auto [taken, took] = Runtime::AsyncStream<bool>::make();
    taken_.emplace(std::move(taken));
    took_.emplace(took);
    auto [pong, ponged] = Runtime::AsyncStream<std::string>::make();
    pong_.emplace(std::move(pong));
    ponged_.emplace(ponged);
  }

  // The open runs on the connection's strand; a cancelled caller's cancellation ends its waits
  // there, and closing the connection ends it too.
  Task<std::expected<void, std::string>> open() override {
    return Runtime::runOn(strand_, [self = this->shared_from_this()] { return self->openHere(); });
  }

  Task<Incoming> next() override {
    if (pending_.empty()) {
      auto batch = co_await nextBatch();
      pending_.assign(std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    }
    Incoming item = std::move(pending_.front());
    pending_.pop_front();
    co_return item;
  }

  Task<std::vector<Incoming>> nextBatch() override {
    std::vector<Incoming> batch;
    for (;;) {
      if (ended_) {
        batch.emplace_back();
        co_return batch;
      }
      bool wakeReader = false;
      {
        std::lock_guard lock(window_.mutex);
        if (window_.inbox.empty()) {
          window_.takerWaiting = true;
        } else {
          batch.swap(window_.inbox);
          window_.bytes = 0;
          wakeReader = std::exchange(window_.readerWaiting, false);
        }
      }
      if (!batch.empty()) {
        if (wakeReader) took_->yield(true);
        if (batch.back().kind == Incoming::Kind::gone) ended_ = true;
        co_return batch;
      }
      if (!co_await bell_->next()) ended_ = true;
    }
  }

  void send(std::string text) override {
    asio::post(strand_, [self = this->shared_from_this(), text = std::move(text)]() mutable {
      self->queue(Write{WebSocketFrame::text, std::move(text)});
    });
  }

  void close(int code) override {
    asio::post(strand_, [self = this->shared_from_this(), code] {
      if (self->closing_) return;
      self->closing_ = true;
      if (self->closeCode_ == 0 && code != 1000) self->closeCode_ = code;
      if (code == 1000 && self->upgraded_)
        self->queue(Write{WebSocketFrame::close, WebSocketFrame::closePayload(1000), false});
      else
        self->drop();
    });
  }

  int closeCode() const override { return closeCode_.load(); }

 private:
  struct Write {
    std::uint8_t opcode;
    std::string payload;
    // For a close: whether the connection is dropped as soon as it is sent, rather than once the
    // peer's close comes back (or a short wait ends).
    bool final = false;
  };

  std::unique_ptr<Stream> make() {
    if constexpr (secure)
      return std::make_unique<Stream>(strand_, *tls_);
    else
      return std::make_unique<Stream>(strand_);
  }

  beast::tcp_stream& tcp() { return beast::get_lowest_layer(*stream_); }

  void drop() {
    if (dropped_) return;
    dropped_ = true;
    closeTimer_.cancel();
    // The reader stops waiting for a taker that will not come.
    took_->finish();
    boost::system::error_code ignored;
    tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    tcp().close();
    ponged_->yield(std::string(Texts::realtimeDropped));
    // A reader, also of a connection that never opened, hears the end.
    end();
  }

  Task<std::expected<void, std::string>> openHere() {
    if (closing_) co_return std::unexpected(std::string(Texts::realtimeDropped));
    const URL& url = request_.url;
    int port = url.port ? *url.port : (secure ? 443 : 80);
    asio::ip::tcp::resolver resolver(strand_);
    auto [resolveError, endpoints] =
        co_await resolver.async_resolve(url.host, std::to_string(port), asio::as_tuple(asio::use_awaitable));
    if (resolveError) co_return std::unexpected(resolveError.message());
    if (closing_) co_return std::unexpected(std::string(Texts::realtimeDropped));
    auto [connectError, endpoint] = co_await tcp().async_connect(endpoints, asio::as_tuple(asio::use_awaitable));
    if (connectError) co_return std::unexpected(closing_ ? std::string(Texts::realtimeDropped) : connectError.message());
    tcp().socket().set_option(asio::ip::tcp::no_delay(true));
    if constexpr (secure) {
      SSL* ssl = stream_->native_handle();
      expectPeer(ssl, url.host);
      stream_->set_verify_mode(asio::ssl::verify_peer);
      auto [handshakeError] =
          co_await stream_->async_handshake(asio::ssl::stream_base::client, asio::as_tuple(asio::use_awaitable));
      if (handshakeError) {
        const long verified = SSL_get_verify_result(ssl);
        if (verified != X509_V_OK && !closing_) co_return std::unexpected(certificateProblem(verified));
        co_return std::unexpected(closing_ ? std::string(Texts::realtimeDropped) : handshakeError.message());
      }
    }
    auto upgraded = co_await upgrade(url.host + ":" + std::to_string(port));
    if (!upgraded) co_return std::unexpected(closing_ ? std::string(Texts::realtimeDropped) : upgraded.error());
    if constexpr (secure) {
      boost::system::error_code error;
      tlsReader_.take(*stream_, error);
      if (error) co_return std::unexpected(error.message());
    } else {
      boost::system::error_code error;
      tcp().socket().non_blocking(true, error);
      if (error) co_return std::unexpected(error.message());
    }
    upgraded_ = true;
    asio::co_spawn(strand_, [self = this->shared_from_this()] { return self->read(); }, asio::detached);
    queue(Write{WebSocketFrame::ping, {}});
    auto pong = co_await pong_->next();
    if (!pong || !pong->empty()) co_return std::unexpected(pong ? *pong : std::string(Texts::realtimeDropped));
    co_return std::expected<void, std::string>{};
  }

  // The upgrade: a GET with a fresh key, answered by 101 with the key's accept value and neither
  // an extension nor a subprotocol (none was asked for). Bytes read past the answer stay in
  // `buffer_` as the first frames'.
  Task<std::expected<void, std::string>> upgrade(const std::string& host) {
    const std::string key = base64Encoded(randomBytes(16));
    http::request<http::empty_body> asked{http::verb::get, request_.url.target(), 11};
    asked.set(http::field::host, host);
    asked.set(http::field::upgrade, "websocket");
    asked.set(http::field::connection, "Upgrade");
    asked.set(http::field::sec_websocket_key, key);
    asked.set(http::field::sec_websocket_version, "13");
    asked.set(http::field::user_agent, "tandry-cpp");
    for (const auto& [name, value] : request_.headers) asked.set(name, value);
    tcp().expires_after(std::chrono::seconds(30));
    auto [writeError, written] = co_await http::async_write(*stream_, asked, asio::as_tuple(asio::use_awaitable));
    if (writeError) co_return std::unexpected(writeError.message());
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024);
    auto [readError, read] = co_await http::async_read(*stream_, buffer_, parser, asio::as_tuple(asio::use_awaitable));
    tcp().expires_never();
    if (readError) co_return std::unexpected(readError.message());
    const auto& answer = parser.get();
    const bool upgraded = answer.result() == http::status::switching_protocols &&
                          equalsIgnoringCase(std::string_view(answer[http::field::upgrade]), "websocket") &&
                          listHolds(answer[http::field::connection], "upgrade") &&
                          std::string_view(answer[http::field::sec_websocket_accept]) == WebSocketFrame::acceptFor(key) &&
                          answer.find(http::field::sec_websocket_extensions) == answer.end() &&
                          answer.find(http::field::sec_websocket_protocol) == answer.end();
    if (!upgraded) co_return std::unexpected(std::string(Texts::realtimeNotUpgraded) + std::to_string(answer.result_int()));
    co_return std::expected<void, std::string>{};
  }

  // Reads what the connection holds, every frame in it at once, until the connection ends. Once
  // the window is full it waits until the socket took what was read, so a flooding server is held
  // back by TCP; a message over the limit is refused from its header, never held.
  Task<void> read() {
    auto self = this->shared_from_this();
    std::vector<Frame> frames;
    for (;;) {
      if (buffer_.size() > 0) {
        const auto data = buffer_.data();
        buffer_.consume(frames_.read(std::string_view(static_cast<const char*>(data.data()), data.size()), frames));
      }
      if (!frames.empty()) {
        const bool full = take(frames);
        frames.clear();
        if (dropped_ || stopped_) co_return;
        if (full) {
          auto taken = co_await taken_->next();
          if (!taken) co_return;
        }
      }
      auto error = co_await fill();
      if (error) {
        ended(error);
        co_return;
      }
    }
  }

  // Reads what can be had into the buffer, up to a large chunk, waiting only when nothing can.
  Task<boost::system::error_code> fill() {
    constexpr std::size_t chunk = 256 * 1024;
    for (;;) {
      std::size_t total = 0;
      boost::system::error_code error;
      while (total < chunk) {
        const std::size_t got = readNow(buffer_.prepare(chunk - total), error);
        buffer_.commit(got);
        total += got;
        if (error || got == 0) break;
      }
      if (total > 0) co_return boost::system::error_code{};
      if (error != asio::error::would_block) co_return error ? error : asio::error::eof;
      auto [waited] = co_await tcp().socket().async_wait(asio::ip::tcp::socket::wait_read,
                                                         asio::as_tuple(asio::use_awaitable));
      if (waited) co_return waited;
    }
  }

  std::size_t readNow(asio::mutable_buffer into, boost::system::error_code& error) {
    if constexpr (secure)
      return tlsReader_.read_some(into, error);
    else
      return tcp().socket().read_some(into, error);
  }

  // Acts on the frames read: messages go to the socket together, pings are answered, a pong ends
  // the open's wait, a close is answered and a fault closes with its code. True when the window
  // is full now.
  bool take(std::vector<Frame>& frames) {
    std::vector<Incoming> messages;
    messages.reserve(frames.size());
    for (auto& frame : frames) {
      switch (frame.kind) {
        case Frame::Kind::text:
        case Frame::Kind::binary:
          if (closing_) break;
          messages.push_back(Incoming{frame.kind == Frame::Kind::text ? Incoming::Kind::text : Incoming::Kind::binary,
                                      std::move(frame.data)});
          break;
        case Frame::Kind::ping:
          if (!closing_) queue(Write{WebSocketFrame::pong, std::move(frame.data)});
          break;
        case Frame::Kind::pong:
          ponged_->yield(std::string());
          break;
        case Frame::Kind::close:
          stopped_ = true;
          if (closing_) {
            // The answer to our close.
            drop();
            break;
          }
          closing_ = true;
          if (closeCode_ == 0 && frame.code != 1005) closeCode_ = frame.code;
          SystemLog::write(SystemLog::Level::info, "realtime",
                           std::string(Texts::realtimeReadFailed) + "closed by the server (" + std::to_string(frame.code) + ")");
          ponged_->yield(std::string(Texts::realtimeDropped));
          queue(Write{WebSocketFrame::close, WebSocketFrame::closePayload(frame.code == 1005 ? 1000 : frame.code), true});
          break;
        case Frame::Kind::fault:
          stopped_ = true;
          closeCode_ = frame.code;
          if (frame.code == 1009)
            SystemLog::write(SystemLog::Level::error, "realtime", Texts::realtimeTooLarge);
          else if (frame.code == 1007)
            SystemLog::write(SystemLog::Level::error, "realtime", Texts::realtimeNotText);
          else
            SystemLog::write(SystemLog::Level::error, "realtime", std::string(Texts::realtimeBadFrame) + frame.data);
          closing_ = true;
          ponged_->yield(frame.data);
          queue(Write{WebSocketFrame::close, WebSocketFrame::closePayload(frame.code), true});
          break;
      }
      if (stopped_) break;
    }
    return deliver(std::move(messages));
  }

  void ended(boost::system::error_code error) {
    if (!closing_)
      SystemLog::write(SystemLog::Level::info, "realtime", std::string(Texts::realtimeReadFailed) + error.message());
    ponged_->yield(error.message());
    end();
    if (!closing_) {
      closing_ = true;
      boost::system::error_code ignored;
      tcp().socket().close(ignored);
    }
  }

  // Hands the end to the socket, once.
  void end() {
    if (endSent_) return;
    deliver(std::vector<Incoming>(1));
    endSent_ = true;
  }

  // Hands messages (or the end) to the socket, waking it when it waits; true when the window is
  // full now and the reader must wait until the socket took what was read.
  bool deliver(std::vector<Incoming> items) {
    if (items.empty() || endSent_) return false;
    bool full = false;
    bool ring = false;
    {
      std::lock_guard lock(window_.mutex);
      const bool message = items.back().kind != Incoming::Kind::gone;
      for (auto& item : items) window_.bytes += item.data.size();
      if (window_.inbox.empty())
        window_.inbox = std::move(items);
      else
        window_.inbox.insert(window_.inbox.end(), std::make_move_iterator(items.begin()),
                             std::make_move_iterator(items.end()));
      full = message && (window_.inbox.size() >= windowCount || window_.bytes >= windowBytes);
      if (full) window_.readerWaiting = true;
      ring = std::exchange(window_.takerWaiting, false);
    }
    if (ring) ring_->yield(true);
    return full;
  }

  void queue(Write write) {
    writes_.push_back(std::move(write));
    if (writing_) return;
    writing_ = true;
    asio::co_spawn(strand_, [self = this->shared_from_this()] { return self->pump(); }, asio::detached);
  }

  Task<void> pump() {
    auto self = this->shared_from_this();
    while (!writes_.empty()) {
      auto write = std::move(writes_.front());
      writes_.pop_front();
      // Nothing follows a close, and nothing goes out before the upgrade or after the drop.
      if (closeSent_ || dropped_ || !upgraded_) continue;
      std::uint32_t mask = 0;
      const std::string key = randomBytes(4);
      std::memcpy(&mask, key.data(), 4);
      const std::string frame = WebSocketFrame::masked(write.opcode, write.payload, mask);
      if (write.opcode == WebSocketFrame::close) {
        closeSent_ = true;
        tcp().expires_after(std::chrono::seconds(2));
      }
      auto [failed, size] = co_await asio::async_write(*stream_, asio::buffer(frame), asio::as_tuple(asio::use_awaitable));
      if (failed && write.opcode == WebSocketFrame::ping) ponged_->yield(failed.message());
      if (write.opcode != WebSocketFrame::close) continue;
      if (write.final || failed) {
        drop();
        continue;
      }
      // The peer's close is awaited a short while.
      closeTimer_.expires_after(std::chrono::seconds(2));
      closeTimer_.async_wait([weak = this->weak_from_this()](boost::system::error_code error) {
        if (error) return;
        if (auto self = weak.lock()) self->drop();
      });
    }
    writing_ = false;
  }

  // Messages read and not yet taken by the socket: at most this many, or this many bytes.
  static constexpr std::size_t windowCount = 256;
  static constexpr std::size_t windowBytes = 4 << 20;
  // The messages read and not yet taken, and who waits for whom.
  struct Window {
    std::mutex mutex;
    std::vector<Incoming> inbox;
    std::size_t bytes = 0;
    bool readerWaiting = false;
    bool takerWaiting = false;
  };

  RealtimeRequest request_;
  Strand strand_;
  Window window_;
  std::shared_ptr<asio::ssl::context> tls_;
  WebSocketReader frames_;
  std::unique_ptr<Stream> stream_;
  // Reads of the TLS stream once it is upgraded, straight from its socket.
  TLSReader tlsReader_;
  // Bytes read and not yet read as frames: the upgrade's excess, then an incomplete frame header.
  beast::flat_buffer buffer_;
  asio::steady_timer closeTimer_;
  // Rung when a message comes for a socket that waits for one.
  std::optional<Runtime::AsyncStream<bool>> bell_;
  std::optional<Runtime::AsyncStream<bool>::Continuation> ring_;
  // What `next` took of a batch and has not handed on yet.
  std::deque<Incoming> pending_;
  std::optional<Runtime::AsyncStream<bool>> taken_;
  std::optional<Runtime::AsyncStream<bool>::Continuation> took_;
  std::optional<Runtime::AsyncStream<std::string>> pong_;
  std::optional<Runtime::AsyncStream<std::string>::Continuation> ponged_;
  std::deque<Write> writes_;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool upgraded_ = false;
  bool dropped_ = false;
  // The reader saw a close or a fault and reads no more.
  bool stopped_ = false;
  // The socket was told of the end.
  bool endSent_ = false;
  bool ended_ = false;
  std::atomic<int> closeCode_{0};
};

}  // namespace

RealtimeConnector beastConnector(std::shared_ptr<HTTPSession> session, std::size_t largestMessage) {
  return [session = std::move(session), largestMessage](const RealtimeRequest& request) -> std::shared_ptr<RealtimeConnection> {
    if (request.url.scheme == "ws")
      return std::make_shared<SocketConnection<beast::tcp_stream>>(request, session->executor(), nullptr, largestMessage);
    return std::make_shared<SocketConnection<TLSStream>>(request, session->executor(),
                                                                                    session->tls(), largestMessage);
  };
}

}  // namespace Tandry
