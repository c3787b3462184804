#pragma once
// True-peak limiter: a fixed gain, then every output kept at or under the ceiling,
// 255 frames late.
#include <cstdint>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_limiter.h"

namespace AudioCore {

class Limiter {
 public:
  Limiter(std::int64_t channels, float gain, float ceiling);

  std::int64_t latency() const { return cv_limiter_latency(raw()); }
  // output may be input.
  void process(const float* input, float* output, std::int64_t frames);

  cv_limiter* raw() const { return raw_.get(); }

 private:
  Handle<cv_limiter, &cv_limiter_destroy> raw_;
};

}  // namespace AudioCore
