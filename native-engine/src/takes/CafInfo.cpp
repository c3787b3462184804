/*
 * Reads the layout of a CAF recording and finishes one whose data size was never filled in.
 * Reading walks the chunks, accepts only 48 kHz little-endian float in mono or stereo, and stops
 * at the audio data. Recovery builds on that result: it cuts the file to whole frames, writes the
 * size, and rebuilds the peaks file when given a path.
 */
#include "takes/CafInfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "takes/PeakCode.hpp"
#include "core/Endian.hpp"
#include "core/FileIo.hpp"

namespace cv {

namespace {
constexpr std::uint32_t kFloatFlag = 1;
constexpr std::uint32_t kLittleEndianFlag = 2;
constexpr std::int64_t kChunkHeader = 12;
}  // namespace

// Leaves info untouched unless it reaches a data chunk, which must come after desc.
bool caf_read_info(int fd, CafInfo& info) {
  unsigned char head[8];
  if (!pread_all(fd, head, sizeof head, 0) || std::memcmp(head, "caff", 4) != 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const std::int64_t fileSize = st.st_size;

  bool sawDesc = false;
  std::uint32_t channels = 0;
  std::int64_t at = 8;
  while (at + kChunkHeader <= fileSize) {
    unsigned char ch[kChunkHeader];
    if (!pread_all(fd, ch, sizeof ch, at)) return false;
    const auto size = static_cast<std::int64_t>(get_be64(ch + 4));
    if (std::memcmp(ch, "desc", 4) == 0) {
      if (size < 32) return false;
      unsigned char d[32];
      if (!pread_all(fd, d, sizeof d, at + kChunkHeader)) return false;
      const double rate = std::bit_cast<double>(get_be64(d));
      const std::uint32_t flags = get_be32(d + 12);
      const std::uint32_t bytesPerPacket = get_be32(d + 16);
      const std::uint32_t perFrame = get_be32(d + 24);
      const std::uint32_t bits = get_be32(d + 28);
      if (std::memcmp(d + 8, "lpcm", 4) != 0 || rate != 48000.0 || (flags & kFloatFlag) == 0 ||
          (flags & kLittleEndianFlag) == 0 || bits != 32 || (perFrame != 1 && perFrame != 2) ||
          bytesPerPacket != perFrame * 4)
        return false;
      channels = perFrame;
      sawDesc = true;
    } else if (std::memcmp(ch, "data", 4) == 0) {
      if (!sawDesc) return false;
      info.channels = channels;
      // The 12-byte chunk header and a 4-byte edit count precede the samples. The chunk's size
      // includes those 4 bytes: 804 means 800 bytes of audio, or 100 stereo frames.
      info.data_offset = at + 16;
      std::int64_t bytes = 0;
      if (size != -1) {
        info.size_known = true;
        bytes = size - 4;
      } else {
        info.size_known = false;
        // A size of -1 means the data runs to the end of the file. With the chunk at 52 in a
        // 1000-byte file that is 932 bytes: 116 stereo frames, the last 4 bytes being dropped.
        bytes = fileSize - at - 16;
      }
      const std::int64_t frameBytes = std::int64_t{channels} * 4;
      info.frames = bytes > 0 ? bytes / frameBytes : 0;
      return true;
    }
    if (size < 0) return false;
    if (size > fileSize) return false;  // cannot be inside this file; also keeps `at` from overflowing
    at += size + kChunkHeader;
  }
  return false;
}

namespace {

bool rebuild_peaks(int fd, const CafInfo& info, const char* peaks_path) {
  const int pfd = ::open(peaks_path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (pfd < 0) return false;
  bool ok = true;
  unsigned char header[16];
  peaks_header(header);
  ok = pwrite_all(pfd, header, sizeof header, 0);

  // Must be a multiple of kPeakBlockFrames, since pairs has room for whole blocks only.
  constexpr std::int64_t kPiece = 16384;
  const std::int64_t c = info.channels;
  std::vector<float> samples(static_cast<std::size_t>(kPiece * c));
  std::vector<unsigned char> pairs(static_cast<std::size_t>(kPiece / kPeakBlockFrames * 4));
  std::int64_t pairsAt = kPeaksHeaderBytes;
  for (std::int64_t done = 0; ok && done < info.frames; done += kPiece) {
    const std::int64_t n = std::min(kPiece, info.frames - done);
    ok = pread_all(fd, samples.data(), static_cast<std::size_t>(n * c * 4), info.data_offset + done * c * 4);
    if (!ok) break;
    std::size_t used = 0;
    for (std::int64_t b = 0; b < n; b += kPeakBlockFrames) {
      const std::int64_t e = std::min<std::int64_t>(n, b + kPeakBlockFrames);
      // One pair covers all channels of the block. Starting from a real sample instead of 0 keeps
      // the range right for a block entirely above or below zero.
      float lo = samples[static_cast<std::size_t>(b * c)];
      float hi = lo;
      for (std::int64_t i = b * c; i < e * c; ++i) {
        const float s = samples[static_cast<std::size_t>(i)];
        if (s < lo) lo = s;
        if (s > hi) hi = s;
      }
      put_le16(&pairs[used], peak_encode(lo));
      put_le16(&pairs[used + 2], peak_encode(hi));
      used += 4;
    }
    ok = pwrite_all(pfd, pairs.data(), used, pairsAt);
    pairsAt += static_cast<std::int64_t>(used);
  }
  ok = (::fsync(pfd) == 0) && ok;
  ::close(pfd);
  return ok;
}

}  // namespace

bool caf_recover(const char* path, const char* peaks_path, std::int64_t& frames) {
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    // No file counts as a recording with no frames, not as a failure.
    if (errno == ENOENT) {
      frames = 0;
      return true;
    }
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  // With a 32-byte desc followed directly by data, samples start at 8 + 44 + 16 = 68, so a shorter
  // file holds none.
  if (st.st_size <= 67) {
    frames = 0;
    return true;
  }
  CafInfo info;
  if (!caf_read_info(fd, info)) return false;
  if (!info.size_known) {
    const std::int64_t bytes = info.frames * info.channels * 4;
    unsigned char size[8];
    put_be64(size, static_cast<std::uint64_t>(bytes + 4));
    // Cut first, then write the size. If it stops in between, the size is still -1 and the next
    // run finds the same frames. In the example above the file shrinks to 996 bytes and 932 is
    // written at offset 56.
    if (::ftruncate(fd, info.data_offset + bytes) != 0) return false;
    if (!pwrite_all(fd, size, sizeof size, info.data_offset - 12)) return false;
    if (!full_sync(fd)) return false;
  }
  frames = info.frames;
  if (peaks_path != nullptr) return rebuild_peaks(fd, info, peaks_path);
  return true;
}

}  // namespace cv
