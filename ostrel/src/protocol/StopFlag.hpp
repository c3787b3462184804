#pragma once
// A session's stop signal: set by "stop" and the shutdown, read by providers and tools at their
// next check, cleared only when a new "send" begins.
#include <atomic>
#include <memory>

namespace ostrel {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

inline StopFlag makeStopFlag() { return std::make_shared<std::atomic<bool>>(false); }

}  // namespace ostrel
