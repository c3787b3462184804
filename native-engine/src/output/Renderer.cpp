// The offline renderer: a private arrangement copy and its own mixer, for export and
// mix measurement.
#include <algorithm>
#include <memory>
#include <new>

#include "output/Mixer.hpp"

namespace {
// Offline renders read forward through their sources and several run at once (an export's
// files), so each keeps a smaller chunk cache than the player's: 8 MiB instead of 32.
constexpr int kOfflineCacheEntries = 32;
}  // namespace

struct cv_renderer {
  std::unique_ptr<cv::Arrangement> arrangement;
  cv::Mixer mixer;
  explicit cv_renderer(const cv_sources* s, const cv_arrangement* a)
      : arrangement(cv::Arrangement::copy(a)), mixer(s, kOfflineCacheEntries) {}
};

extern "C" cv_renderer* cv_renderer_create(const cv_sources* sources, const cv_arrangement* arrangement) {
  try {
    return new cv_renderer(sources, arrangement);
  } catch (...) {
    return nullptr;
  }
}

extern "C" void cv_renderer_destroy(cv_renderer* renderer) { delete renderer; }

extern "C" uint32_t cv_renderer_render(cv_renderer* r, int64_t from, uint32_t frames, float* out) {
  try {
    if (r == nullptr) return 0;
    cv_renderer_render_blocks(r, from, frames, cv::Mixer::kMaxFrames, out);
    const std::uint64_t errors = r->mixer.reader().readErrors();
    return static_cast<uint32_t>(std::min<std::uint64_t>(errors, UINT32_MAX));
  } catch (...) {
    return 0;
  }
}

extern "C" void cv_renderer_render_blocks(cv_renderer* r, int64_t from, uint32_t frames, uint32_t block, float* out) {
  try {
    if (r == nullptr || out == nullptr) return;
    const std::uint32_t step = std::clamp<std::uint32_t>(block, 1, cv::Mixer::kMaxFrames);
    for (std::uint32_t done = 0; done < frames;) {
      const std::uint32_t n = std::min(step, frames - done);
      r->mixer.mix(*r->arrangement, from + done, n, out + std::size_t{done} * 2);
      done += n;
    }
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}
