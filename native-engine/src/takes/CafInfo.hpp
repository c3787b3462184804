#pragma once
#include <cstdint>

namespace cv {

// What the reader check finds in a take file.
struct CafInfo {
  std::uint32_t channels = 0;    // 1 or 2
  std::int64_t data_offset = 0;  // byte offset of the first sample
  std::int64_t frames = 0;       // whole frames in the data chunk, never negative
  bool size_known = false;       // the data chunk's size is not -1
};

// True when the open file is a take this engine reads: CAF, linear PCM, 48 kHz,
// 32-bit little-endian float, one or two channels. A growing take reads as valid.
bool caf_read_info(int fd, CafInfo& info);

// Repairs a take whose writer never finished: whole frames are kept, the size is
// written, and the peaks file (if a path is given) is rebuilt from the audio.
// A missing take or one without a complete header is empty, not an error.
bool caf_recover(const char* path, const char* peaks_path, std::int64_t& frames);

}  // namespace cv
