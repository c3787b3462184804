#pragma once
// The engine's one lock-free single-producer/single-consumer ring of interleaved frames.
// Indices only grow; frame index i lives at slot i & mask. The producer alone stores
// `write`, the consumer alone stores `read` (release), each loading the other's (acquire).
// The producer may write frames [write, read + frames()); the consumer may read
// [read, write).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace cv {

class Ring {
 public:
  // `frames` must be a power of two.
  Ring(std::int64_t frames, std::uint32_t channels)
      : data_(new float[static_cast<std::size_t>(frames) * channels]()), mask_(frames - 1), channels_(channels) {}

  std::int64_t frames() const { return mask_ + 1; }
  std::uint32_t channels() const { return channels_; }
  float* frame(std::int64_t index) { return data_.get() + (index & mask_) * channels_; }
  const float* frame(std::int64_t index) const { return data_.get() + (index & mask_) * channels_; }
  // Copies n interleaved frames in at index, wrapping at the end of the storage.
  void put(std::int64_t index, const float* from, std::int64_t n) {
    const std::int64_t at = index & mask_;
    const std::int64_t first = n < frames() - at ? n : frames() - at;
    std::memcpy(frame(index), from, bytes(first));
    if (first < n) std::memcpy(data_.get(), from + first * channels_, bytes(n - first));
  }

  std::atomic<std::int64_t> write{0};
  std::atomic<std::int64_t> read{0};

 private:
  std::size_t bytes(std::int64_t n) const { return static_cast<std::size_t>(n) * channels_ * sizeof(float); }
  std::unique_ptr<float[]> data_;
  std::int64_t mask_;
  std::uint32_t channels_;
};

}  // namespace cv
