#pragma once
// A value behind a lock, shared by reference between a callback thread and whoever waits for it.
#include <memory>
#include <mutex>

namespace Producer {

template <class T>
class Shared {
 public:
  explicit Shared(T initial) : state_(std::make_shared<State>(std::move(initial))) {}

  T get() const {
    std::lock_guard hold(state_->lock);
    return state_->value;
  }
  void set(T value) const {
    std::lock_guard hold(state_->lock);
    state_->value = std::move(value);
  }
  // Runs `change` on the value while the lock is held.
  template <class F>
  void with(F&& change) const {
    std::lock_guard hold(state_->lock);
    change(state_->value);
  }

 private:
  struct State {
    explicit State(T v) : value(std::move(v)) {}
    mutable std::mutex lock;
    T value;
  };
  std::shared_ptr<State> state_;
};

}  // namespace Producer
