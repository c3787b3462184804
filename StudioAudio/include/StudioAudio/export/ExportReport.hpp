#pragma once
#include <filesystem>

#include "StudioAudio/export/ExportFormat.hpp"
#include "AudioCore/Loudness.hpp"

namespace StudioAudio {

// What one delivered file measured as written.
struct ExportReport {
  std::filesystem::path file;  // the final URL, as requested
  ExportFormat format;
  AudioCore::Loudness loudness;
  int passes;  // writing passes used, 1 to 4
  bool operator==(const ExportReport&) const = default;
};

}  // namespace StudioAudio
