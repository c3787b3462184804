// What live dictation reads of a growing take's CAF header: where the samples start and how many
// channels a frame has.
#include <cstring>
#include <limits>
#include <optional>

#include "StudioAudio/dictation/Dictation.hpp"
#include "TakeChannels.hpp"

namespace StudioAudio {
namespace {

std::uint64_t bigEndian(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// The position of the first chunk of the given type among the bytes, or nothing when the chunk
// headers before it leave the bytes or run past the largest file offset.
std::optional<std::uint64_t> chunk(std::span<const std::uint8_t> bytes, const char* type) {
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "caff", 4) != 0) return std::nullopt;
  std::uint64_t at = 8;
  while (at + 12 <= bytes.size()) {
    if (std::memcmp(bytes.data() + at, type, 4) == 0) return at;
    std::uint64_t size = bigEndian(bytes.data() + at + 4, 8);
    constexpr std::uint64_t largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (size > largest - at - 12) return std::nullopt;
    at += 12 + size;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> Dictation::audioStart(std::span<const std::uint8_t> bytes) {
  // The data chunk's size is not read: it is -1 while the take grows.
  auto data = chunk(bytes, "data");
  if (!data) return std::nullopt;
  return *data + 16;
}

std::uint32_t takeChannels(std::span<const std::uint8_t> bytes) {
  auto desc = chunk(bytes, "desc");
  if (!desc || *desc + 12 + 28 > bytes.size()) return 1;
  auto channels = bigEndian(bytes.data() + *desc + 12 + 24, 4);
  return channels == 2 ? 2 : 1;
}

}  // namespace StudioAudio
