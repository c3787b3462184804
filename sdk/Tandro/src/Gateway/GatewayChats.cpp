#include "Tandro/Gateway/GatewayChats.hpp"

#include "Tandry/Runtime/Cancelled.hpp"

#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>

#include <optional>
#include <utility>

namespace Tandro {

// The one subscription of a held topic, awaited by every hold of it: `done` once the transport
// gave its token. Waiters sleep on a timer that never fires by itself; finishing wakes them all.
// Touched only on the registry's strand.
struct GatewayChats::Listening {
  explicit Listening(const boost::asio::strand<Tandry::Runtime::Executor>& strand)
      : signal(strand, boost::asio::steady_timer::time_point::max()) {}

  void finish(std::optional<GatewayTransport::Token> made) {
    token = std::move(made);
    done = true;
    signal.cancel();
  }
  // Gives true once the subscription is made, false when the waiting caller was cancelled first.
  Task<bool> wait() {
    while (!done) {
      boost::system::error_code ignored;
      co_await signal.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
      if (!done && co_await Tandry::Runtime::isCancelled()) co_return false;
    }
    co_return true;
  }

  std::optional<GatewayTransport::Token> token;
  bool done = false;
  boost::asio::steady_timer signal;
};

namespace {

// Removes the chat's subscription once it is made; on the registry's strand, waited for by nobody.
void unsubscribeLater(const boost::asio::strand<Tandry::Runtime::Executor>& strand,
                      std::shared_ptr<GatewayTransport> transport, auto listening) {
  boost::asio::co_spawn(
      strand,
      [transport = std::move(transport), listening = std::move(listening)]() -> Tandry::Runtime::Task<void> {
        co_await listening->wait();
        if (listening->token) co_await transport->gatewayUnsubscribe(*listening->token);
      },
      boost::asio::detached);
}

}  // namespace

std::shared_ptr<GatewayChats> GatewayChats::make(Tandry::Runtime::Executor executor, TDChat::Timing timing) {
  return std::shared_ptr<GatewayChats>(new GatewayChats(std::move(executor), std::move(timing)));
}

GatewayChats::GatewayChats(Tandry::Runtime::Executor executor, TDChat::Timing timing)
    : actor_(executor), timing_(std::move(timing)) {}

auto GatewayChats::hold(std::string topic, std::shared_ptr<GatewayTransport> transport, TDChat::Me me, bool replays)
    -> Task<std::shared_ptr<TDChat>> {
  return actor_.run([self = shared_from_this(), topic = std::move(topic), transport = std::move(transport),
                     me = std::move(me), replays]() mutable -> Task<std::shared_ptr<TDChat>> {
    std::shared_ptr<TDChat> chat;
    std::shared_ptr<Listening> listening;
    if (auto found = self->held_.find(topic); found != self->held_.end()) {
      ++found->second.count;
      chat = found->second.chat;
      listening = found->second.listening;
    } else {
      if (!me) me = [] { return std::optional<std::string>(); };
      chat = TDChat::make(std::move(me), replays, self->timing_);
      listening = std::make_shared<Listening>(self->actor_.executor());
      // Stored before the first wait: a hold arriving meanwhile counts itself and waits for the
      // same subscription.
      self->held_[topic] = Held{1, chat, transport, listening};
      std::weak_ptr<TDChat> weak = chat;
      GatewayTransport::EventHandler heard = [weak](const std::string& payload) {
        if (auto live = weak.lock()) live->hear(payload);
      };
      boost::asio::co_spawn(
          self->actor_.executor(),
          [transport, topic, heard = std::move(heard), listening]() mutable -> Task<void> {
            std::optional<GatewayTransport::Token> token;
            try {
              token = co_await transport->gatewaySubscribe(topic, "chat", std::move(heard));
            } catch (...) {
              // A transport that threw made no subscription; the holds still get their chat.
            }
            listening->finish(token);
          },
          boost::asio::detached);
    }
    if (co_await listening->wait()) co_return chat;
    // The caller went away while waiting: its hold is undone, as a release would.
    if (auto found = self->held_.find(topic); found != self->held_.end() && found->second.listening == listening) {
      if (--found->second.count <= 0) {
        Held entry = std::move(found->second);
        self->held_.erase(found);
        entry.chat->end();
        unsubscribeLater(self->actor_.executor(), entry.transport, entry.listening);
      }
    }
    throw Tandry::Runtime::Cancelled();
  });
}

Tandry::Runtime::Task<void> GatewayChats::release(std::string topic) {
  return actor_.run([self = shared_from_this(), topic = std::move(topic)]() -> Task<void> {
    auto found = self->held_.find(topic);
    if (found == self->held_.end()) co_return;
    if (--found->second.count > 0) co_return;
    Held entry = std::move(found->second);
    self->held_.erase(found);
    entry.chat->end();
    if (!co_await entry.listening->wait()) {
      unsubscribeLater(self->actor_.executor(), entry.transport, entry.listening);
      co_return;
    }
    if (entry.listening->token) co_await entry.transport->gatewayUnsubscribe(*entry.listening->token);
  });
}

Tandry::Runtime::Task<std::int64_t> GatewayChats::count(std::string topic) {
  return actor_.run([self = shared_from_this(), topic = std::move(topic)]() -> Task<std::int64_t> {
    auto found = self->held_.find(topic);
    co_return found == self->held_.end() ? 0 : found->second.count;
  });
}

}  // namespace Tandro
