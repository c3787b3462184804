#pragma once
// A snapshot of a peaks file for drawing waveforms.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_peaks.h"

namespace AudioCore {

class Peaks {
 public:
  static constexpr std::int64_t framesPerBlock = CV_PEAKS_FRAMES_PER_BLOCK;

  // `io` when the file cannot be opened or is not a peaks file.
  static std::expected<Peaks, AudioError> open(const std::filesystem::path& file);

  // `count` (minimum, maximum) pairs into out; first and per count blocks of 256 frames.
  void read(std::int64_t first, std::int64_t per, std::int64_t count, float* out) const;

  cv_peaks* raw() const { return raw_.get(); }
  std::int64_t blocks;

 private:
  Peaks(cv_peaks* raw, std::int64_t blocks);
  Handle<cv_peaks, &cv_peaks_close> raw_;
};

// Repairs an interrupted take and rebuilds its peaks; returns the frames kept.
std::expected<std::int64_t, AudioError> recoverTake(const std::filesystem::path& audio,
                                                    const std::filesystem::path& peaks);

}  // namespace AudioCore
