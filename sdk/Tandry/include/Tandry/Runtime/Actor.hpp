#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <optional>
#include <type_traits>

namespace Tandry::Runtime {

// A serial executor for a long-lived mutable service. Operations run one at a time on its strand,
// but only up to their next wait: while one waits, another may run. So an operation takes what it
// needs of the state before a wait and looks again after it.
class Actor {
 public:
  explicit Actor(const Executor& executor) : strand_(boost::asio::make_strand(executor)) {}

  // Runs `work` (a callable giving a Task) on the actor and gives its result; cancellation of
  // the caller reaches the work.
  template <class F>
  auto run(F work) -> std::invoke_result_t<F> {
    return asCancelled(runOnStrand(std::move(work)));
  }

  const boost::asio::strand<Executor>& executor() const { return strand_; }
  // Whether the calling code runs on the actor right now.
  bool isCurrent() const { return strand_.running_in_this_thread(); }

 private:
  template <class F>
  auto runOnStrand(F work) -> std::invoke_result_t<F> {
    using Result = typename std::invoke_result_t<F>::value_type;
    if constexpr (std::is_void_v<Result> || std::is_default_constructible_v<Result>) {
      co_return co_await boost::asio::co_spawn(strand_, std::move(work), boost::asio::use_awaitable);
    } else {
      // Asio's spawn holds its result in a default-made value: an optional stands in for results
      // that cannot be made empty.
      auto wrapped = [work = std::move(work)]() mutable -> Task<std::optional<Result>> { co_return co_await work(); };
      auto result = co_await boost::asio::co_spawn(strand_, std::move(wrapped), boost::asio::use_awaitable);
      co_return std::move(*result);
    }
  }

  boost::asio::strand<Executor> strand_;
};

}  // namespace Tandry::Runtime
