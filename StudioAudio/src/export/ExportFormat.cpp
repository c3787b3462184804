/*
 * Maps a delivery format to its extension, peak margin and writer settings, with the WAV answer
 * for a value outside the enum.
 */
#include "StudioAudio/export/ExportFormat.hpp"

namespace StudioAudio {

std::string_view fileExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::wav:
      return "wav";
    case ExportFormat::m4a:
      return "m4a";
    case ExportFormat::mp3:
      return "mp3";
  }
  return "wav";
}

double peakMargin(ExportFormat format) {
  switch (format) {
    case ExportFormat::wav:
      return 0.05;
    case ExportFormat::m4a:
      return 0.5;
    case ExportFormat::mp3:
      return 0.9;
  }
  return 0.05;
}

AudioCore::FileWriter::Kind writerKind(ExportFormat format, std::int64_t length) {
  using Kind = AudioCore::FileWriter::Kind;
  switch (format) {
    case ExportFormat::wav:
      // Plain WAV headers count bytes in 32 bits, so more than wavFrames frames go to RF64;
      // exactly wavFrames stays plain.
      return length > wavFrames ? Kind::Rf64() : Kind::Wav();
    case ExportFormat::m4a:
      return Kind::M4a(m4aBitrate);
    case ExportFormat::mp3:
      return Kind::Mp3(mp3Bitrate);
  }
  return Kind::Wav();
}

}  // namespace StudioAudio
