// Voice regions: blocks clearly above the recording's own floor, joined across short
// pauses, stripped of clicks and widened a little.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Reader.hpp"
#include "cv_files.h"
#include "cv_regions.h"

namespace {

constexpr std::int64_t kBlock = 480;
// A whole number of blocks (100), so a chunk boundary never splits one.
constexpr std::int64_t kChunk = 48000;
// Pauses between runs are whole blocks, so 29 blocks (13920 frames) are bridged and 30 (14400) are
// not.
constexpr std::int64_t kMergeGap = 14399;
constexpr std::int64_t kShortest = 5760;
constexpr std::int64_t kMargin = 2400;

// The level of each block in dBFS, reading `read(buffer, most)` (frames read, 0 at the end, -1 on
// failure) until it gives no more; false when a read fails.
template <typename Read>
bool blockLevels(std::uint32_t channels, Read read, std::vector<float>& levels, std::int64_t& frames) {
  std::vector<float> buffer(static_cast<std::size_t>(channels) * kChunk);
  frames = 0;
  for (bool ended = false; !ended;) {
    // Whole chunks, so that every block but the last is whole.
    std::int64_t n = 0;
    // A read may give fewer frames than asked; only 0 means the end, so the chunk is filled by
    // repeated reads.
    while (n < kChunk) {
      const std::int64_t got = read(buffer.data() + n * channels, kChunk - n);
      if (got < 0) return false;
      if (got == 0) {
        ended = true;
        break;
      }
      n += got;
    }
    for (std::int64_t b = 0; b < n; b += kBlock) {
      // Only the final block can be short; it is averaged over its own length.
      const std::int64_t len = std::min(kBlock, n - b);
      double sum = 0;
      const float* p = buffer.data() + b * channels;
      for (std::int64_t i = 0; i < len * channels; ++i) sum += static_cast<double>(p[i]) * p[i];
      // All channels are pooled into one level per block.
      const double rms = std::sqrt(sum / static_cast<double>(channels * len));
      // -180 dB is the level of the 1e-9 limit, and it keeps the logarithm away from zero.
      levels.push_back(rms > 1e-9 ? static_cast<float>(20.0 * std::log10(rms)) : -180.0f);
    }
    frames += n;
  }
  return true;
}

// Blocks above a threshold drawn from the recording's own floor and loudness, joined across
// short pauses; clicks dropped, the rest widened.
int32_t regionsOf(const std::vector<float>& levels, std::int64_t frames, cv_region* out, uint32_t capacity) {
  // Returns how many regions were found, which may exceed capacity; only the first ones that fit
  // are written, and a null out just counts.
  const std::size_t count = levels.size();
  if (count == 0) return 0;
  std::vector<float> sorted = levels;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count / 10), sorted.end());
  const float p10 = sorted[count / 10];
  // Ranking the already reordered copy again is fine, as a rank depends only on the values.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(9 * count / 10), sorted.end());
  const float p90 = sorted[9 * count / 10];
  // A floor of -60 and a loud level of -20 give max(-51, -46) = -46. The fixed 9 dB decides when
  // the two lie less than about 26 dB apart.
  float threshold = std::max(p10 + 9.0f, p10 + 0.35f * (p90 - p10));
  // Keeps faint sounds in a nearly silent recording from counting as voice.
  threshold = std::max(threshold, -55.0f);

  std::vector<cv_region> merged;
  for (std::size_t i = 0; i < count;) {
    if (!(levels[i] > threshold)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < count && levels[j] > threshold) ++j;
    const std::int64_t s = static_cast<std::int64_t>(i) * kBlock;
    // The last block may be short, so its nominal end is cut back to the recording's length.
    const std::int64_t e = std::min<std::int64_t>(static_cast<std::int64_t>(j) * kBlock, frames);
    if (!merged.empty() && s - merged.back().end <= kMergeGap)
      merged.back().end = e;
    else
      merged.push_back({s, e});
    i = j;
  }

  std::int32_t kept = 0;
  for (const auto& r : merged) {
    // Length is judged after joining, so short bursts close together can survive where a lone one
    // under 12 blocks is dropped.
    if (r.end - r.start < kShortest) continue;
    // Kept regions cannot overlap: they lie at least 14400 frames apart and widening takes 4800 of
    // that.
    cv_region widened{r.start <= kMargin ? 0 : r.start - kMargin, std::min(r.end + kMargin, frames)};
    if (out != nullptr && static_cast<std::uint32_t>(kept) < capacity) out[kept] = widened;
    ++kept;
  }
  return kept;
}

}  // namespace

// Gives 0 for a missing or empty source, and CV_ERR_IO when a read fails or an exception is
// caught, as none may cross the C interface.
extern "C" int32_t cv_voice_regions(const cv_sources* sources, uint32_t slot, cv_region* out, uint32_t capacity) {
  try {
    if (sources == nullptr) return 0;
    const std::int64_t frames = cv_sources_frames(sources, slot);
    const std::uint32_t channels = cv_sources_channels(sources, slot);
    if (frames < 1 || channels == 0) return 0;
    auto reader = std::make_unique<cv::Reader>(sources);
    std::int64_t at = 0;
    const auto read = [&](float* buffer, std::int64_t most) -> std::int64_t {
      // Never asks past the known length; reaching it is what ends the level loop.
      const std::int64_t n = std::min(most, frames - at);
      if (n <= 0) return 0;
      if (!reader->read(slot, at, static_cast<std::uint32_t>(n), buffer)) return -1;
      at += n;
      return n;
    };
    std::vector<float> levels;
    levels.reserve(static_cast<std::size_t>(frames / kBlock + 1));
    std::int64_t read_frames = 0;
    if (!blockLevels(channels, read, levels, read_frames)) return CV_ERR_IO;
    return regionsOf(levels, frames, out, capacity);
  } catch (...) {
    return CV_ERR_IO;
  }
}

// The length is not known beforehand here, so the frames counted while reading bound the regions.
extern "C" int32_t cv_voice_regions_decoded(cv_decoder* decoder, uint32_t channels, cv_region* out,
                                            uint32_t capacity) {
  try {
    if (decoder == nullptr || channels == 0) return 0;
    const auto read = [&](float* buffer, std::int64_t most) -> std::int64_t {
      return cv_decoder_read(decoder, buffer, static_cast<uint32_t>(most));
    };
    std::vector<float> levels;
    std::int64_t frames = 0;
    if (!blockLevels(channels, read, levels, frames)) return CV_ERR_IO;
    return regionsOf(levels, frames, out, capacity);
  } catch (...) {
    return CV_ERR_IO;
  }
}

// Takes a single channel and writes count / 480 levels. Samples after the last whole block get no
// level, unlike in blockLevels, which measures a short final block.
extern "C" void cv_voice_levels(const float* samples, int64_t count, float* levels) {
  if (samples == nullptr || levels == nullptr) return;
  for (std::int64_t b = 0; b + kBlock <= count; b += kBlock) {
    double sum = 0;
    for (std::int64_t i = 0; i < kBlock; ++i) sum += static_cast<double>(samples[b + i]) * samples[b + i];
    const double rms = std::sqrt(sum / static_cast<double>(kBlock));
    levels[b / kBlock] = rms > 1e-9 ? static_cast<float>(20.0 * std::log10(rms)) : -180.0f;
  }
}

// Works on levels computed earlier, one per 480 frames; frames limits the region ends and their
// widening.
extern "C" int32_t cv_voice_regions_of_levels(const float* levels, uint32_t count, int64_t frames, cv_region* out,
                                              uint32_t capacity) {
  try {
    if (levels == nullptr || count == 0 || frames < 1) return 0;
    return regionsOf(std::vector<float>(levels, levels + count), frames, out, capacity);
  } catch (...) {
    return CV_ERR_IO;
  }
}
