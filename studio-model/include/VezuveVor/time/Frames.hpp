#pragma once
#include <cstdint>

namespace VezuveVor {

// Every time in the model is a count of frames at this rate.
inline constexpr std::int64_t framesPerSecond = 48000;
// No time value of an episode lies further from 0 than this (2^40 frames).
inline constexpr std::int64_t timeLimit = std::int64_t{1} << 40;

}  // namespace VezuveVor
