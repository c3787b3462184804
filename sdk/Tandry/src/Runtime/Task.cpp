#include "Tandry/Runtime/Task.hpp"

namespace Tandry::Runtime {

TaskHandle spawnTask(const Executor& executor, std::move_only_function<Task<void>()> work,
                     std::move_only_function<void(std::exception_ptr)> done) {
  auto state = std::make_shared<TaskHandle::State>(executor);
  boost::asio::co_spawn(
      state->strand, std::move(work),
      boost::asio::bind_cancellation_slot(state->signal.slot(), [state, done = std::move(done)](
                                                                    std::exception_ptr failure) mutable {
        if (done) done(failure);
      }));
  return TaskHandle(state);
}

void TaskHandle::cancel() const {
  if (!state_) return;
  boost::asio::post(state_->strand, [state = state_] { state->signal.emit(boost::asio::cancellation_type::terminal); });
}

}  // namespace Tandry::Runtime
