#pragma once
// A loudness meter over 48 kHz float frames, mono or stereo.
#include <cstdint>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Loudness.hpp"

namespace AudioCore {

class Meter {
 public:
  // channels 0 or 1 measure mono, more stereo; outside 0 ... 2³² − 1 stops the program.
  explicit Meter(std::int64_t channels);
  ~Meter();
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;

  void add(const float* samples, std::int64_t frames);
  Loudness result() const;

  cv_meter* const raw;
};

}  // namespace AudioCore
