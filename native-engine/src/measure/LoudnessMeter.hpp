#pragma once
// The BS.1770-4 loudness meter behind cv_meter.
#include <cstdint>
#include <vector>

#include "KWeighting.hpp"
#include "PeakStream.hpp"
#include "TruePeak.hpp"
#include "cv_loudness.h"

namespace cv {

class LoudnessMeter {
 public:
  // Without `truePeak`, the true peak is not worked out and reads as NaN.
  explicit LoudnessMeter(std::uint32_t channels, bool truePeak = true);

  void add(const float* samples, std::uint32_t frames);
  cv_loudness result() const;

  std::uint32_t channels() const { return channels_; }
  // Unweighted energies of the complete 10-ms blocks (sum over channels of x²).
  const std::vector<double>& shortBlocks() const { return blocks10_; }
  double floor() const;
  double samplePeak() const;

 private:
  static constexpr std::uint32_t kGroup = KWeighting::kGroup;

  std::uint32_t channels_;
  bool truePeak_;
  KState states_[2];
  PeakStream peaks_[2];
  TruePeak tp_;
  std::vector<double> blocks100_;
  std::vector<double> blocks10_;
  // Each channel's samples of the step, after those of the last call's incomplete group (the
  // filter takes whole groups of frames, counted from the first, so that the values do not
  // depend on how the stream was cut into calls). No block ends inside a group.
  float planes_[2][PeakStream::kChunk + kGroup] = {};
  std::uint32_t held_ = 0;
  // Sums of the block under way, one per frame of a group.
  double laneK_[kGroup] = {}, lanePlain_[kGroup] = {};
  std::uint32_t groups10_ = 0, blocks10In100_ = 0;
  float truePeakMax_ = 0, sampleMax_ = 0;
  std::int64_t frames_ = 0;
};

// Decay time in seconds of the falls in a list of 10-ms block energies; 0 when it
// cannot be estimated.
double room_echo(const std::vector<double>& energies, std::uint32_t channels, double reference, int minimumDecays);

}  // namespace cv
