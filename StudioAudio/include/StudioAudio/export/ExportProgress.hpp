#pragma once

namespace StudioAudio {

// How far an export is: the fraction of the whole job, and whether studio sound is being made.
struct ExportProgress {
  double done = 0;
  bool makingSound = false;
  bool operator==(const ExportProgress&) const = default;
};

}  // namespace StudioAudio
