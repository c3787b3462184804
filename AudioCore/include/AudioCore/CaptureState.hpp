#pragma once
// A snapshot of a capture for screens and the recorder.
#include <cstdint>
#include <vector>

namespace AudioCore {

struct CaptureState {
  bool recording = false;
  bool deviceLost = false;
  // Frames (at 48 kHz, from the take's start) where another program changed the input's
  // stream; the take went on in the new format.
  std::vector<std::int64_t> changedAt;
  std::int64_t framesWritten = 0;
  std::int64_t dropped = 0;
  std::int64_t writeErrors = 0;
  std::vector<float> levels;  // one per source
  bool operator==(const CaptureState&) const = default;
};

}  // namespace AudioCore
