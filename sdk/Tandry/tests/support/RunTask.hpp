#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <functional>
#include <optional>

namespace Tandry::Testing {

// Starts the work on the context; `done` gets its failure, or nullptr. Compiled once, in the test
// support's unit (TestBackend.cpp): a test's many coroutine lambdas are wrapped rather than each
// made into an instantiation of Asio's spawning machinery of its own.
void startTask(boost::asio::io_context& context, std::move_only_function<Runtime::Task<void>()> work,
               std::move_only_function<void(std::exception_ptr)> done);

// Runs a test's coroutine on a context of its own until it and everything it started there ends;
// rethrows what it threw.
template <class F>
void runTask(F work) {
  boost::asio::io_context context;
  std::exception_ptr failure;
  startTask(context, std::move(work), [&](std::exception_ptr e) { failure = e; });
  context.run();
  if (failure) std::rethrow_exception(failure);
}

// Runs one task as runTask does and gives its result.
template <class T>
T run(std::function<Runtime::Task<T>()> work) {
  std::optional<T> result;
  runTask([&]() -> Runtime::Task<void> { result = co_await work(); });
  return std::move(*result);
}

}  // namespace Tandry::Testing
