#pragma once

#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/ContextWaits.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/append.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Tandry::Runtime {

// What an asynchronous sequence keeps of the elements not read yet: all of them, or only the newest
// few (an older one is dropped when a newer one comes), so a slow reader costs no growing memory
// and reads the latest.
struct StreamBuffering {
  // 0: every element.
  std::size_t newest = 0;
  static StreamBuffering unbounded() { return {}; }
  static StreamBuffering keepingNewest(std::size_t count) { return {count < 1 ? 1 : count}; }
};

// An asynchronous sequence: the producer never has to wait; elements stay buffered until read, as
// the buffering says, and a producer that can wait may wait for room instead. The termination hook
// runs once, when the consumer drops the stream or the producer finishes it. One consumer reads at
// a time.
template <class T>
class AsyncStream {
  struct State;

 public:
  // The producing end; it may be used from any thread.
  class Continuation {
   public:
    // Adds an element; after termination it is dropped and false is given.
    bool yield(T element) const { return add(std::move(element), false); }
    // Adds an element as yield does; a reader that waits on the thread this runs on (on its own
    // executor) takes it and runs on until it waits again before this returns, rather than once
    // its executor comes to it: no trip through the executor's queue, and the element is read
    // while the processor's caches still hold it. Only for a producer that the reader may enter
    // again meanwhile: one that holds no lock and leaves nothing half done across the call.
    bool handOver(T element) const { return add(std::move(element), true); }
    // Waits until fewer than `most` elements are unread, so that a producer that can wait keeps
    // what a slow reader has not taken bounded; false once the stream is terminated (or at once
    // when it is), throws Cancelled when the waiting task is cancelled.
    Task<bool> room(std::size_t most) const {
      auto state = state_;
      {
        std::lock_guard lock(state->mutex);
        if (state->terminated) co_return false;
        if (state->buffer.size() < most) co_return true;
      }
      // Looked at under the lock, which also tells the reader from when on to let it go.
      auto ready = [state, most] {
        state->roomFor = most;
        return state->terminated || state->buffer.size() < most;
      };
      auto wait = PendingWait::until(state, &State::room, ready);
      if (co_await std::move(wait)) throw Cancelled();
      std::lock_guard lock(state->mutex);
      co_return !state->terminated;
    }
    // Adds several elements with one wake of the reader.
    bool yieldAll(std::vector<T> elements) const {
      std::unique_lock lock(state_->mutex);
      if (state_->terminated || state_->finished) return false;
      for (auto& element : elements) state_->buffer.push_back(std::move(element));
      state_->trim();
      state_->deliver(lock);
      return true;
    }
    // Ends the sequence normally, or with a failure that the consumer's next read throws.
    void finish(std::exception_ptr failure = nullptr) const {
      std::unique_lock lock(state_->mutex);
      if (state_->finished) return;
      state_->finished = true;
      state_->failure = failure;
      state_->deliver(lock);
      if (!lock.owns_lock()) lock.lock();
      state_->terminate(lock);
    }
    // Sets the hook; it runs at once when the stream is already terminated.
    void onTermination(std::function<void()> hook) const {
      std::unique_lock lock(state_->mutex);
      if (state_->hookRan) {
        lock.unlock();
        hook();
        return;
      }
      state_->hook = std::move(hook);
    }
    bool isTerminated() const {
      std::lock_guard lock(state_->mutex);
      return state_->terminated;
    }

   private:
    friend class AsyncStream;
    explicit Continuation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool add(T element, bool here) const {
      std::unique_lock lock(state_->mutex);
      if (state_->terminated || state_->finished) return false;
      state_->buffer.push_back(std::move(element));
      state_->trim();
      state_->reader.resume(lock, false, here);
      return true;
    }
    std::shared_ptr<State> state_;
  };

  static std::pair<AsyncStream, Continuation> make(StreamBuffering buffering = StreamBuffering::unbounded()) {
    auto state = std::make_shared<State>();
    state->keep = buffering.newest;
    return {AsyncStream(state), Continuation(state)};
  }

  AsyncStream(AsyncStream&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  AsyncStream& operator=(AsyncStream&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
  }
  AsyncStream(const AsyncStream&) = delete;
  AsyncStream& operator=(const AsyncStream&) = delete;
  ~AsyncStream() { drop(); }

  // The next element, or nothing at the end; throws the failure the producer finished with (once),
  // or Cancelled when the reading task is cancelled while it waits. One coroutine frame and no
  // wait when an element is buffered.
  Task<std::optional<T>> next() {
    auto state = state_;
    for (;;) {
      auto cancellation = co_await boost::asio::this_coro::cancellation_state;
      if (cancellation.cancelled() != boost::asio::cancellation_type::none) throw Cancelled();
      {
        std::unique_lock lock(state->mutex);
        if (!state->buffer.empty()) {
          std::optional<T> element(std::move(state->buffer.front()));
          state->buffer.pop_front();
          // A producer waiting for room goes on.
          if (state->buffer.size() < state->roomFor) state->room.resume(lock, false);
          co_return element;
        }
        if (state->finished) {
          if (state->failureTaken || !state->failure) co_return std::nullopt;
          state->failureTaken = true;
          std::rethrow_exception(state->failure);
        }
      }
      auto ready = [state] { return !state->buffer.empty() || state->finished; };
      auto wait = PendingWait::until(state, &State::reader, ready);
      if (co_await std::move(wait)) throw Cancelled();
    }
  }

 private:
  // One suspended coroutine of a stream, kept as its completion handler and resumed on its own
  // executor by whichever thread ends the wait: one post (or, `here`, at once when that thread
  // runs the executor), no timer set and cancelled. The wait counts as work of that executor, as
  // an operation of its own would, so its context does not run out while it waits; and it is
  // listed with that context, whose shutdown drops it as the context drops its own operations, so
  // that a context destroyed while the coroutine waits is never touched again.
  class Waiter : public detail::ContextWait {
   public:
    virtual void resume(bool cancelled, bool here) = 0;
  };

  template <class Handler, class WaitExecutor>
  class WaiterFor final : public Waiter {
   public:
    WaiterFor(Handler handler, WaitExecutor executor)
        : handler_(std::move(handler)), executor_(std::move(executor)),
          service_(&boost::asio::use_service<detail::ContextWaits>(
              boost::asio::query(*executor_, boost::asio::execution::context))) {}

    void enlist(const std::shared_ptr<WaiterFor>& self) { service_->add(self); }

    // Posted (or dispatched) with the lock held, and the executor let go before it is: a shutdown
    // of the waiting side's context waits for this, and then destroys a posted handler with the
    // context's others if it never ran. A handler dispatched here runs in that context's own
    // thread, which therefore is not shutting it down.
    void resume(bool cancelled, bool here) override {
      std::lock_guard lock(mutex_);
      if (!handler_) return;
      service_->remove(*this);
      auto executor = std::move(*executor_);
      executor_.reset();
      auto handler = std::move(*handler_);
      handler_.reset();
      if (here)
        boost::asio::dispatch(executor, boost::asio::append(std::move(handler), cancelled));
      else
        boost::asio::post(executor, boost::asio::append(std::move(handler), cancelled));
    }

    void abandon() override {
      // Destroyed once the lock is let go: the coroutine's frame may hold the stream.
      std::optional<Handler> dropped;
      std::optional<WaitExecutor> released;
      std::lock_guard lock(mutex_);
      if (handler_) dropped.emplace(std::move(*handler_));
      handler_.reset();
      released = std::move(executor_);
      executor_.reset();
    }

   private:
    std::mutex mutex_;
    std::optional<Handler> handler_;
    std::optional<WaitExecutor> executor_;
    detail::ContextWaits* service_;
  };

  class PendingWait {
   public:
    // Ends the wait under way, if any, with `cancelled`; expects the lock held and releases it
    // when there was one.
    void resume(std::unique_lock<std::mutex>& lock, bool cancelled, bool here = false) {
      if (!waiter_) return;
      auto waiter = std::move(waiter_);
      waiter_ = nullptr;
      lock.unlock();
      waiter->resume(cancelled, here);
    }
    // Suspends the running task until the state's `member` wait is resumed, unless `ready` (looked
    // at under the lock) says there is no need; true when it ended because the task was cancelled.
    template <class Ready>
    static Task<bool> until(std::shared_ptr<State> state, PendingWait State::*member, Ready ready) {
      return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(bool)>(
          [state, member, ready](auto handler) {
            auto slot = boost::asio::get_associated_cancellation_slot(handler);
            auto executor = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                                boost::asio::execution::outstanding_work.tracked);
            std::unique_lock lock(state->mutex);
            if (ready()) {
              lock.unlock();
              boost::asio::post(executor, boost::asio::append(std::move(handler), false));
              return;
            }
            PendingWait& wait = (*state).*member;
            const std::uint64_t generation = ++wait.generation_;
            auto waiter = std::make_shared<WaiterFor<decltype(handler), decltype(executor)>>(std::move(handler),
                                                                                            std::move(executor));
            waiter->enlist(waiter);
            wait.waiter_ = std::move(waiter);
            if (slot.is_connected())
              slot.assign([state, member, generation](boost::asio::cancellation_type) {
                std::unique_lock lock(state->mutex);
                PendingWait& wait = (*state).*member;
                if (wait.generation_ == generation) wait.resume(lock, true);
              });
          },
          boost::asio::use_awaitable);
    }

   private:
    std::shared_ptr<Waiter> waiter_;
    // Which wait is under way, so that a late cancellation leaves a later wait alone.
    std::uint64_t generation_ = 0;
  };

  struct State {
    std::mutex mutex;
    std::deque<T> buffer;
    // How many unread elements are kept (0: all); the oldest go first.
    std::size_t keep = 0;
    void trim() {
      if (keep == 0) return;
      while (buffer.size() > keep) buffer.pop_front();
    }
    bool finished = false;
    bool failureTaken = false;
    bool terminated = false;
    bool hookRan = false;
    // The reader's wait for an element, and a producer's wait for room (fewer than `roomFor`
    // unread elements).
    PendingWait reader;
    PendingWait room;
    std::size_t roomFor = 0;
    std::exception_ptr failure;
    std::function<void()> hook;
    // Wakes a waiting reader; expects the lock held and releases it.
    void deliver(std::unique_lock<std::mutex>& lock) { reader.resume(lock, false); }

    // Runs the hook once and lets a producer waiting for room go on; expects the lock held and
    // releases it.
    void terminate(std::unique_lock<std::mutex>& lock) {
      terminated = true;
      room.resume(lock, false);
      if (!lock.owns_lock()) lock.lock();
      if (hookRan) {
        lock.unlock();
        return;
      }
      hookRan = true;
      auto run = std::move(hook);
      hook = nullptr;
      lock.unlock();
      if (run) run();
    }
  };

  explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void drop() {
    if (!state_) return;
    // Held here until the lock is let go: this may be the last reference to the state.
    auto state = std::move(state_);
    std::unique_lock lock(state->mutex);
    state->buffer.clear();
    state->terminate(lock);
  }

  std::shared_ptr<State> state_;
};

}  // namespace Tandry::Runtime
