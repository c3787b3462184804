/*
 * Describes an import failure by its kind: an audio error code, the file system's own message, or
 * a cancellation.
 */
#include "StudioAudio/ImportError.hpp"

namespace StudioAudio {

std::string ImportError::description() const {
  switch (kind) {
    case Kind::audio: return "audio error " + std::to_string(static_cast<int>(audio));
    case Kind::files: return files.message();
    case Kind::cancelled: return "cancelled";
  }
  return "import error";
}

}  // namespace StudioAudio
