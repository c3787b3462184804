#pragma once
#include <optional>

namespace StudioAudio {

// The loudness a finished file aims at, in LUFS; without one only the peak limit applies.
struct ExportTarget {
  std::optional<double> loudness;
  bool operator==(const ExportTarget&) const = default;
};

}  // namespace StudioAudio
