#pragma once

// Internal to the realtime socket: a value set once that any number of tasks wait for, the
// socket's clocks with their real-time defaults, and log positions read from frames.

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/JSONValue.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Tandry {

// Confined to one executor: `set` and `wait` are called on the socket's executor only.
template <class T>
class OneShot {
 public:
  Runtime::Task<T> wait() {
    if (value_) co_return *value_;
    auto [stream, continuation] = Runtime::AsyncStream<T>::make();
    waiting_.push_back(continuation);
    auto value = co_await stream.next();
    co_return std::move(*value);
  }
  // The first value wins; later ones are ignored.
  bool set(T value) {
    if (value_) return false;
    value_ = value;
    for (auto& waiting : waiting_) waiting.yield(value);
    waiting_.clear();
    return true;
  }
  bool isSet() const { return value_.has_value(); }

 private:
  std::optional<T> value_;
  std::vector<typename Runtime::AsyncStream<T>::Continuation> waiting_;
};

inline Runtime::Task<void> sleepFor(const std::function<Runtime::Task<void>(double)>& sleep, double seconds) {
  if (sleep) return sleep(seconds);
  return Runtime::waitReal(
      std::chrono::duration_cast<Runtime::Clock::Duration>(std::chrono::duration<double>(seconds)));
}

inline double monotonicNow(const std::function<double()>& monotonic) {
  if (monotonic) return monotonic();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline Date wallNow(const std::function<Date()>& now) {
  if (now) return now();
  return Date{std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()};
}

// A log position: a number truncated toward zero, used when it is above -1 and below 2^64.
inline std::optional<std::uint64_t> logPosition(const JSONValue* value) {
  if (!value || !value->numberValue()) return std::nullopt;
  if (const auto* exact = value->unsignedValue()) return *exact;
  double truncated = std::trunc(*value->numberValue());
  if (!(truncated > -1) || !(truncated < 18446744073709551616.0)) return std::nullopt;
  return static_cast<std::uint64_t>(truncated);
}

}  // namespace Tandry
