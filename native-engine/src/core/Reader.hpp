#pragma once
// One consumer's private cache of 256 KiB file chunks over a source set. Allocates
// nothing after construction, so the mixer thread can read through it; a chunk's memory is
// resident once a chunk has been read into it.
#include <cstdint>
#include <memory>

#include "core/SourceTable.hpp"

namespace cv {

class Reader {
 public:
  static constexpr std::int64_t kChunkBytes = 262'144;
  static constexpr int kEntries = 128;

  // `entries` (1 to kEntries) bounds the cache: 256 KiB each.
  explicit Reader(const cv_sources* sources, int entries = kEntries);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::uint32_t channels(std::uint32_t slot) const;
  // Reads `frames` frames from `frame` (may be negative) into `out`, interleaved as the
  // file is; frames outside the file read as zeros. False when a read error happened.
  bool read(std::uint32_t slot, std::int64_t frame, std::uint32_t frames, float* out);
  // The cache buffer of one chunk with at least `want` bytes loaded when the file has them.
  const unsigned char* chunk(std::uint32_t slot, std::int64_t chunk, std::int64_t want, std::int64_t& filled);
  // Empties every entry of a slot, so that its next read goes to the disk.
  void forget(std::uint32_t slot);

  std::uint64_t readErrors() const { return read_errors; }

 private:
  struct Entry {
    std::int32_t slot = -1;
    std::int64_t chunk = -1;
    std::int64_t filled = 0;
    std::uint64_t last_use = 0;
  };
  const cv_sources* sources;
  Entry entries[kEntries];
  int entryCount;
  std::unique_ptr<unsigned char[]> arena;
  std::uint64_t clock = 0;
  std::uint64_t read_errors = 0;
};

}  // namespace cv
