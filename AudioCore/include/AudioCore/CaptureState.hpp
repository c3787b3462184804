#pragma once
// A snapshot of a capture for screens and the recorder.
#include <cstdint>
#include <vector>

namespace AudioCore {

struct CaptureState {
  bool recording = false;  // recording, and the device's rate has not changed
  bool deviceLost = false;
  bool rateChanged = false;
  std::int64_t framesWritten = 0;
  std::int64_t dropped = 0;
  std::int64_t writeErrors = 0;
  std::vector<float> levels;  // one per source
  bool operator==(const CaptureState&) const = default;
};

}  // namespace AudioCore
