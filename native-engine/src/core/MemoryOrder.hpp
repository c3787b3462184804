#pragma once
// Short names for the memory orders of the engine's lock-free hand-overs.
#include <atomic>

namespace cv {

inline constexpr auto acq = std::memory_order_acquire;
inline constexpr auto rel = std::memory_order_release;
inline constexpr auto rlx = std::memory_order_relaxed;

}  // namespace cv
