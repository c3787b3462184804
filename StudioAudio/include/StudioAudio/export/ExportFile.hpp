#pragma once
#include <filesystem>

#include "StudioAudio/export/ExportFormat.hpp"

namespace StudioAudio {

// One requested delivery file: where it must end up, and its format.
struct ExportFile {
  std::filesystem::path url;
  ExportFormat format;
  bool operator==(const ExportFile&) const = default;
};

}  // namespace StudioAudio
