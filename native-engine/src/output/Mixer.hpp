#pragma once
// Mixes a span of an arrangement into stereo frames. Allocates nothing while mixing.
#include <cstdint>
#include <memory>

#include "core/Reader.hpp"
#include "output/Arrangement.hpp"

namespace cv {

class Mixer {
 public:
  static constexpr std::uint32_t kMaxFrames = 4096;

  // `cacheEntries` bounds the reader's chunk cache (see Reader).
  explicit Mixer(const cv_sources* sources, int cacheEntries = Reader::kEntries);
  // Writes `frames` (at most 4096) stereo frames of the arrangement from timeline frame `from`.
  void mix(const Arrangement& arrangement, std::int64_t from, std::uint32_t frames, float* out);

  Reader& reader() { return reader_; }

 private:
  Reader reader_;
  std::unique_ptr<float[]> source;  // 4096 stereo frames
  std::unique_ptr<float[]> gains;   // 4096 gains
};

}  // namespace cv
