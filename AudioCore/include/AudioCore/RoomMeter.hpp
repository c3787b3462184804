#pragma once
// Reads a sound check: room tone and speech, mono 48 kHz, fed in any order.
#include <cstdint>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_room.h"

namespace AudioCore {

struct RoomReading {
  double noise = 0;
  std::int32_t hum = 0;
  double humLevel = 0;
  double voice = 0;
  double voicePeak = 0;
  double spoken = 0;
  double echo = 0;
  bool operator==(const RoomReading&) const = default;
};

class RoomMeter {
 public:
  RoomMeter();

  void quiet(const float* samples, std::int64_t frames);
  void voice(const float* samples, std::int64_t frames);
  RoomReading result() const;

  cv_room* raw() const { return raw_.get(); }

 private:
  Handle<cv_room, &cv_room_destroy> raw_;
};

}  // namespace AudioCore
