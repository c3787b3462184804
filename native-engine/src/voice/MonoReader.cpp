/*
 * Turns a one- or two-channel float take into mono spans by frame position. open has to succeed
 * first, because read derives its byte offsets from the header info found there. Reads share one
 * scratch buffer, so concurrent calls on the same reader would clash.
 */
#include "voice/MonoReader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/FileIo.hpp"

namespace cv {

MonoReader::~MonoReader() {
  if (descriptor >= 0) ::close(descriptor);
}

bool MonoReader::open(const char* path) {
  if (path == nullptr) return false;
  descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  // Reads run front to back: ask for read-ahead.
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (!caf_read_info(descriptor, info) || info.channels < 1 || info.channels > 2) {
    ::close(descriptor);
    // Keeps the destructor from closing this number again, when it may belong to another file.
    descriptor = -1;
    return false;
  }
  return true;
}

bool MonoReader::read(std::int64_t first, std::uint32_t count, float* destination) {
  // With 100 frames, first 90 and count 20 give 10 here and 10 zeros below; a start past the end
  // gives 0.
  const std::int64_t c = std::min<std::int64_t>(std::max<std::int64_t>(info.frames - first, 0), count);
  if (c > 0) {
    const std::size_t samples = static_cast<std::size_t>(c) * info.channels;
    if (scratch.size() < samples) scratch.resize(samples);
    if (!pread_all(descriptor, scratch.data(), samples * sizeof(float),
                   static_cast<off_t>(info.data_offset + first * info.channels * 4)))
      return false;
    if (info.channels == 1) {
      std::copy(scratch.begin(), scratch.begin() + c, destination);
    } else {
      for (std::int64_t k = 0; k < c; ++k)
        destination[k] =
            (scratch[static_cast<std::size_t>(2 * k)] + scratch[static_cast<std::size_t>(2 * k + 1)]) * 0.5f;
    }
  }
  std::fill(destination + std::max<std::int64_t>(c, 0), destination + count, 0.0f);
  return true;
}

}  // namespace cv
