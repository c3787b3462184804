#pragma once

#include "Tandry/Runtime/RunOn.hpp"
#include "Tandry/Runtime/Task.hpp"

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
    return runOn(strand_, std::move(work));
  }

  const Strand& executor() const { return strand_; }
  // Whether the calling code runs on the actor right now.
  bool isCurrent() const { return strand_.running_in_this_thread(); }

 private:
  Strand strand_;
};

}  // namespace Tandry::Runtime
