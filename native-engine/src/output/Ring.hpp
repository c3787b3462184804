#pragma once
// A single-producer/single-consumer ring of stereo frames. Indices only grow; frame
// index i lives at frame slot i & mask and holds timeline frame base + i.
#include <atomic>
#include <cstdint>
#include <memory>

namespace cv {

struct Ring {
  std::unique_ptr<float[]> data;
  std::int64_t capacity = 0;  // floats
  std::int64_t mask = 0;      // frames - 1
  std::atomic<std::int64_t> write{0};  // stored by the mixer thread only
  std::atomic<std::int64_t> read{0};   // stored by the render callback only
  std::int64_t base = 0;
  std::int64_t end = 0;

  explicit Ring(std::int64_t frames) : data(new float[static_cast<std::size_t>(frames * 2)]()), capacity(frames * 2), mask(frames - 1) {}
  std::int64_t frames() const { return mask + 1; }
  const float* frame(std::int64_t index) const { return data.get() + (index & mask) * 2; }
};

}  // namespace cv
