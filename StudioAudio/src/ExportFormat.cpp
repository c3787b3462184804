/*
 * Maps each export format to its file extension, its peak margin in decibels and the writer
 * settings, with WAV values as the fallback.
 */
#include "StudioAudio/ExportFormat.hpp"

#include "cv_files.h"

namespace StudioAudio {

std::string_view fileExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::wav: return "wav";
    case ExportFormat::m4a: return "m4a";
    case ExportFormat::mp3: return "mp3";
  }
  return "wav";
}

double peakMargin(ExportFormat format) {
  switch (format) {
    case ExportFormat::wav: return 0.05;
    case ExportFormat::m4a: return 0.5;
    case ExportFormat::mp3: return 0.9;
  }
  return 0.05;
}

WriterKind writerKind(ExportFormat format, std::int64_t length) {
  switch (format) {
    // Plain WAV keeps its sizes in 32 bits, so longer exports use RF64; a length of exactly
    // wavFrames is still WAV.
    case ExportFormat::wav: return {length > wavFrames ? CV_WRITER_RF64 : CV_WRITER_WAV, 0};
    case ExportFormat::m4a: return {CV_WRITER_M4A, m4aBitrate};
    case ExportFormat::mp3: return {CV_WRITER_MP3, mp3Bitrate};
  }
  return {CV_WRITER_WAV, 0};
}

}  // namespace StudioAudio
