#pragma once
// The events of one Producer turn, in order, with an unbounded buffer. The producing side (a
// `Sink`, which may be used from any thread) yields events and ends the stream; the consumer awaits
// them one at a time on its own thread. Dropping the stream before its end cancels the turn.
#include "Producer/AgentEvent.hpp"
#include "Producer/Resumer.hpp"

#include <QList>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Producer {

class AgentStream {
  struct State;

 public:
  class Sink {
   public:
    Sink() = default;
    // Delivers one event; false when the stream has ended or its consumer has gone.
    bool yield(AgentEvent event) const;
    // Ends the stream; ending an ended stream does nothing.
    void finish() const;
    // The consumer dropped the stream before its end.
    bool cancelled() const;
    // Sets what runs (once, on the consumer's thread) when the consumer drops the stream early.
    void onCancel(std::function<void()> action) const;
    explicit operator bool() const { return bool(state_); }

   private:
    friend class AgentStream;
    explicit Sink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  // Ends a stream from outside its consumer, as dropping it would: the producer's cancel action
  // runs, events not yet taken are dropped, and a consumer waiting in `next()` wakes to the end.
  // Copyable; does nothing once the stream has gone or ended.
  class Stopper {
   public:
    Stopper() = default;
    void operator()() const;

   private:
    friend class AgentStream;
    explicit Stopper(std::weak_ptr<State> state) : state_(std::move(state)) {}
    std::weak_ptr<State> state_;
  };

  // A new stream and the sink that feeds it.
  static std::pair<AgentStream, Sink> make();
  // A stream that holds the given events and is already ended.
  static AgentStream of(QList<AgentEvent> events);

  AgentStream(AgentStream&&) noexcept = default;
  AgentStream& operator=(AgentStream&& other) noexcept;
  AgentStream(const AgentStream&) = delete;
  AgentStream& operator=(const AgentStream&) = delete;
  ~AgentStream();

  // Awaits the next event; none once the stream has ended and every event was taken.
  auto next() {
    struct Awaiter {
      std::shared_ptr<State> state;
      bool await_ready() const {
        std::lock_guard hold(state->lock);
        return !state->events.empty() || state->ended;
      }
      bool await_suspend(std::coroutine_handle<> handle) const {
        std::lock_guard hold(state->lock);
        if (!state->events.empty() || state->ended) return false;
        state->waiter = handle;
        state->waiterContext = threadResumer();
        return true;
      }
      std::optional<AgentEvent> await_resume() const {
        std::lock_guard hold(state->lock);
        if (state->events.empty()) return std::nullopt;
        AgentEvent event = std::move(state->events.front());
        state->events.pop_front();
        return event;
      }
    };
    return Awaiter{state_};
  }

  Stopper stopper() const { return Stopper(state_); }

  // Every remaining event, until the end.
  QCoro::Task<QList<AgentEvent>> all();

 private:
  struct State {
    std::mutex lock;
    std::deque<AgentEvent> events;
    bool ended = false;
    bool dropped = false;
    std::coroutine_handle<> waiter;
    QPointer<QObject> waiterContext;
    std::function<void()> cancel;
  };
  explicit AgentStream(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void drop();

  std::shared_ptr<State> state_;
};

}  // namespace Producer
