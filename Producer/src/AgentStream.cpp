/*
 * Passes agent events from a producer to a reading coroutine through a state that AgentStream,
 * Sink and Stopper share under one lock. yield() queues an event and wakes the reader, and
 * finish() ends the stream. Dropping the stream or calling a Stopper refuses further events and
 * runs the producer's cancel action. Actions and wake-ups come after the lock is released, since
 * they may enter the same state again.
 */
#include "Producer/AgentStream.hpp"

namespace Producer {

std::pair<AgentStream, AgentStream::Sink> AgentStream::make() {
  auto state = std::make_shared<State>();
  return {AgentStream(state), Sink(state)};
}

AgentStream AgentStream::of(QList<AgentEvent> events) {
  auto [stream, sink] = make();
  for (auto& event : events) sink.yield(std::move(event));
  sink.finish();
  return std::move(stream);
}

AgentStream& AgentStream::operator=(AgentStream&& other) noexcept {
  if (this != &other) {
    drop();
    state_ = std::move(other.state_);
  }
  return *this;
}

AgentStream::~AgentStream() { drop(); }

void AgentStream::drop() {
  if (!state_) return;
  std::function<void()> cancel;
  {
    std::lock_guard hold(state_->lock);
    state_->dropped = true;
    state_->events.clear();
    state_->waiter = nullptr;
    // A producer that has finished needs no cancelling. Moving the action out also keeps it from
    // running twice.
    if (!state_->ended) cancel = std::move(state_->cancel);
    state_->cancel = nullptr;
  }
  state_.reset();
  if (cancel) cancel();
}

QCoro::Task<QList<AgentEvent>> AgentStream::all() {
  QList<AgentEvent> events;
  while (auto event = co_await next()) events.push_back(std::move(*event));
  co_return events;
}

void AgentStream::Stopper::operator()() const {
  const auto state = state_.lock();
  if (!state) return;
  std::function<void()> cancel;
  std::coroutine_handle<> waiter;
  QPointer<QObject> context;
  {
    std::lock_guard hold(state->lock);
    if (state->ended || state->dropped) return;
    state->dropped = true;
    // A reader may still be waiting here, so unlike drop() this also marks the stream ended and
    // wakes it.
    state->ended = true;
    state->events.clear();
    cancel = std::move(state->cancel);
    state->cancel = nullptr;
    std::swap(waiter, state->waiter);
    context = state->waiterContext;
  }
  if (cancel) cancel();
  if (waiter) resumeLater(context, waiter);
}

bool AgentStream::Sink::yield(AgentEvent event) const {
  if (!state_) return false;
  std::coroutine_handle<> waiter;
  QPointer<QObject> context;
  {
    std::lock_guard hold(state_->lock);
    if (state_->ended || state_->dropped) return false;
    state_->events.push_back(std::move(event));
    // The swap takes the handle out under the lock, so only one caller can resume the waiting
    // coroutine.
    std::swap(waiter, state_->waiter);
    context = state_->waiterContext;
  }
  if (waiter) resumeLater(context, waiter);
  return true;
}

void AgentStream::Sink::finish() const {
  if (!state_) return;
  std::coroutine_handle<> waiter;
  QPointer<QObject> context;
  {
    std::lock_guard hold(state_->lock);
    if (state_->ended) return;
    state_->ended = true;
    state_->cancel = nullptr;
    std::swap(waiter, state_->waiter);
    context = state_->waiterContext;
  }
  if (waiter) resumeLater(context, waiter);
}

bool AgentStream::Sink::cancelled() const {
  if (!state_) return true;
  std::lock_guard hold(state_->lock);
  return state_->dropped;
}

void AgentStream::Sink::onCancel(std::function<void()> action) const {
  if (!state_) return;
  bool now = false;
  {
    std::lock_guard hold(state_->lock);
    if (state_->ended) return;
    // If the reader left before the action was registered, it runs at once; stored, it would never
    // be called.
    if (state_->dropped)
      now = true;
    else
      state_->cancel = std::move(action);
  }
  if (now && action) action();
}

}  // namespace Producer
