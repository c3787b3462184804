#pragma once
#include <filesystem>

namespace StudioAudio {

// A processed studio-sound file of a voice source, and the linear gain that brings the
// unprocessed recording to the processed file's loudness.
struct MadeSound {
  std::filesystem::path file;
  float lift = 1.0f;
  bool operator==(const MadeSound&) const = default;
};

}  // namespace StudioAudio
