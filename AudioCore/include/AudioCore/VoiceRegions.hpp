#pragma once
// The voice regions of a slot as half-open frame ranges.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Decoder.hpp"
#include "AudioCore/Sources.hpp"

namespace AudioCore {

struct FrameRange {
  std::int64_t start = 0;
  std::int64_t end = 0;  // the frame after the last
  bool operator==(const FrameRange&) const = default;
};

// `io` when reading the file fails; empty for a closed or empty slot.
std::expected<std::vector<FrameRange>, AudioError> voiceRegions(const Sources& sources, std::uint32_t slot);
// The same for any file the decoder reads, from where it stands to its end (the decoder is read
// through); `format` when decoding fails.
std::expected<std::vector<FrameRange>, AudioError> voiceRegions(Decoder& decoder);

// The same for a recording measured a little at a time: the levels of its whole blocks of 480
// mono frames (a last part block is left out), then the regions from all of them.
inline constexpr std::int64_t voiceBlock = 480;
std::vector<float> voiceLevels(std::span<const float> samples);
std::vector<FrameRange> voiceRegions(std::span<const float> levels, std::int64_t frames);

}  // namespace AudioCore
