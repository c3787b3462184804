#pragma once
// The system's loudness reading: BS.1770-4 at 48 kHz. A loudness or peak that does not
// exist is minus infinity; a range or echo that cannot be computed is 0.
#include <cstdint>

#include "cv_loudness.h"

namespace AudioCore {

struct Loudness {
  double integrated = 0;  // LUFS
  double truePeak = 0;    // dBTP
  double samplePeak = 0;  // dBFS
  double range = 0;       // LU
  double floor = 0;       // dB
  double echo = 0;        // seconds
  std::int64_t frames = 0;

  static Loudness from(const cv_loudness& r) {
    return {r.integrated, r.true_peak, r.sample_peak, r.range, r.floor, r.echo, r.frames};
  }
  bool operator==(const Loudness&) const = default;
};

}  // namespace AudioCore
