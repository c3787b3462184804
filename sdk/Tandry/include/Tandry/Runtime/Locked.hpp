#pragma once

#include <mutex>
#include <utility>

namespace Tandry {

// A value guarded by a non-recursive lock, reached only through withLock. The lock is never held
// while a handler or a request runs: take what is needed, let go, then act.
template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  template <class F>
  decltype(auto) withLock(F&& body) {
    std::lock_guard guard(mutex_);
    return std::forward<F>(body)(value_);
  }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace Tandry
