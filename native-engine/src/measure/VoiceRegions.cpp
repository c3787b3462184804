// Voice regions: blocks clearly above the recording's own floor, joined across short
// pauses, stripped of clicks and widened a little.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Reader.hpp"
#include "cv_regions.h"

namespace {

constexpr std::int64_t kBlock = 480;
constexpr std::int64_t kChunk = 48000;
constexpr std::int64_t kMergeGap = 14399;
constexpr std::int64_t kShortest = 5760;
constexpr std::int64_t kMargin = 2400;

}  // namespace

extern "C" int32_t cv_voice_regions(const cv_sources* sources, uint32_t slot, cv_region* out, uint32_t capacity) {
  try {
    if (sources == nullptr) return 0;
    const std::int64_t frames = cv_sources_frames(sources, slot);
    const std::uint32_t channels = cv_sources_channels(sources, slot);
    if (frames < 1 || channels == 0) return 0;

    auto reader = std::make_unique<cv::Reader>(sources);
    std::vector<float> buffer(static_cast<std::size_t>(channels) * kChunk);
    std::vector<float> levels;
    levels.reserve(static_cast<std::size_t>(frames / kBlock + 1));
    for (std::int64_t start = 0; start < frames; start += kChunk) {
      const std::int64_t n = std::min(kChunk, frames - start);
      if (!reader->read(slot, start, static_cast<std::uint32_t>(n), buffer.data())) return CV_ERR_IO;
      for (std::int64_t b = 0; b < n; b += kBlock) {
        const std::int64_t len = std::min(kBlock, n - b);
        double sum = 0;
        const float* p = buffer.data() + b * channels;
        for (std::int64_t i = 0; i < len * channels; ++i) sum += static_cast<double>(p[i]) * p[i];
        const double rms = std::sqrt(sum / static_cast<double>(channels * len));
        levels.push_back(rms > 1e-9 ? static_cast<float>(20.0 * std::log10(rms)) : -180.0f);
      }
    }

    std::vector<float> sorted = levels;
    const std::size_t count = sorted.size();
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count / 10), sorted.end());
    const float p10 = sorted[count / 10];
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(9 * count / 10), sorted.end());
    const float p90 = sorted[9 * count / 10];
    float threshold = std::max(p10 + 9.0f, p10 + 0.35f * (p90 - p10));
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
      const std::int64_t e = std::min<std::int64_t>(static_cast<std::int64_t>(j) * kBlock, frames);
      if (!merged.empty() && s - merged.back().end <= kMergeGap)
        merged.back().end = e;
      else
        merged.push_back({s, e});
      i = j;
    }

    std::int32_t kept = 0;
    for (const auto& r : merged) {
      if (r.end - r.start < kShortest) continue;
      cv_region widened{r.start <= kMargin ? 0 : r.start - kMargin, std::min(r.end + kMargin, frames)};
      if (out != nullptr && static_cast<std::uint32_t>(kept) < capacity) out[kept] = widened;
      ++kept;
    }
    return kept;
  } catch (...) {
    return CV_ERR_IO;
  }
}
