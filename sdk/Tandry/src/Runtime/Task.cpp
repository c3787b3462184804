#include "Tandry/Runtime/Task.hpp"

#include "Tandry/Runtime/SharedContext.hpp"

namespace Tandry::Runtime {

TaskHandle::State::State(Executor given)
    : executor(isSharedExecutor(given) ? std::move(given) : Executor(boost::asio::make_strand(std::move(given)))) {}

TaskHandle spawnTask(const Executor& executor, std::move_only_function<Task<void>()> work,
                     std::move_only_function<void(std::exception_ptr)> done) {
  auto state = std::make_shared<TaskHandle::State>(executor);
  boost::asio::co_spawn(
      state->executor, std::move(work),
      boost::asio::bind_cancellation_slot(state->signal.slot(), [state, done = std::move(done)](
                                                                    std::exception_ptr failure) mutable {
        if (done) done(failure);
      }));
  return TaskHandle(state);
}

void TaskHandle::cancel() const {
  if (!state_) return;
  boost::asio::post(state_->executor, [state = state_] { state->signal.emit(boost::asio::cancellation_type::terminal); });
}

}  // namespace Tandry::Runtime
