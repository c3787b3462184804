/*
 * Each frame is scaled by the gain and its true peaks measured; the gain that brings the louder
 * channel down to the ceiling then passes a sliding minimum, a release and a moving average before
 * it multiplies the delayed frame. The channels share that one gain. All state carries over
 * between calls, and the last 255 frames of a stream come out only when as many more are fed in.
 */
#include "Limiter.hpp"

#include <algorithm>
#include <cmath>

#include "cv_limiter.h"

namespace cv {

Limiter::Limiter(std::uint32_t channels, float gain, float ceiling)
    : channels_(channels <= 1 ? 1 : 2), gain_(gain), ceiling_(ceiling), release_(1.0 - std::exp(-1.0 / 2400.0)) {
  // Must agree with smoothSum_, which starts at 240 and is afterwards changed only by differences.
  smooth_.fill(1.0);
}

void Limiter::process(const float* input, float* output, std::uint32_t frames) {
  const std::uint32_t channels = channels_;
  constexpr std::uint32_t chunk = PeakStream::kChunk;
  for (std::uint32_t first = 0; first < frames; first += chunk) {
    const std::uint32_t count = std::min(chunk, frames - first);
    const float* in = input + static_cast<std::size_t>(first) * channels;
    // The whole step is read before any of it is written, so input and output may be one buffer.
    for (std::uint32_t c = 0; c < channels; ++c) {
      float* scaled = scaled_.data() + c * chunk;
      for (std::uint32_t f = 0; f < count; ++f) scaled[f] = in[static_cast<std::size_t>(f) * channels + c] * gain_;
      peaks_[c].push(tp_, scaled, 1, count, truePeaks_.data() + c * chunk);
    }
    float* out = output + static_cast<std::size_t>(first) * channels;
    for (std::uint32_t f = 0; f < count; ++f) {
      const std::int64_t n = frame_;
      const std::size_t at = static_cast<std::size_t>(f) * channels;
      float* slot = &delay_[static_cast<std::size_t>(n % kDelay) * 2];
      float peak = 0;
      for (std::uint32_t c = 0; c < channels; ++c) {
        slot[c] = scaled_[c * chunk + f];
        peak = std::max(peak, truePeaks_[c * chunk + f]);
      }
      float needed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
      float held = std::min(needed, previousNeeded_);
      previousNeeded_ = needed;

      // Entries no lower than the new one expire sooner and can't be the minimum again. Without
      // them the gains rise from head to tail, so the head is the minimum.
      while (holdSize_ > 0) {
        int back = (holdHead_ + holdSize_ - 1) % kDelay;
        if (holdGain_[back] >= held)
          --holdSize_;
        else
          break;
      }
      int tail = (holdHead_ + holdSize_) % kDelay;
      holdFrame_[tail] = n;
      holdGain_[tail] = held;
      ++holdSize_;
      while (holdSize_ > 0 && holdFrame_[holdHead_] <= n - kHold) {
        holdHead_ = (holdHead_ + 1) % kDelay;
        --holdSize_;
      }
      const double m = holdGain_[holdHead_];

      // The gain falls at once but recovers by a fixed fraction of the remaining distance per
      // frame.
      if (g_ > m)
        g_ = m;
      else
        g_ = g_ + (m - g_) * release_;

      // The average turns a drop from 1.0 to 0.5 into a ramp of 240 frames. A sample's peak is
      // known 16 frames late, and 16 + 239 = 255 is the delay, so the ramp ends as that sample
      // comes out.
      smoothSum_ += g_ - smooth_[smoothPos_];
      smooth_[smoothPos_] = g_;
      smoothPos_ = (smoothPos_ + 1) % kHold;
      const float applied = static_cast<float>(smoothSum_ / 240.0);

      if (n >= kLatency) {
        // The slot after the one just written holds frame n - 255: at n = 255 it is slot 0, frame
        // 0.
        const float* oldest = &delay_[static_cast<std::size_t>((n + 1) % kDelay) * 2];
        for (std::uint32_t c = 0; c < channels; ++c) out[at + c] = oldest[c] * applied;
      } else {
        for (std::uint32_t c = 0; c < channels; ++c) out[at + c] = 0.0f;
      }
      ++frame_;
    }
  }
}

}  // namespace cv

struct cv_limiter {
  cv::Limiter limiter;
};

extern "C" {

// Returns null on failure, as no exception may cross into C callers.
cv_limiter* cv_limiter_create(uint32_t channels, float gain, float ceiling) {
  try {
    return new cv_limiter{cv::Limiter(channels, gain, ceiling)};
  } catch (...) {
    return nullptr;
  }
}

uint32_t cv_limiter_latency(const cv_limiter*) { return cv::Limiter::kLatency; }

void cv_limiter_process(cv_limiter* limiter, const float* input, float* output, uint32_t frames) {
  try {
    if (limiter == nullptr || input == nullptr || output == nullptr) return;
    limiter->limiter.process(input, output, frames);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

void cv_limiter_destroy(cv_limiter* limiter) { delete limiter; }
}
