#pragma once

#include "Tandry/Runtime/Cancelled.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <functional>
#include <memory>

namespace Tandry::Runtime {

using Executor = boost::asio::any_io_executor;
// An asynchronous step: a coroutine that runs on an executor and may be cancelled.
template <class T>
using Task = boost::asio::awaitable<T>;

// Runs the task and reports Asio's own cancellation (an operation_aborted thrown by a co_await in a
// cancelled task) as Cancelled. Every asynchronous operation of the SDK goes through this, so its
// callers see one cancellation error whatever their coroutine settings.
template <class T>
Task<T> asCancelled(Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (const boost::system::system_error& failure) {
    if (failure.code() == boost::asio::error::operation_aborted) throw Cancelled();
    throw;
  }
}

// Throws Cancelled when the running task has been asked to stop.
inline Task<void> checkCancellation() {
  auto state = co_await boost::asio::this_coro::cancellation_state;
  if (state.cancelled() != boost::asio::cancellation_type::none) throw Cancelled();
}

// Whether the running task has been asked to stop.
inline Task<bool> isCancelled() {
  auto state = co_await boost::asio::this_coro::cancellation_state;
  co_return state.cancelled() != boost::asio::cancellation_type::none;
}

// Lets other work on the executor run, then throws Cancelled if the task was asked to stop.
inline Task<void> yieldInner() {
  co_await checkCancellation();
  co_await boost::asio::post(co_await boost::asio::this_coro::executor, boost::asio::use_awaitable);
  co_await checkCancellation();
}
inline Task<void> yield() { return asCancelled(yieldInner()); }

// A task started with spawn; cancel() asks it to stop (from any thread).
class TaskHandle {
 public:
  TaskHandle() = default;
  void cancel() const;
  bool valid() const { return state_ != nullptr; }

 private:
  struct State {
    explicit State(Executor given);
    // Where the task runs: a strand of the executor it was given, or the SDK's shared executor
    // itself, which one thread runs (a strand of it would add a hop to each of the task's steps).
    Executor executor;
    boost::asio::cancellation_signal signal;
  };
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;

  friend TaskHandle spawnTask(const Executor& executor, std::move_only_function<Task<void>()> work,
                              std::move_only_function<void(std::exception_ptr)> done);
};

// Starts the work on a strand of `executor` (on the SDK's shared executor, on it directly); `done`
// (which may be empty) gets the task's exception, or nullptr when it ended normally. Compiled once
// in the library: callers' lambdas are wrapped, not each made into an instantiation of Asio's
// spawning machinery of its own.
TaskHandle spawnTask(const Executor& executor, std::move_only_function<Task<void>()> work,
                     std::move_only_function<void(std::exception_ptr)> done);

// Starts `work` (a callable giving a Task<void>) on a strand of `executor`, as spawnTask does;
// `done` gets the task's exception, or nullptr when it ended normally.
template <class F, class Done>
TaskHandle spawn(const Executor& executor, F work, Done done) {
  return spawnTask(executor, std::move_only_function<Task<void>()>(std::move(work)),
                   std::move_only_function<void(std::exception_ptr)>(std::move(done)));
}

template <class F>
TaskHandle spawn(const Executor& executor, F work) {
  return spawnTask(executor, std::move_only_function<Task<void>()>(std::move(work)), nullptr);
}


}  // namespace Tandry::Runtime
