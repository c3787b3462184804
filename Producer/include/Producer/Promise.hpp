#pragma once
// A value given once and awaited by any number of coroutines; thread-safe. Each waiter resumes on
// the thread it waited on.
#include "Producer/Resumer.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Producer {

template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<State>()) {}

  // The first value wins; later ones are dropped. Returns whether this one was kept.
  bool set(T value) const {
    std::vector<Waiter> waiters;
    {
      std::lock_guard hold(state_->lock);
      if (state_->value) return false;
      state_->value = std::move(value);
      waiters.swap(state_->waiters);
    }
    for (auto& w : waiters) resumeLater(w.context, w.handle);
    return true;
  }

  bool isSet() const {
    std::lock_guard hold(state_->lock);
    return state_->value.has_value();
  }

  auto wait() const {
    struct Awaiter {
      std::shared_ptr<typename Promise::State> state;
      bool await_ready() const {
        std::lock_guard hold(state->lock);
        return state->value.has_value();
      }
      bool await_suspend(std::coroutine_handle<> handle) const {
        std::lock_guard hold(state->lock);
        if (state->value) return false;
        state->waiters.push_back({threadResumer(), handle});
        return true;
      }
      T await_resume() const {
        std::lock_guard hold(state->lock);
        return *state->value;
      }
    };
    return Awaiter{state_};
  }

 private:
  struct Waiter {
    QPointer<QObject> context;
    std::coroutine_handle<> handle;
  };
  struct State {
    std::mutex lock;
    std::optional<T> value;
    std::vector<Waiter> waiters;
  };
  std::shared_ptr<State> state_;
};

}  // namespace Producer
