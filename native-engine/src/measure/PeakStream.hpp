#pragma once
// One channel's stream of true-peak values: one value per sample, 16 samples late.
#include "TruePeak.hpp"

namespace cv {

class PeakStream {
 public:
  // Takes one sample; returns the true peak of the sample 16 places back (0 while warming up).
  float push(const TruePeak& tp, float sample);
  // The peaks of the samples still held, without changing the stream.
  float finish(const TruePeak& tp) const;

 private:
  float centre_peak(const TruePeak& tp) const;

  // The last 32 samples, newest at `pos`, stored twice so a window never wraps.
  double ring_[64] = {};
  int pos_ = 0;
  float held_[17] = {};
  int count_ = 0;
};

}  // namespace cv
