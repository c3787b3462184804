// The reader of peaks files: the whole file in memory as a pyramid of levels, each
// level four times coarser than the one below, so reads at power-of-4 zooms cost a
// small constant per value.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

#include "core/Endian.hpp"
#include "cv_peaks.h"

// Level 0 holds one pair per block of the file, and each pair above covers up to four below. There
// is always at least one level after a successful open; for a file without pairs it is empty.
struct cv_peaks {
  struct Pair {
    std::int16_t min;
    std::int16_t max;
  };
  std::vector<std::vector<Pair>> levels;
};

namespace {

// Reads as much as the file gives, stopping at end of file or a read error.
std::size_t read_some(int fd, unsigned char* p, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
    // A read interrupted by a signal is repeated, not taken for the end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

// Loads level 0 from the file, closes it, then builds the coarser levels in memory. The caller
// owns the result and releases it with cv_peaks_close. Both blocks and status may be null.
extern "C" cv_peaks* cv_peaks_open(const char* path, int64_t* blocks, cv_status* status) {
  auto fail = [&](cv_status s) -> cv_peaks* {
    if (status != nullptr) *status = s;
    return nullptr;
  };
  try {
    if (path == nullptr) return fail(CV_ERR_IO);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(CV_ERR_IO);
    struct stat st {};
    unsigned char head[16];
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return fail(CV_ERR_IO);
    }
    // A file too short for the header counts as a wrong format, not as a read error.
    if (read_some(fd, head, sizeof head, 0) < sizeof head || std::memcmp(head, "CVPK", 4) != 0) {
      ::close(fd);
      return fail(CV_ERR_FORMAT);
    }
    std::vector<cv_peaks::Pair> level0;
    std::unique_ptr<cv_peaks> peaks;
    // The descriptor is a plain int, so an exception from an allocation must close it here before
    // the outer handler turns it into a status.
    try {
      peaks = std::make_unique<cv_peaks>();
      // 20 bytes are the header and one pair. A trailing partial pair is dropped: 27 bytes give 11
      // / 4 = 2 pairs.
      if (st.st_size >= 20) {
        const auto wanted = static_cast<std::size_t>((st.st_size - 16) / 4);
        std::vector<unsigned char> bytes(wanted * 4);
        // The file can shrink after fstat, so only the whole pairs really read are counted.
        const std::size_t got = read_some(fd, bytes.data(), bytes.size(), 16) / 4;
        level0.resize(got);
        for (std::size_t i = 0; i < got; ++i)
          level0[i] = {cv::get_le16(&bytes[i * 4]), cv::get_le16(&bytes[i * 4 + 2])};
      }
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    if (blocks != nullptr) *blocks = static_cast<int64_t>(level0.size());
    peaks->levels.push_back(std::move(level0));
    // Ten pairs give levels of 10, 3 and 1; the last of the three covers only two pairs.
    while (peaks->levels.back().size() > 1) {
      const auto& below = peaks->levels.back();
      std::vector<cv_peaks::Pair> up((below.size() + 3) / 4);
      for (std::size_t i = 0; i < up.size(); ++i) {
        auto p = below[i * 4];
        for (std::size_t j = i * 4 + 1; j < std::min(below.size(), i * 4 + 4); ++j) {
          p.min = std::min(p.min, below[j].min);
          p.max = std::max(p.max, below[j].max);
        }
        up[i] = p;
      }
      // This may move the level vectors and end the life of the reference below, so it comes after
      // its last use.
      peaks->levels.push_back(std::move(up));
    }
    if (status != nullptr) *status = CV_OK;
    return peaks.release();
  } catch (...) {
    return fail(CV_ERR_IO);
  }
}

// Output i covers blocks from first + per * i up to, but not including, first + per * (i + 1). out
// must hold 2 * count floats, lowest before highest.
extern "C" void cv_peaks_read(const cv_peaks* peaks, int64_t first, int64_t per, uint32_t count, float* out) {
  try {
    if (peaks == nullptr || count == 0 || out == nullptr) return;
    // The highest level for which both first and per are multiples of 4^E.
    std::size_t level = 0;
    int64_t scale = 1;
    // With first 32 and per 16, and enough levels, this stops at scale 16, where each output needs
    // one pair. With first 2 it stays at level 0 and scans 16.
    while (level + 1 < peaks->levels.size()) {
      const int64_t next = scale * 4;
      if (first % next != 0 || per % next != 0) break;
      scale = next;
      ++level;
    }
    const auto& pairs = peaks->levels[level];
    const auto length = static_cast<int64_t>(pairs.size());
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t lo = (first + per * int64_t{i}) / scale;
      const int64_t hi = std::min(length, (first + per * (int64_t{i} + 1)) / scale);
      float mn = 0;
      float mx = 0;
      // A range that is empty or starts outside the data gives 0, 0; one that runs past the end
      // uses the pairs it has.
      if (lo >= 0 && lo < length && lo < hi) {
        std::int16_t a = pairs[static_cast<std::size_t>(lo)].min;
        std::int16_t b = pairs[static_cast<std::size_t>(lo)].max;
        for (int64_t k = lo + 1; k < hi; ++k) {
          a = std::min(a, pairs[static_cast<std::size_t>(k)].min);
          b = std::max(b, pairs[static_cast<std::size_t>(k)].max);
        }
        // Undoes the scaling of peak_encode up to rounding: 0.5 was stored as 16384 and comes back
        // as about 0.500015.
        mn = static_cast<float>(a) / 32767.0f;
        mx = static_cast<float>(b) / 32767.0f;
      }
      out[2 * i] = mn;
      out[2 * i + 1] = mx;
    }
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

// Null is accepted, since delete ignores it.
extern "C" void cv_peaks_close(cv_peaks* peaks) { delete peaks; }
