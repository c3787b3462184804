#pragma once

#include "Tandry/Runtime/Clock.hpp"
#include "support/VirtualTime.hpp"

#include <chrono>
#include <memory>

namespace Tandro::Testing {

// Virtual time as the runtime's clock: its monotonic reading is the virtual seconds, its sleeps
// end when the virtual time gets there.
class VirtualClock final : public Tandry::Runtime::Clock {
 public:
  explicit VirtualClock(Tandry::Testing::VirtualTime& time) : time_(&time) {}
  Monotonic now() const override {
    return Monotonic{} + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(time_->seconds()));
  }
  Tandry::Date wallNow() const override { return time_->now(); }
  Tandry::Runtime::Task<void> sleep(Duration duration) const override {
    return time_->sleep(std::chrono::duration<double>(duration).count());
  }

 private:
  Tandry::Testing::VirtualTime* time_;
};

}  // namespace Tandro::Testing
