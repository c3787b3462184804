#pragma once
// What a local audio or movie file holds, read by the engine's media probe from its
// container without decoding: duration, first audio track's rate, a picture, metadata.
#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AudioCore/AudioCore.hpp"

namespace AudioCore {

struct MediaInfo {
  bool hasAudio = false;     // an audio track with a known sample rate
  bool hasDuration = false;  // seconds is known
  bool hasPicture = false;   // a sized video track that is not attached cover art
  double seconds = 0;
  double audioRate = 0;  // Hz
  // Metadata (key, value): the container's, then the first audio track's.
  std::vector<std::pair<std::string, std::string>> tags;

  // `io` for a missing file, `format` for one the engine does not open.
  static std::expected<MediaInfo, AudioError> read(const std::filesystem::path& file);
};

}  // namespace AudioCore
