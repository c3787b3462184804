// Zeroing of the time stamps in an MP4 file's headers, so equal samples give equal bytes.
#include <cstring>

#include "core/FileIo.hpp"
#include "files/FileWriter.hpp"

namespace cv {
namespace {

// Reads n bytes as a big-endian number, so 00 00 01 02 gives 258; n is at most 8 here, which fills
// the 64-bit result.
std::uint64_t be(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Steps from box to box between two offsets and recurses into the containers that lead to the
// headers. Fewer than 8 bytes left over end the range without an error; a false return can come
// after earlier headers were already zeroed.
bool walk(int fd, std::int64_t begin, std::int64_t end) {
  std::int64_t at = begin;
  while (end - at >= 8) {
    unsigned char head[16];
    if (!pread_all(fd, head, 8, at)) return false;
    std::uint64_t size = be(head, 4);
    std::int64_t headerBytes = 8;
    const std::int64_t remaining = end - at;
    if (size == 1) {
      if (remaining < 16 || !pread_all(fd, head + 8, 8, at + 8)) return false;
      size = be(head + 8, 8);
      headerBytes = 16;
    } else if (size == 0) {
      size = static_cast<std::uint64_t>(remaining);
    }
    // A size of at least the header keeps the loop moving forward, and one within the range keeps
    // a child inside its parent. The unsigned comparison also catches 64-bit sizes that would turn
    // negative when cast.
    if (size < static_cast<std::uint64_t>(headerBytes) || size > static_cast<std::uint64_t>(remaining)) return false;
    const auto boxEnd = at + static_cast<std::int64_t>(size);
    const std::int64_t body = at + headerBytes;
    const char* type = reinterpret_cast<const char*>(head + 4);
    if (std::memcmp(type, "moov", 4) == 0 || std::memcmp(type, "trak", 4) == 0 || std::memcmp(type, "mdia", 4) == 0) {
      if (!walk(fd, body, boxEnd)) return false;
    } else if (std::memcmp(type, "mvhd", 4) == 0 || std::memcmp(type, "tkhd", 4) == 0 ||
               std::memcmp(type, "mdhd", 4) == 0) {
      unsigned char version = 0;
      if (!pread_all(fd, &version, 1, body)) return false;
      // Version 1 stores its two times in 64 bits each, other versions in 32, after 4 bytes of
      // version and flags.
      const std::size_t bytes = version == 1 ? 16 : 8;
      if (body + 4 + static_cast<std::int64_t>(bytes) > boxEnd) return false;
      const unsigned char zeros[16] = {};
      if (!pwrite_all(fd, zeros, bytes, body + 4)) return false;
    }
    at = boxEnd;
  }
  return true;
}

}  // namespace

bool clear_mp4_times(int fd, std::int64_t size) { return walk(fd, 0, size); }

}  // namespace cv
