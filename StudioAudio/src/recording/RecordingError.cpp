/*
 * Turns a recording error into one line of text that tells a failed note document from a failed
 * audio operation.
 */
#include "StudioAudio/recording/RecordingError.hpp"

namespace StudioAudio {

std::string RecordingError::description() const {
  if (kind == Kind::document) return "recording note: " + document.description();
  // Indexed by the numeric value of `audio`, so the order here must follow that enum.
  static constexpr const char* names[] = {"io", "format", "device", "argument", "state", "permission"};
  return std::string("audio: ") + names[static_cast<int>(audio)];
}

}  // namespace StudioAudio
