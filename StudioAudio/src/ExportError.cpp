/*
 * Turns an export failure into one line of text chosen by its kind, adding the source id, audio
 * error code or measured levels where the kind carries them.
 */
#include "StudioAudio/ExportError.hpp"

#include <cstdio>

namespace StudioAudio {

std::string ExportError::description() const {
  switch (kind) {
    case Kind::missingSource: return "missing source " + source.value;
    case Kind::audio: return "audio error " + std::to_string(static_cast<int>(audio));
    case Kind::targetMissed: {
      // Both readings are printed to two decimals, and snprintf cuts the text to the buffer rather
      // than overrunning it.
      char text[96];
      std::snprintf(text, sizeof text, "target missed (%.2f LUFS, %.2f dBTP)", integrated, truePeak);
      return text;
    }
    case Kind::nothingToExport: return "nothing to export";
    case Kind::unreadable: return "a source could not be read";
    case Kind::cancelled: return "cancelled";
  }
  return "export error";
}

}  // namespace StudioAudio
