#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <optional>
#include <variant>

namespace Tandry::Runtime {

// Runs the work against a deadline (a sleep, say): the work's result, or nothing when the
// deadline came first; the loser is cancelled. When both end by failing (the task was
// cancelled), the work's failure is thrown, not Asio's bundle of the two.
template <class T>
Task<std::optional<T>> beforeDeadline(Task<T> work, Task<void> deadline) {
  using namespace boost::asio::experimental::awaitable_operators;
  std::variant<T, std::monostate> outcome;
  try {
    auto race = std::move(work) || std::move(deadline);
    outcome = co_await std::move(race);
  } catch (const boost::asio::multiple_exceptions& failures) {
    std::rethrow_exception(failures.first_exception());
  }
  if (outcome.index() == 1) co_return std::nullopt;
  co_return std::get<0>(std::move(outcome));
}

}  // namespace Tandry::Runtime
