/*
 * Measures a sound check recording: its first channel is read block by block and fed to a room
 * meter, the early part as silence and the rest as voice. The meter collects across blocks, and
 * its reading is taken once the file has ended.
 */
#include "StudioAudio/recording/SoundCheckReading.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/RoomMeter.hpp"

namespace StudioAudio {

namespace {

constexpr std::int64_t blockFrames = 4800;  // a tenth of a second

// Infinite or undefined levels become none, so the sound check holds only real numbers.
std::optional<double> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// `settle` and `quiet` are frame positions: frames before `settle` are skipped, those up to
// `quiet` count as silence, those from `quiet` on as voice.
std::expected<VezuveVor::SoundCheck, SoundCheckError> readSoundCheck(const std::filesystem::path& file,
                                                                     std::int64_t settle, std::int64_t quiet,
                                                                     const std::string& mic, const std::string& micName,
                                                                     std::stop_token stop) {
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return std::unexpected(SoundCheckError{SoundCheckError::Kind::audio, decoder.error()});
  AudioCore::RoomMeter meter;
  // At least 1, so the buffer isn't empty and the stride below isn't 0.
  const auto channels = static_cast<std::size_t>(std::max(decoder->channels, 1));
  std::vector<float> frames(channels * blockFrames);
  std::vector<float> first(blockFrames);
  std::int64_t position = 0;
  for (;;) {
    if (stop.stop_requested()) return std::unexpected(SoundCheckError{SoundCheckError::Kind::cancelled});
    auto read = decoder->read(frames.data(), blockFrames);
    if (!read) return std::unexpected(SoundCheckError{SoundCheckError::Kind::audio, read.error()});
    const std::int64_t n = *read;
    if (n == 0) break;
    for (std::int64_t i = 0; i < n; ++i)
      first[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(i) * channels];
    const std::int64_t end = position + n;
    // A block can straddle a border, so each part is cut to the block and its offset taken from
    // `position`. With `settle` 6000 and `quiet` 12000, block 9600 to 14400 gives 2400 frames to
    // the silence and, from offset 2400, 2400 to the voice.
    const std::int64_t toneFrom = std::max(position, settle), toneTo = std::min(quiet, end);
    if (toneFrom < toneTo) meter.quiet(first.data() + (toneFrom - position), toneTo - toneFrom);
    const std::int64_t voiceFrom = std::max(position, quiet);
    if (voiceFrom < end) meter.voice(first.data() + (voiceFrom - position), end - voiceFrom);
    position = end;
  }
  const AudioCore::RoomReading reading = meter.result();
  return VezuveVor::SoundCheck{mic,
                               micName,
                               finite(reading.noise),
                               reading.hum,
                               finite(reading.voice),
                               finite(reading.voicePeak),
                               reading.spoken,
                               reading.echo};
}

}  // namespace StudioAudio
