#pragma once

#include "Tandry/Text/Date.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/Task.hpp"

#include "support/RunTask.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <list>
#include <memory>

namespace Tandry::Testing {

// Time that passes only when nothing else can run: every sleep waits for a deadline, and when all
// ready work on the context is done, the clock jumps to the earliest deadline and wakes it. So
// waits of hours run at once and in a fixed order. One thread.
class VirtualTime {
 public:
  explicit VirtualTime(double start = 1700000000) : now_(start) {}

  Date now() const { return Date{now_}; }
  double seconds() const { return now_; }

  // Waits `seconds` of virtual time (none for zero or less, for ever for infinity); throws
  // Runtime::Cancelled when the task is cancelled first.
  Runtime::Task<void> sleep(double seconds) {
    auto executor = co_await boost::asio::this_coro::executor;
    boost::asio::steady_timer timer(executor, boost::asio::steady_timer::time_point::max());
    auto entry = std::make_shared<Entry>(Entry{now_ + (seconds > 0 ? seconds : 0), sequence_++, &timer, false});
    pending_.push_back(entry);
    co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (!entry->woken) {
      pending_.remove(entry);
      throw Runtime::Cancelled();
    }
  }

  std::function<Runtime::Task<void>(double)> sleeper() {
    return [this](double seconds) { return sleep(seconds); };
  }
  std::function<Date()> clock() {
    return [this] { return now(); };
  }

  // Runs `work` on the context until it ends, letting time pass as needed, and rethrows its
  // failure. Tasks it started may still be waiting afterwards; `longest` bounds the time passed.
  template <class F>
  void run(boost::asio::io_context& context, F work, double longest = 1e7) {
    const double until = now_ + longest;
    bool done = false;
    std::exception_ptr failure;
    startTask(context, std::move(work), [&](std::exception_ptr e) {
      failure = e;
      done = true;
    });
    settle(
        context, [&] { return done; }, until);
    if (failure) std::rethrow_exception(failure);
  }

  // Lets `seconds` of time pass, running whatever wakes meanwhile.
  void pass(boost::asio::io_context& context, double seconds) {
    const double end = now_ + seconds;
    settle(
        context, [] { return false; }, end);
    now_ = std::max(now_, end);
  }

 private:
  struct Entry {
    double deadline;
    unsigned long sequence;
    boost::asio::steady_timer* timer;
    bool woken;
  };

  template <class Done>
  void settle(boost::asio::io_context& context, Done done, double until) {
    for (;;) {
      context.restart();
      context.poll();
      if (done()) return;
      auto earliest = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
        return a->deadline < b->deadline || (a->deadline == b->deadline && a->sequence < b->sequence);
      });
      if (earliest == pending_.end() || !std::isfinite((*earliest)->deadline) || (*earliest)->deadline > until) return;
      auto entry = *earliest;
      pending_.erase(earliest);
      now_ = std::max(now_, entry->deadline);
      entry->woken = true;
      entry->timer->cancel();
    }
  }

  double now_;
  unsigned long sequence_ = 0;
  std::list<std::shared_ptr<Entry>> pending_;
};

}  // namespace Tandry::Testing
