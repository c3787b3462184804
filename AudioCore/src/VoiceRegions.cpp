#include "AudioCore/VoiceRegions.hpp"

#include "cv_regions.h"

namespace AudioCore {

std::expected<std::vector<FrameRange>, AudioError> voiceRegions(const Sources& sources, std::uint32_t slot) {
  std::vector<cv_region> regions(4096);
  std::int32_t n = cv_voice_regions(sources.raw(), slot, regions.data(), static_cast<std::uint32_t>(regions.size()));
  if (n > static_cast<std::int32_t>(regions.size())) {
    regions.resize(static_cast<std::size_t>(n));
    n = cv_voice_regions(sources.raw(), slot, regions.data(), static_cast<std::uint32_t>(regions.size()));
  }
  if (n < 0) return std::unexpected(AudioError::io);
  std::vector<FrameRange> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(regions.size()); ++i)
    out.push_back({regions[static_cast<std::size_t>(i)].start, regions[static_cast<std::size_t>(i)].end});
  return out;
}

}  // namespace AudioCore
