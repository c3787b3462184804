#pragma once

#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/steady_timer.hpp>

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

// An asynchronous sequence: the producer never waits; elements stay buffered until read, as the
// buffering says. The termination hook runs once, when the consumer drops the stream or the
// producer finishes it. One consumer reads at a time.
template <class T>
class AsyncStream {
  struct State;

 public:
  // The producing end; it may be used from any thread.
  class Continuation {
   public:
    // Adds an element; after termination it is dropped and false is given.
    bool yield(T element) const {
      std::unique_lock lock(state_->mutex);
      if (state_->terminated || state_->finished) return false;
      state_->buffer.push_back(std::move(element));
      state_->trim();
      state_->deliver(lock, state_);
      return true;
    }
    // Adds several elements with one wake of the reader.
    bool yieldAll(std::vector<T> elements) const {
      std::unique_lock lock(state_->mutex);
      if (state_->terminated || state_->finished) return false;
      for (auto& element : elements) state_->buffer.push_back(std::move(element));
      state_->trim();
      state_->deliver(lock, state_);
      return true;
    }
    // Ends the sequence normally, or with a failure that the consumer's next read throws.
    void finish(std::exception_ptr failure = nullptr) const {
      std::unique_lock lock(state_->mutex);
      if (state_->finished) return;
      state_->finished = true;
      state_->failure = failure;
      state_->deliver(lock, state_);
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
      auto executor = co_await boost::asio::this_coro::executor;
      // The wait's timer lives in this frame, on the reader's executor, so it never outlives
      // the reader's I/O context.
      std::optional<boost::asio::steady_timer> timer;
      {
        std::lock_guard lock(state->mutex);
        if (!state->buffer.empty()) {
          std::optional<T> element(std::move(state->buffer.front()));
          state->buffer.pop_front();
          co_return element;
        }
        if (state->finished) {
          if (state->failureTaken || !state->failure) co_return std::nullopt;
          state->failureTaken = true;
          std::rethrow_exception(state->failure);
        }
        timer.emplace(executor, boost::asio::steady_timer::time_point::max());
        state->waiting = &*timer;
        ++state->generation;
        state->wakePosted = false;
      }
      // The producer wakes the reader by cancelling this wait on the reader's executor.
      std::exception_ptr failure;
      try {
        co_await timer->async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(state->mutex);
        state->waiting = nullptr;
      }
      if (failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const boost::system::system_error& error) {
          if (error.code() == boost::asio::error::operation_aborted) throw Cancelled();
          throw;
        }
      }
    }
  }

 private:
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
    // The reader's pending wait, if any, and which wait it is.
    boost::asio::steady_timer* waiting = nullptr;
    std::uint64_t generation = 0;
    bool wakePosted = false;
    std::exception_ptr failure;
    std::function<void()> hook;
    // Wakes a waiting reader; expects the lock held and releases it.
    void deliver(std::unique_lock<std::mutex>& lock, const std::shared_ptr<State>& self) {
      if (!waiting || wakePosted) return;
      wakePosted = true;
      // Counted as work of the reader's context: the reader cannot run that context out and
      // destroy it while this thread still holds its executor (which it does until it returns).
      auto executor =
          boost::asio::prefer(waiting->get_executor(), boost::asio::execution::outstanding_work.tracked);
      auto wait = generation;
      lock.unlock();
      boost::asio::post(executor, [self, wait] {
        std::lock_guard guard(self->mutex);
        if (self->waiting && self->generation == wait) self->waiting->cancel();
      });
    }

    // Runs the hook once; expects the lock held and releases it.
    void terminate(std::unique_lock<std::mutex>& lock) {
      terminated = true;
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
