#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <functional>
#include <optional>

namespace Tandry::Testing {

// Runs a test's coroutine on a context of its own until it and everything it started there ends;
// rethrows what it threw.
template <class F>
void runTask(F work) {
  boost::asio::io_context context;
  std::exception_ptr failure;
  boost::asio::co_spawn(context, std::move(work), [&](std::exception_ptr e) { failure = e; });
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
