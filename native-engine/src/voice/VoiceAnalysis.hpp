#pragma once
// The measuring half of the voice chain: K-weighted levels, brightness and sibilance of
// 10-ms blocks, and what the output pass derives from them (gain curve, de-esser and
// compressor thresholds).
#include <cstdint>
#include <vector>

#include "measure/Biquad.hpp"

namespace cv {

struct VoiceAmounts {
  std::int32_t clean = 0, room = 0, breaths = 0, tone = 0, deess = 0, level = 0, compress = 0, speech = 0;
};

class VoiceAnalysis {
 public:
  explicit VoiceAnalysis(std::int64_t frames);

  void add(double x);
  // Closes the partial block and derives the curve and thresholds.
  void finish(const VoiceAmounts& amounts);

  std::vector<float> gainCurve;
  double deessThreshold = 6;
  double compressThreshold = 0;
  // What the derivation found, for inspection.
  double floor = -200, top = -200, threshold = -60, speechLevel = -200;

  std::vector<float> levels, brightness, sibilance;

 private:
  void closeBlock(double count);

  Biquad kShelf_ = k_weighting_shelf();
  Biquad kHighPass_ = k_weighting_high_pass();
  Biquad bright_ = Biquad::make(0.8308980212742373, -1.6617960425484746, 0.8308980212742373, -1.6329931618554523,
                                0.6905989232414971);
  Biquad sibilant_ = Biquad::make(0.6574551914912297, -1.3149103829824593, 0.6574551914912297, -1.1939133677205782,
                                  0.4359073982443405);
  double sums_[4] = {};
  std::int64_t count_ = 0;
};

}  // namespace cv
