#pragma once
// The BS.1770-4 loudness meter behind cv_meter.
#include <cstdint>
#include <vector>

#include "Biquad.hpp"
#include "PeakStream.hpp"
#include "TruePeak.hpp"
#include "cv_loudness.h"

namespace cv {

class LoudnessMeter {
 public:
  explicit LoudnessMeter(std::uint32_t channels);

  void add(const float* samples, std::uint32_t frames);
  cv_loudness result() const;

  std::uint32_t channels() const { return channels_; }
  // Unweighted energies of the complete 10-ms blocks (sum over channels of x²).
  const std::vector<double>& shortBlocks() const { return blocks10_; }
  double floor() const;
  double samplePeak() const;

 private:
  std::uint32_t channels_;
  Biquad shelf_[2];
  Biquad highPass_[2];
  PeakStream peaks_[2];
  TruePeak tp_;
  std::vector<double> blocks100_;
  std::vector<double> blocks10_;
  double sumK_ = 0, sumPlain_ = 0;
  std::uint32_t count100_ = 0, count10_ = 0;
  float truePeakMax_ = 0, sampleMax_ = 0;
  std::int64_t frames_ = 0;
};

// Decay time in seconds of the falls in a list of 10-ms block energies; 0 when it
// cannot be estimated.
double room_echo(const std::vector<double>& energies, std::uint32_t channels, double reference, int minimumDecays);

}  // namespace cv
