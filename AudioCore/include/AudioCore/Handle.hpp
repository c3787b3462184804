#pragma once
// Sole ownership of one engine handle: moves with its owner, ends exactly once through
// `End` (the handle's destroy, close or end-without-keep), never copies.
#include <utility>

namespace AudioCore {

template <class T, auto End>
class Handle {
 public:
  Handle() = default;
  explicit Handle(T* raw) : raw_(raw) {}
  Handle(Handle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      raw_ = std::exchange(other.raw_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  T* get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // Gives the handle up to a caller that ends it itself.
  T* release() { return std::exchange(raw_, nullptr); }
  void reset() {
    if (raw_ != nullptr) End(std::exchange(raw_, nullptr));
  }

 private:
  T* raw_ = nullptr;
};

}  // namespace AudioCore
