/*
 * Loads a clip's sound into memory and prepares it for the writer. The file is decoded a second at
 * a time into one interleaved buffer, which is then faded in place. The levels are measured after
 * the fades, so the sound bars rise and sink with what is heard.
 */
#include "ClipSound.hpp"

#include <AudioCore/Decoder.hpp>

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {
constexpr double decodedRate = 48000;  // the decoder gives 48 kHz whatever the file holds
}

std::expected<ClipSound, ClipSound::Unreadable> ClipSound::read(const std::filesystem::path& file) {
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return std::unexpected(Unreadable{decoder.error()});
  ClipSound sound;
  sound.channels = decoder->channels;
  sound.rate = decodedRate;
  if (sound.channels < 1) return std::unexpected(Unreadable{});
  constexpr std::int64_t chunk = 48000;
  // The decoder counts in frames while the buffer counts in floats, so sizes here and in the
  // insert below are multiplied by the channels.
  std::vector<float> buffer(static_cast<std::size_t>(chunk * sound.channels));
  while (true) {
    auto read = decoder->read(buffer.data(), chunk);
    if (!read) return std::unexpected(Unreadable{read.error()});
    if (*read <= 0) break;
    sound.samples.insert(sound.samples.end(), buffer.begin(), buffer.begin() + *read * sound.channels);
  }
  if (sound.samples.empty()) return std::unexpected(Unreadable{});
  fade(sound.samples, sound.channels, sound.rate);
  sound.levels = levelsOf(sound.samples, sound.channels, sound.rate);
  return sound;
}

// Needs at least one channel, since it divides by the count. At 48 kHz the fades last 1440 and
// 9600 frames, so frame 720 of a long clip gets a gain of 0.5, and the first and last frames are
// silent. A clip shorter than a fade gets a ramp of its own length.
void ClipSound::fade(std::span<float> samples, int channels, double rate) {
  const auto count = static_cast<std::int64_t>(samples.size()) / channels;
  const auto fadeIn = static_cast<std::int64_t>(rate * 0.03);
  const auto fadeOut = static_cast<std::int64_t>(rate * 0.2);
  const std::int64_t inFrames = std::min(count, fadeIn);
  const std::int64_t outFrames = std::min(count, fadeOut);
  const std::int64_t outStart = count - outFrames;
  for (std::int64_t i = 0; i < count; ++i) {
    const float in = i < fadeIn ? static_cast<float>(i) / static_cast<float>(inFrames) : 1.0f;
    const float out = i >= outStart ? static_cast<float>(count - 1 - i) / static_cast<float>(outFrames) : 1.0f;
    const float gain = std::min(in, out);
    if (gain < 1.0f)
      for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(i * channels + c)] *= gain;
  }
}

// At 48 kHz in stereo a window is 800 frames, or 1600 floats, and the last may be shorter and is
// averaged over its own size.
std::vector<float> ClipSound::levelsOf(std::span<const float> samples, int channels, double rate) {
  const auto window = static_cast<std::size_t>(channels) * static_cast<std::size_t>(rate / 60);
  // At least 1, or the loop below would not advance at rates under 60.
  const std::size_t step = std::max<std::size_t>(window, 1);
  std::vector<float> levels;
  levels.reserve(samples.size() / step + 1);
  for (std::size_t start = 0; start < samples.size(); start += step) {
    const std::size_t end = std::min(start + step, samples.size());
    float sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += samples[i] * samples[i];
    const float mean = sum / static_cast<float>(std::max<std::size_t>(end - start, 1));
    // A mean square of 0.01 is -20 dB and gives 34 / 48, about 0.71. The floor of 1e-12 keeps
    // silence away from the logarithm of zero; it comes out negative and is clamped to 0.
    const float level = (10.0f * std::log10(std::max(mean, 1e-12f)) + 54.0f) / 48.0f;
    levels.push_back(std::clamp(level, 0.0f, 1.0f));
  }
  return levels;
}

}  // namespace Corvane
