// The realtime websocket over Boost.Beast: TCP, TLS checked as the HTTP engine checks it, the
// upgrade, one reader that reads ahead only within a small window of messages not yet taken (the
// socket takes them together), and one writer that sends texts, the first ping and the close one
// after another.

#include "Tandry/Realtime/RealtimeConnection.hpp"

#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/RunOn.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/x509_vfy.h>

#include <deque>
#include <mutex>
#include <variant>

namespace Tandry {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using Runtime::Task;

namespace {

bool isIPAddress(const std::string& host) {
  boost::system::error_code error;
  asio::ip::make_address(host, error);
  return !error;
}

template <class Stream>
class BeastConnection final : public RealtimeConnection, public std::enable_shared_from_this<BeastConnection<Stream>> {
  static constexpr bool secure = !std::is_same_v<Stream, beast::tcp_stream>;
  using Strand = Runtime::Strand;

 public:
  BeastConnection(RealtimeRequest request, const Runtime::Executor& executor, std::shared_ptr<asio::ssl::context> tls,
                  std::size_t largest)
      : request_(std::move(request)), strand_(asio::make_strand(executor)), tls_(std::move(tls)), largest_(largest),
        ws_(make()) {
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
          batch.reserve(window_.inbox.size());
          for (auto& item : window_.inbox) {
            batch.push_back(std::move(item));
            if (batch.back().kind == Incoming::Kind::gone) break;
          }
          window_.inbox.clear();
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
      self->queue(Write{Write::Kind::text, std::move(text)});
    });
  }

  void close(int code) override {
    asio::post(strand_, [self = this->shared_from_this(), code] {
      if (self->closing_) return;
      self->closing_ = true;
      if (self->closeCode_ == 0 && code != 1000) self->closeCode_ = code;
      if (code == 1000 && self->upgraded_)
        self->queue(Write{Write::Kind::close, {}});
      else
        self->drop();
    });
  }

  int closeCode() const override { return closeCode_.load(); }

 private:
  struct Write {
    enum class Kind { text, ping, close };
    Kind kind;
    std::string text;
    websocket::close_code code = websocket::close_code::normal;
  };

  std::unique_ptr<websocket::stream<Stream>> make() {
    if constexpr (secure)
      return std::make_unique<websocket::stream<Stream>>(strand_, *tls_);
    else
      return std::make_unique<websocket::stream<Stream>>(strand_);
  }

  beast::tcp_stream& tcp() { return beast::get_lowest_layer(*ws_); }

  void drop() {
    // The reader stops waiting for a taker that will not come.
    took_->finish();
    boost::system::error_code ignored;
    tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    tcp().close();
    ponged_->yield(std::string(Texts::realtimeDropped));
    // A reader, also of a connection that never opened, hears the end.
    deliver(Incoming{});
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
      SSL* ssl = ws_->next_layer().native_handle();
      if (isIPAddress(url.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), url.host.c_str());
      } else {
        SSL_set_tlsext_host_name(ssl, url.host.c_str());
        SSL_set1_host(ssl, url.host.c_str());
      }
      ws_->next_layer().set_verify_mode(asio::ssl::verify_peer);
      auto [handshakeError] =
          co_await ws_->next_layer().async_handshake(asio::ssl::stream_base::client, asio::as_tuple(asio::use_awaitable));
      if (handshakeError) {
        const long verified = SSL_get_verify_result(ssl);
        if (verified != X509_V_OK && !closing_) co_return std::unexpected(certificateProblem(verified));
        co_return std::unexpected(closing_ ? std::string(Texts::realtimeDropped) : handshakeError.message());
      }
    }
    ws_->set_option(websocket::stream_base::timeout{std::chrono::seconds(30), websocket::stream_base::none(), false});
    // The limit is kept while reading (below), piece by piece.
    ws_->read_message_max(0);
    ws_->auto_fragment(false);
    auto headers = request_.headers;
    ws_->set_option(websocket::stream_base::decorator([headers](websocket::request_type& upgrade) {
      upgrade.set(beast::http::field::user_agent, "tandry-cpp");
      for (const auto& [name, value] : headers) upgrade.set(name, value);
    }));
    const std::string host = url.host + ":" + std::to_string(port);
    auto [upgradeError] = co_await ws_->async_handshake(host, url.target(), asio::as_tuple(asio::use_awaitable));
    if (upgradeError) co_return std::unexpected(closing_ ? std::string(Texts::realtimeDropped) : upgradeError.message());
    upgraded_ = true;
    ws_->control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) ponged_->yield(std::string());
    });
    asio::co_spawn(strand_, [self = this->shared_from_this()] { return self->read(); }, asio::detached);
    queue(Write{Write::Kind::ping, {}});
    auto pong = co_await pong_->next();
    if (!pong || !pong->empty()) co_return std::unexpected(pong ? *pong : std::string(Texts::realtimeDropped));
    co_return std::expected<void, std::string>{};
  }

  // Reads piece by piece, so that a message over the limit is refused once the limit is passed,
  // with a close of its own, and never held whole.
  Task<void> read() {
    auto self = this->shared_from_this();
    beast::flat_buffer buffer;
    std::string message;
    for (;;) {
      auto [error, size] =
          co_await ws_->async_read_some(buffer, 64 * 1024, asio::as_tuple(asio::use_awaitable));
      if (error) {
        ended(error);
        co_return;
      }
      if (message.size() + buffer.size() > largest_) {
        closeCode_ = 1009;
        SystemLog::write(SystemLog::Level::error, "realtime", Texts::realtimeTooLarge);
        closing_ = true;
        queue(Write{Write::Kind::close, {}, websocket::close_code::too_big});
        co_return;
      }
      const auto piece = buffer.data();
      message.append(static_cast<const char*>(piece.data()), piece.size());
      buffer.consume(buffer.size());
      if (!ws_->is_message_done()) continue;
      Incoming item{ws_->got_text() ? Incoming::Kind::text : Incoming::Kind::binary, std::move(message)};
      message.clear();
      // Reading goes on while the socket keeps up; once the window is full it waits until the socket
      // took what was read, so a flooding server is held back by TCP.
      const bool full = deliver(std::move(item));
      if (full) {
        auto taken = co_await taken_->next();
        if (!taken) co_return;
      }
    }
  }

  void ended(boost::system::error_code error) {
    if (error == websocket::error::message_too_big) {
      closeCode_ = 1009;
      SystemLog::write(SystemLog::Level::error, "realtime", Texts::realtimeTooLarge);
    } else if (error == websocket::error::bad_frame_payload) {
      closeCode_ = 1007;
      SystemLog::write(SystemLog::Level::error, "realtime", Texts::realtimeNotText);
    } else if (closeCode_ == 0 && ws_->reason().code != websocket::close_code::none) {
      closeCode_ = ws_->reason().code;
    }
    if (!closing_)
      SystemLog::write(SystemLog::Level::info, "realtime", std::string(Texts::realtimeReadFailed) + error.message());
    ponged_->yield(error.message());
    deliver(Incoming{});
    if (!closing_) {
      closing_ = true;
      boost::system::error_code ignored;
      tcp().socket().close(ignored);
    }
  }

  // Hands a message (or the end) to the socket, waking it when it waits; true when the window is
  // full now and the reader must wait until the socket took what was read.
  bool deliver(Incoming item) {
    bool full = false;
    bool ring = false;
    {
      std::lock_guard lock(window_.mutex);
      const bool message = item.kind != Incoming::Kind::gone;
      window_.bytes += item.data.size();
      window_.inbox.push_back(std::move(item));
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
      boost::system::error_code error;
      switch (write.kind) {
        case Write::Kind::text: {
          if (closing_ && !upgraded_) break;
          ws_->text(true);
          auto [failed, size] =
              co_await ws_->async_write(asio::buffer(write.text), asio::as_tuple(asio::use_awaitable));
          error = failed;
          break;
        }
        case Write::Kind::ping: {
          auto [failed] = co_await ws_->async_ping({}, asio::as_tuple(asio::use_awaitable));
          error = failed;
          if (failed) ponged_->yield(failed.message());
          break;
        }
        case Write::Kind::close: {
          tcp().expires_after(std::chrono::seconds(2));
          auto [failed] = co_await ws_->async_close(write.code, asio::as_tuple(asio::use_awaitable));
          (void)failed;
          drop();
          break;
        }
      }
      (void)error;
    }
    writing_ = false;
  }

  // Messages read and not yet taken by the socket: at most this many, or this many bytes.
  static constexpr std::size_t windowCount = 256;
  static constexpr std::size_t windowBytes = 4 << 20;
  // The messages read and not yet taken, and who waits for whom.
  struct Window {
    std::mutex mutex;
    std::deque<Incoming> inbox;
    std::size_t bytes = 0;
    bool readerWaiting = false;
    bool takerWaiting = false;
  };

  RealtimeRequest request_;
  Strand strand_;
  Window window_;
  std::shared_ptr<asio::ssl::context> tls_;
  std::size_t largest_;
  std::unique_ptr<websocket::stream<Stream>> ws_;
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
  bool upgraded_ = false;
  bool ended_ = false;
  std::atomic<int> closeCode_{0};
};

}  // namespace

RealtimeConnector beastConnector(std::shared_ptr<HTTPSession> session, std::size_t largestMessage) {
  return [session = std::move(session), largestMessage](const RealtimeRequest& request) -> std::shared_ptr<RealtimeConnection> {
    if (request.url.scheme == "ws")
      return std::make_shared<BeastConnection<beast::tcp_stream>>(request, session->executor(), nullptr, largestMessage);
    return std::make_shared<BeastConnection<beast::ssl_stream<beast::tcp_stream>>>(request, session->executor(),
                                                                                    session->tls(), largestMessage);
  };
}

}  // namespace Tandry
