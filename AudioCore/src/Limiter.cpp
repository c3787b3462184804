/*
 * Wraps a limiter handle with a fixed channel count, gain and ceiling, and runs blocks of samples
 * through it.
 */
#include "AudioCore/Limiter.hpp"

namespace AudioCore {

Limiter::Limiter(std::int64_t channels, float gain, float ceiling)
    : raw_(required(cv_limiter_create(toU32(channels), gain, ceiling))) {}

void Limiter::process(const float* input, float* output, std::int64_t frames) {
  cv_limiter_process(raw(), input, output, toU32(frames));
}

}  // namespace AudioCore
