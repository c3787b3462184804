#pragma once
// The delivery formats of an export and what each asks of the finishing.
#include <cstdint>
#include <string_view>

#include "AudioCore/FileWriter.hpp"

namespace StudioAudio {

enum class ExportFormat { wav, m4a, mp3 };

// The longest stereo 24-bit file whose RIFF size field still fits 32 bits: floor((2^32 - 36) / 6).
inline constexpr std::int64_t wavFrames = 715827876;
inline constexpr std::uint32_t m4aBitrate = 192000;
inline constexpr std::uint32_t mp3Bitrate = 128000;

// "wav", "m4a", "mp3".
std::string_view fileExtension(ExportFormat format);
// The true-peak margin in dB taken off the limiter's first ceiling: 0.05, 0.5, 0.9.
double peakMargin(ExportFormat format);

// The writer of a format; WAV longer than `wavFrames` is written as RF64.
AudioCore::FileWriter::Kind writerKind(ExportFormat format, std::int64_t length);

}  // namespace StudioAudio
