#pragma once
#include <cstdint>
#include <span>

namespace StudioAudio {

// The channels of a take from the "desc" chunk among its first bytes: 1 or 2; 1 when the chunk is
// missing or names another count. The engine writes one take per input channel, and a rare
// two-channel take is heard as the mean of its channels.
std::uint32_t takeChannels(std::span<const std::uint8_t> bytes);

}  // namespace StudioAudio
