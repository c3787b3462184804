/*
 * Opens a peaks file for reading summarised blocks, and recovers a take from its audio and peaks
 * files, returning the frame count.
 */
#include "AudioCore/Peaks.hpp"

#include "cv_caf.h"

namespace AudioCore {

std::expected<Peaks, AudioError> Peaks::open(const std::filesystem::path& file) {
  std::int64_t blocks = 0;
  // No status is requested here, so a failed open is reported as io whatever the cause.
  cv_peaks* raw = cv_peaks_open(file.c_str(), &blocks, nullptr);
  if (raw == nullptr) return std::unexpected(AudioError::io);
  return Peaks(raw, blocks);
}

Peaks::Peaks(cv_peaks* handle, std::int64_t count) : blocks(count), raw_(handle) {}

void Peaks::read(std::int64_t first, std::int64_t per, std::int64_t count, float* out) const {
  // Only count is range-checked; first and per go to the library as given.
  cv_peaks_read(raw(), first, per, toU32(count), out);
}

std::expected<std::int64_t, AudioError> recoverTake(const std::filesystem::path& audio,
                                                    const std::filesystem::path& peaks) {
  std::int64_t frames = 0;
  if (auto ok = check(cv_take_recover(audio.c_str(), peaks.c_str(), &frames)); !ok) return std::unexpected(ok.error());
  return frames;
}

}  // namespace AudioCore
