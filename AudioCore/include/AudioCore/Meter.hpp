#pragma once
// A loudness meter over 48 kHz float frames, mono or stereo.
#include <cstdint>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "AudioCore/Loudness.hpp"

namespace AudioCore {

class Meter {
 public:
  // What a reading holds: every figure, or all but the true peak (NaN), most of the work.
  enum class Peak { truePeak, samplePeakOnly };

  // channels 0 or 1 measure mono, more stereo; outside 0 ... 2³² − 1 stops the program.
  explicit Meter(std::int64_t channels, Peak peak = Peak::truePeak);

  void add(const float* samples, std::int64_t frames);
  Loudness result() const;

  cv_meter* raw() const { return raw_.get(); }

 private:
  Handle<cv_meter, &cv_meter_destroy> raw_;
};

}  // namespace AudioCore
