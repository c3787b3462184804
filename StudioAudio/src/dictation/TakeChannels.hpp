#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace StudioAudio {

// The channels of a take from the "desc" chunk among its first bytes: 1 or 2; 1 when the chunk is
// missing or names another count. The engine writes one take per input channel, and a rare
// two-channel take is heard as the mean of its channels.
std::uint32_t takeChannels(std::span<const std::uint8_t> bytes);

// A take's little-endian 32-bit float samples, `channels` to a frame, as one channel (the mean).
inline void monoSamples(const std::uint8_t* bytes, std::size_t frames, std::uint32_t channels, std::vector<float>& out) {
  out.resize(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (std::uint32_t c = 0; c < channels; ++c) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, bytes + (f * channels + c) * 4, 4);
      if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
      sum += std::bit_cast<float>(bits);
    }
    out[f] = channels == 1 ? sum : sum / float(channels);
  }
}

}  // namespace StudioAudio
