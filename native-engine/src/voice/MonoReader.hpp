#pragma once
// Mono frames of a take (the average of a stereo take's channels), read by position.
#include <cstdint>
#include <vector>

#include "takes/CafInfo.hpp"

namespace cv {

class MonoReader {
 public:
  MonoReader() = default;
  ~MonoReader();
  MonoReader(const MonoReader&) = delete;
  MonoReader& operator=(const MonoReader&) = delete;

  // Opens the take read-only; false when it is missing or not a take of this engine.
  bool open(const char* path);
  // `count` frames from `first` into `destination`; frames past the end read as zeros.
  bool read(std::int64_t first, std::uint32_t count, float* destination);

  std::int64_t frames() const { return info.frames; }

  int descriptor = -1;
  CafInfo info;
  std::vector<float> scratch;
};

}  // namespace cv
