#pragma once

#include "WaveTiles.hpp"

#include "AudioCore/Peaks.hpp"

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>

namespace Corvane {

// The open peaks files of the tile renderer, used on its one thread. A reader is opened on first
// use and opened again when its file's size or modification time changed (a peaks reader knows
// its block count only from its opening, so a take that grew or was recorded again would never
// show its new bars). At most `bound` stay open; the least recently used goes first. A file that
// cannot be opened is not remembered: the next request tries again.
class TileReaders {
 public:
  explicit TileReaders(std::size_t bound = 64) : bound_(bound) {}

  // The tile of the key, or none (no readable peaks file, or no tile there).
  std::optional<QImage> render(const WaveTiles::Key& key);
  std::size_t open() const { return readers_.size(); }
  bool holds(const std::filesystem::path& file) const { return readers_.contains(file); }

 private:
  struct Reader {
    AudioCore::Peaks peaks;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::uint64_t used = 0;
  };
  const AudioCore::Peaks* reader(const std::filesystem::path& file);

  std::size_t bound_;
  std::uint64_t clock_ = 0;
  std::unordered_map<std::filesystem::path, Reader> readers_;
};

}  // namespace Corvane
