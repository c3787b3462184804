#pragma once
// One channel's stream of true-peak values: one value per sample, 16 samples late.
#include <cstddef>
#include <cstdint>

#include "TruePeak.hpp"

namespace cv {

class PeakStream {
 public:
  // Samples handled per step of a block; bounds the stack buffer of a block call.
  static constexpr std::uint32_t kChunk = 512;

  // Takes one sample; returns the true peak of the sample 16 places back (0 while warming up).
  float push(const TruePeak& tp, float sample);
  // Takes `frames` samples `stride` floats apart and writes, one per sample, the values that
  // pushing them one at a time would return. Allocates nothing.
  void push(const TruePeak& tp, const float* samples, std::size_t stride, std::uint32_t frames, float* peaks);
  // As push, giving only the largest of the values, or `atLeast` when none is larger; the
  // stretches whose values cannot pass `atLeast` are not worked out.
  float pushLargest(const TruePeak& tp, const float* samples, std::size_t stride, std::uint32_t frames, float atLeast);
  // The peaks of the samples still held, without changing the stream.
  float finish(const TruePeak& tp) const;

 private:
  // Takes the first samples while the stream warms up (their values are 0); how many it took.
  std::uint32_t warmUp(const float* samples, std::size_t stride, std::uint32_t frames);
  // Calls each(line, first, n) for the samples from `k` on, a step at a time: line[31 ...] are
  // the step's n samples after the 31 before them, with zeros after.
  template <class Each>
  void eachLine(const float* samples, std::size_t stride, std::uint32_t k, std::uint32_t frames, Each each);

  // The last 31 samples of the stream, oldest first, once 17 have come; before that the
  // time before the start mirrors the first samples (x15 ... x1 x0 x1 ... x15).
  float history_[31] = {};
  float held_[16] = {};
  int count_ = 0;
};

}  // namespace cv
