#pragma once
// Look-ahead true-peak limiter: gain, 4x peak detection, 240-frame hold and ramp, 50-ms release.
#include <array>
#include <cstdint>

#include "PeakStream.hpp"
#include "TruePeak.hpp"

namespace cv {

class Limiter {
 public:
  static constexpr std::uint32_t kLatency = 255;

  Limiter(std::uint32_t channels, float gain, float ceiling);
  void process(const float* input, float* output, std::uint32_t frames);
  std::uint32_t channels() const { return channels_; }

 private:
  static constexpr int kHold = 240;
  static constexpr int kDelay = 256;

  std::uint32_t channels_;
  float gain_;
  float ceiling_;
  double release_;
  TruePeak tp_;
  PeakStream peaks_[2];
  // One step of a block: the gained input per channel and its true peaks.
  std::array<float, PeakStream::kChunk * 2> scaled_{};
  std::array<float, PeakStream::kChunk * 2> truePeaks_{};
  std::array<float, kDelay * 2> delay_{};
  // Sliding minimum over the last 240 needed gains: a ring of (frame, gain), rising gains.
  std::array<std::int64_t, kDelay> holdFrame_{};
  std::array<float, kDelay> holdGain_{};
  int holdHead_ = 0, holdSize_ = 0;
  std::array<double, kHold> smooth_{};
  int smoothPos_ = 0;
  double smoothSum_ = 240.0;
  double g_ = 1.0;
  float previousNeeded_ = 1.0f;
  std::int64_t frame_ = 0;
};

}  // namespace cv
