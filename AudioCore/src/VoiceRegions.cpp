#include "AudioCore/VoiceRegions.hpp"

#include <algorithm>

#include "cv_regions.h"

namespace AudioCore {
namespace {

std::vector<FrameRange> ranges(const std::vector<cv_region>& regions, std::int32_t n) {
  std::vector<FrameRange> out;
  const std::size_t count = std::min(static_cast<std::size_t>(n), regions.size());
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back({regions[i].start, regions[i].end});
  return out;
}

}  // namespace

std::expected<std::vector<FrameRange>, AudioError> voiceRegions(const Sources& sources, std::uint32_t slot) {
  std::vector<cv_region> regions(4096);
  std::int32_t n = cv_voice_regions(sources.raw(), slot, regions.data(), static_cast<std::uint32_t>(regions.size()));
  if (n > static_cast<std::int32_t>(regions.size())) {
    regions.resize(static_cast<std::size_t>(n));
    n = cv_voice_regions(sources.raw(), slot, regions.data(), static_cast<std::uint32_t>(regions.size()));
  }
  if (n < 0) return std::unexpected(AudioError::io);
  return ranges(regions, n);
}

std::expected<std::vector<FrameRange>, AudioError> voiceRegions(Decoder& decoder) {
  // A region is a tenth of a second or longer and the pauses between them longer still, so a
  // file's length (the decoder's estimate, with room to spare) bounds how many there are.
  const std::int64_t most = std::clamp<std::int64_t>(decoder.frames / 4800 + 4096, 4096, INT32_MAX);
  std::vector<cv_region> regions(static_cast<std::size_t>(most));
  const std::int32_t n = cv_voice_regions_decoded(decoder.raw(), static_cast<std::uint32_t>(decoder.channels),
                                                  regions.data(), static_cast<std::uint32_t>(regions.size()));
  if (n < 0) return std::unexpected(AudioError::format);
  return ranges(regions, n);
}

}  // namespace AudioCore

namespace AudioCore {

std::vector<float> voiceLevels(std::span<const float> samples) {
  std::vector<float> levels(samples.size() / std::size_t{voiceBlock});
  cv_voice_levels(samples.data(), static_cast<std::int64_t>(samples.size()), levels.data());
  return levels;
}

std::vector<FrameRange> voiceRegions(std::span<const float> levels, std::int64_t frames) {
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(levels.size(), INT32_MAX));
  // Regions are at least 0.12 s long with pauses between them: a region per two blocks at most.
  std::vector<cv_region> regions(std::size_t{count} / 2 + 1);
  const std::int32_t n =
      cv_voice_regions_of_levels(levels.data(), count, frames, regions.data(), static_cast<std::uint32_t>(regions.size()));
  if (n < 0) return {};
  return ranges(regions, n);
}

}  // namespace AudioCore
