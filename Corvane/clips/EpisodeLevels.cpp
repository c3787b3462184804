/*
 * Turns a sound file into the list of loudness levels behind the bars. `read` decodes into one
 * reused buffer until it is full or the file ends, then hands the filled part to `append`, which
 * adds one level per window. The buffer holds a whole number of windows, so only the file's last
 * window can be short.
 */
#include "EpisodeLevels.hpp"

#include <AudioCore/Decoder.hpp>

#include <algorithm>
#include <cmath>

namespace Corvane {

void EpisodeLevels::append(std::vector<float>& levels, std::span<const float> samples, int channels) {
  const auto perFrame = static_cast<std::size_t>(std::max(channels, 1));
  const std::size_t frames = samples.size() / perFrame;
  const auto step = static_cast<std::size_t>(window);
  for (std::size_t start = 0; start < frames; start += step) {
    const std::size_t end = std::min(start + step, frames);
    double sum = 0;
    for (std::size_t i = start * perFrame; i < end * perFrame; ++i) sum += double(samples[i]) * double(samples[i]);
    // Divides by the samples really summed, so a short last window is not made quieter.
    const double mean = sum / double((end - start) * perFrame);
    // The floor keeps log10 away from zero on pure silence. A mean square of 0.01 is -20 dB, and
    // (-20 + 54) / 48 gives about 0.71.
    const double level = (10.0 * std::log10(std::max(mean, 1e-12)) + 54.0) / 48.0;
    levels.push_back(static_cast<float>(std::clamp(level, 0.0, 1.0)));
  }
}

std::expected<std::vector<float>, EpisodeLevels::Unreadable> EpisodeLevels::read(const std::filesystem::path& file,
                                                                                  std::stop_token stop) {
  auto decoder = AudioCore::Decoder::open(file);
  if (!decoder) return std::unexpected(Unreadable{decoder.error()});
  if (decoder->channels < 1) return std::unexpected(Unreadable{});
  const auto channels = static_cast<std::size_t>(decoder->channels);
  std::vector<float> levels;
  // The extra one leaves room for a short last window: 1,700 frames give 1700 / 800 = 2, plus 1,
  // for 3 levels.
  levels.reserve(static_cast<std::size_t>(std::max<std::int64_t>(decoder->frames, 0) / window + 1));
  // One second at a time, however long the episode.
  std::vector<float> buffer(static_cast<std::size_t>(window * windowsPerBuffer) * channels);
  constexpr std::int64_t second = window * windowsPerBuffer;
  while (true) {
    if (stop.stop_requested()) return std::unexpected(Unreadable{std::nullopt, true});
    // A whole second unless the file ends, so windows never straddle two reads.
    std::int64_t filled = 0;
    while (filled < second) {
      auto read = decoder->read(buffer.data() + static_cast<std::size_t>(filled) * channels, second - filled);
      if (!read) return std::unexpected(Unreadable{read.error()});
      if (*read <= 0) break;
      filled += *read;
    }
    if (filled == 0) break;
    append(levels, std::span<const float>(buffer).first(static_cast<std::size_t>(filled) * channels), decoder->channels);
    if (filled < second) break;
  }
  return levels;
}

}  // namespace Corvane
