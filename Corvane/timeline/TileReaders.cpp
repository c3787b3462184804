/*
 * Renders waveform tiles from peaks files, keeping readers open between requests. render asks
 * reader for the file's reader, and reader checks size and modification time on each call before
 * it reuses one.
 */
#include "TileReaders.hpp"

#include <algorithm>

namespace Corvane {

namespace fs = std::filesystem;

const AudioCore::Peaks* TileReaders::reader(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  const fs::file_time_type modified = error ? fs::file_time_type{} : fs::last_write_time(file, error);
  if (error) {
    readers_.erase(file);
    return nullptr;
  }
  if (const auto held = readers_.find(file); held != readers_.end()) {
    if (held->second.size == size && held->second.modified == modified) {
      held->second.used = ++clock_;
      return &held->second.peaks;
    }
    readers_.erase(held);
  }
  auto opened = AudioCore::Peaks::open(file);
  if (!opened) return nullptr;
  // Room is made only after the file has opened, so a failed open evicts nothing. A bound of 0
  // sets no limit.
  if (readers_.size() >= bound_ && bound_ > 0) {
    const auto oldest = std::min_element(readers_.begin(), readers_.end(),
                                         [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    readers_.erase(oldest);
  }
  auto [placed, _] = readers_.insert_or_assign(file, Reader{std::move(*opened), size, modified, ++clock_});
  // The pointer is good only until a later call drops this reader; render uses it at once.
  return &placed->second.peaks;
}

std::optional<QImage> TileReaders::render(const WaveTiles::Key& key) {
  const AudioCore::Peaks* peaks = reader(key.file);
  if (!peaks) return std::nullopt;
  return WaveTiles::render(key, *peaks);
}

}  // namespace Corvane
