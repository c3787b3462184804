#include "Tandry/Runtime/Clock.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>

namespace Tandry::Runtime {

namespace {

class SystemClock final : public Clock {
 public:
  Monotonic now() const override { return std::chrono::steady_clock::now(); }
  Date wallNow() const override {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(since).count()};
  }
  Task<void> sleep(Duration duration) const override { return waitReal(duration); }
};

Task<void> timerWait(Clock::Duration duration) {
  co_await checkCancellation();
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, duration);
  auto [error] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
  if (error == boost::asio::error::operation_aborted) throw Cancelled();
  co_await checkCancellation();
}

}  // namespace

Task<void> waitReal(Clock::Duration duration) { return asCancelled(timerWait(duration)); }

std::shared_ptr<const Clock> systemClock() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

}  // namespace Tandry::Runtime
