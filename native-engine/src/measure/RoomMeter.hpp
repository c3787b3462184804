#pragma once
// Reads a sound check: room noise, mains hum, the voice's loudness, speech time and echo.
#include <cstdint>
#include <vector>

#include "LoudnessMeter.hpp"
#include "cv_room.h"

namespace cv {

class RoomMeter {
 public:
  RoomMeter();
  void quiet(const float* samples, std::uint32_t count);
  void voice(const float* samples, std::uint32_t count) { voice_.add(samples, count); }
  cv_room_reading result() const;

 private:
  void analyse_second();

  std::vector<double> noiseBlocks_;
  double sum_ = 0;
  std::uint32_t count_ = 0;
  std::vector<float> buffer_;
  std::vector<float> window_;
  double humPower_[2][4] = {};
  double sidePower_[2][4] = {};
  std::int64_t seconds_ = 0;
  LoudnessMeter voice_{1};
};

}  // namespace cv
