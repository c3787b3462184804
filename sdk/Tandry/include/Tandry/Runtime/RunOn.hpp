#pragma once

#include "Tandry/Runtime/ContextWaits.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Tandry::Runtime {

using Strand = boost::asio::strand<Executor>;

namespace detail {

// One await of work that runs on another strand (or executor that runs one thing at a time): what
// the awaiting side and the work share. It is held by the work until the work has ended, so nothing
// either side touches is freed under the other: the work's cancellation signal lives here (not in
// the awaiting side's slot), and the awaiting side's handler is taken out once, under the lock,
// either to be resumed where it runs or to be dropped when its I/O context shuts down first
// (`abandon`, called by the context's `ContextWaits`).
class Crossing : public ContextWait, public std::enable_shared_from_this<Crossing> {
 public:
  // Raises a cancellation on the signal, where the work runs.
  virtual void forward(boost::asio::cancellation_type type) = 0;

  boost::asio::cancellation_signal signal;
  std::mutex mutex;
};

template <class Result>
using Outcome = std::conditional_t<std::is_void_v<Result>, std::monostate, std::optional<Result>>;

// Raises a cancellation on a signal. Out of line, so that headers which define `emit` as a macro
// (Qt's) can include this one.
void raise(boost::asio::cancellation_signal& signal, boost::asio::cancellation_type type);

template <class Result, class Handler, class WorkExecutor>
class CrossingFor final : public Crossing {
 public:
  CrossingFor(WorkExecutor work, Handler handler, Executor waiter)
      : work_(std::move(work)), handler_(std::move(handler)), waiter_(std::move(waiter)),
        service_(&boost::asio::use_service<ContextWaits>(
            boost::asio::query(*waiter_, boost::asio::execution::context))) {}

  void enlist() { service_->add(shared_from_this()); }

  // On the work's strand once the work has ended: the awaiting side resumes where it runs.
  void complete(std::exception_ptr failure) {
    std::lock_guard lock(mutex);
    if (!handler_) return;
    auto handler = std::move(*handler_);
    handler_.reset();
    auto waiter = std::move(*waiter_);
    waiter_.reset();
    service_->remove(*this);
    // Posted with the lock held: a shutdown of the awaiting context waits for this post, and then
    // destroys it with the context's other handlers if it never ran.
    boost::asio::post(waiter, [handler = std::move(handler), failure, outcome = std::move(outcome)]() mutable {
      // The forwarding of cancellation ends before the awaiting side goes on.
      auto slot = boost::asio::get_associated_cancellation_slot(handler);
      if (slot.is_connected()) slot.clear();
      if constexpr (std::is_void_v<Result>)
        std::move(handler)(failure);
      else
        std::move(handler)(failure, std::move(outcome));
    });
  }

  void forward(boost::asio::cancellation_type type) override {
    boost::asio::post(work_, [held = shared_from_this(), type] { raise(held->signal, type); });
  }

  void abandon() override {
    std::optional<Handler> dropped;
    std::optional<Executor> released;
    {
      std::lock_guard lock(mutex);
      if (handler_) dropped.emplace(std::move(*handler_));
      handler_.reset();
      released = std::move(waiter_);
      waiter_.reset();
    }
  }

  Outcome<Result> outcome;

 private:
  WorkExecutor work_;
  std::optional<Handler> handler_;
  // The awaiting side's executor, counting the wait as work of its context.
  std::optional<Executor> waiter_;
  ContextWaits* service_;
};

// Forwards the awaiting side's cancellation to the work, where the work runs.
struct ForwardCancellation {
  std::weak_ptr<Crossing> crossing;
  void operator()(boost::asio::cancellation_type type) const {
    if (auto held = crossing.lock()) held->forward(type);
  }
};

template <class Result, class F, class WorkExecutor>
struct StartCrossing {
  WorkExecutor strand;
  F work;

  template <class Handler>
  void operator()(Handler&& handler) {
    using H = std::decay_t<Handler>;
    Executor waiter = boost::asio::prefer(Executor(boost::asio::get_associated_executor(handler, strand)),
                                          boost::asio::execution::outstanding_work.tracked);
    auto slot = boost::asio::get_associated_cancellation_slot(handler);
    auto crossing =
        std::make_shared<CrossingFor<Result, H, WorkExecutor>>(strand, std::forward<Handler>(handler), std::move(waiter));
    crossing->enlist();
    if (slot.is_connected()) slot.template emplace<ForwardCancellation>(ForwardCancellation{crossing});
    boost::asio::co_spawn(
        strand,
        [crossing, work = std::move(work)]() mutable -> Task<void> {
          if constexpr (std::is_void_v<Result>)
            co_await work();
          else
            crossing->outcome.emplace(co_await work());
        },
        boost::asio::bind_cancellation_slot(crossing->signal.slot(),
                                            [crossing](std::exception_ptr failure) { crossing->complete(failure); }));
  }
};

template <class Result, class F, class WorkExecutor>
Task<Result> runOnStrand(WorkExecutor strand, F work) {
  // Made before the await: g++ 12 destroys a temporary made inside a co_await expression twice.
  StartCrossing<Result, F, WorkExecutor> start{std::move(strand), std::move(work)};
  if constexpr (std::is_void_v<Result>) {
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::exception_ptr)>(
        std::move(start), boost::asio::use_awaitable);
  } else {
    auto outcome = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                        void(std::exception_ptr, std::optional<Result>)>(
        std::move(start), boost::asio::use_awaitable);
    co_return std::move(*outcome);
  }
}

}  // namespace detail

// Runs `work` (a callable giving a Task) on `strand` and gives its result where the caller runs:
// the one way SDK code awaits work on another executor. `strand` is a strand, or an executor known
// to run one thing at a time (that of an I/O context one thread runs). The caller's cancellation reaches the
// work (on the work's strand) and the caller waits for the work to end; the work's failure is the
// caller's, with Asio's cancellation as Cancelled. When the caller's I/O context shuts down
// before the work ends, the caller's wait is dropped with that context and the work's result goes
// nowhere.
template <class WorkExecutor, class F>
auto runOn(const WorkExecutor& strand, F work) -> std::invoke_result_t<F> {
  using Result = typename std::invoke_result_t<F>::value_type;
  return asCancelled(detail::runOnStrand<Result>(strand, std::move(work)));
}

}  // namespace Tandry::Runtime
