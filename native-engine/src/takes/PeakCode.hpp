#pragma once
// Encoding of one sample extreme into a peaks file's 16-bit field.
#include <cmath>
#include <cstdint>

namespace cv {

inline constexpr std::uint32_t kPeakBlockFrames = 256;
inline constexpr std::int64_t kPeaksHeaderBytes = 16;

inline std::int16_t peak_encode(float x) {
  if (std::isnan(x)) return 0;
  if (x < -1.0f) return -32767;
  const double v = std::nearbyint(static_cast<double>(std::fmin(x, 1.0f)) * 32767.0);  // ties to even
  return static_cast<std::int16_t>(v);                                                 // v lies in [-32767, 32767]
}

// The 16-byte header: "CVPK", version 1, 256 frames per block, reserved 0.
void peaks_header(unsigned char out[16]);

}  // namespace cv
