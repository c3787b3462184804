/*
 * Serves frame reads from a set of open files through a fixed cache of chunks. read splits a
 * request at chunk borders and asks chunk for each piece, which finds the chunk in the cache or
 * loads it over the least recently used entry. Whatever can't be supplied becomes zeros, so the
 * output is filled even when a read fails.
 */
#include "core/Reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cv {

// The arena is left uninitialised: its pages are the system's untouched ones until a chunk is
// read into them (the reads fill them, inside the system call), and no byte is read before a
// read filled it. Zeroed, all 32 MiB of an engine's reader were resident from its start, with
// nothing played.
Reader::Reader(const cv_sources* set, int count)
    : sources(set),
      entryCount(std::clamp(count, 1, kEntries)),
      arena(new unsigned char[static_cast<std::size_t>(kChunkBytes) * static_cast<std::size_t>(entryCount)]) {}

// Zero stands for a closed slot, an invalid slot number or no source set.
std::uint32_t Reader::channels(std::uint32_t slot) const {
  if (sources == nullptr || slot >= kSlots) return 0;
  const auto& s = sources->slots[slot];
  return s.state.load(std::memory_order_acquire) == 1 ? s.channels : 0;
}

bool Reader::read(std::uint32_t slot, std::int64_t frame, std::uint32_t frames, float* out) {
  const std::uint32_t c = channels(slot);
  if (c == 0) {
    // With no channel count known, just one float per frame is written.
    std::fill(out, out + std::size_t{frames}, 0.0f);
    return true;
  }
  const std::int64_t frameBytes = std::int64_t{c} * 4;
  const std::uint64_t errorsBefore = read_errors;
  const std::int64_t end = sources->slots[slot].frames;
  std::int64_t g = 0;
  const std::int64_t total = frames;
  while (g < total) {
    const std::int64_t h = frame + g;
    float* dst = out + g * c;
    const std::int64_t remaining = total - g;
    if (h >= end) {
      std::fill(dst, dst + remaining * c, 0.0f);
      break;
    }
    // Frames before the start are silence: reading 100 frames from -10 writes 10 zero frames, then
    // goes on at frame 0.
    if (h < 0) {
      const std::int64_t n = std::min(-h, remaining);
      std::fill(dst, dst + n * c, 0.0f);
      g += n;
      continue;
    }
    // Stereo frame 40000 is at byte 320000: chunk 1, position 57856, with room for 25536 frames
    // before the chunk ends.
    const std::int64_t byte = h * frameBytes;
    const std::int64_t chunkNo = byte / kChunkBytes;
    const std::int64_t position = byte % kChunkBytes;
    const std::int64_t stretch = std::min((kChunkBytes - position) / frameBytes, remaining);
    std::int64_t filled = 0;
    const unsigned char* buffer = chunk(slot, chunkNo, position + stretch * frameBytes, filled);
    // After a failed load `filled` may lie before `position`, hence the floor of zero; the rest of
    // the stretch is zeroed below.
    const std::int64_t have = std::min(std::max<std::int64_t>((filled - position) / frameBytes, 0), stretch);
    std::memcpy(dst, buffer + position, static_cast<std::size_t>(have * frameBytes));
    std::fill(dst + have * c, dst + stretch * c, 0.0f);
    g += stretch;
  }
  return read_errors == errorsBefore;
}

// The returned buffer belongs to the cache and holds this chunk only until a later call reuses its
// entry.
const unsigned char* Reader::chunk(std::uint32_t slot, std::int64_t chunkNo, std::int64_t want, std::int64_t& filled) {
  const auto& s = sources->slots[slot];
  const std::int64_t fileBytes = s.frames * std::int64_t{s.channels} * 4;
  // The last chunk is shorter: of a 300000-byte file, chunk 1 has 37856 bytes.
  const std::int64_t available = std::min((chunkNo + 1) * kChunkBytes, fileBytes) - chunkNo * kChunkBytes;

  int index = -1;
  int candidate = 0;
  for (int i = 0; i < entryCount; ++i) {
    if (entries[i].slot == static_cast<std::int32_t>(slot) && entries[i].chunk == chunkNo) {
      index = i;
      break;
    }
    // Entries not yet used have last_use 0 and are taken before any that holds a chunk.
    if (entries[i].last_use < entries[candidate].last_use) candidate = i;
  }
  if (index < 0) {
    index = candidate;
    entries[index].slot = static_cast<std::int32_t>(slot);
    entries[index].chunk = chunkNo;
    entries[index].filled = 0;
  }
  Entry& e = entries[index];
  unsigned char* buffer = arena.get() + static_cast<std::size_t>(index) * static_cast<std::size_t>(kChunkBytes);
  // A miss loads all the chunk has, not just `want`, so the reads that follow find it in memory. A
  // chunk left short by an error is tried again here.
  if (e.filled < want && e.filled < available) {
    while (e.filled < available) {
      const ssize_t n = ::pread(s.fd, buffer + e.filled, static_cast<std::size_t>(available - e.filled),
                                s.data_start + chunkNo * kChunkBytes + e.filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ++read_errors;
        break;
      }
      e.filled += n;
    }
    const std::int64_t frameBytes = std::int64_t{s.channels} * 4;
    // A failed read can stop inside a frame; the partial frame is dropped and read again next
    // time.
    e.filled -= e.filled % frameBytes;
  }
  e.last_use = ++clock;
  filled = e.filled;
  return buffer;
}

// Entries are known by slot and chunk number alone, so a slot reopened on another file would
// otherwise be served the old file's bytes.
void Reader::forget(std::uint32_t slot) {
  for (auto& e : entries) {
    if (e.slot == static_cast<std::int32_t>(slot)) {
      e.slot = -1;
      e.chunk = -1;
      e.filled = 0;
    }
  }
}

}  // namespace cv
