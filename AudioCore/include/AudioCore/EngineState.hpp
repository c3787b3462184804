#pragma once
// A snapshot of playback.
#include <cstdint>

#include "cv_output.h"

namespace AudioCore {

struct EngineState {
  std::int64_t position = 0;
  std::uint64_t positionHost = 0;
  bool playing = false;
  bool ready = false;
  bool auditioning = false;
  int cycleFrames = 0;
  double outputRate = 0;
  std::uint64_t underruns = 0;
  std::uint64_t takeovers = 0;
  std::uint64_t readErrors = 0;
  std::uint64_t playRequestedHost = 0;
  std::uint64_t playSoundedHost = 0;
  std::uint64_t playCycleBeforeHost = 0;
  std::uint64_t changeRequestedHost = 0;
  std::uint64_t changeHeardHost = 0;
  float peakLeft = 0;
  float peakRight = 0;

  bool operator==(const EngineState&) const = default;

  // The play position at a host time, extrapolated at 48 kHz while playing from the output's
  // last report; the reported position itself while the output has never run a cycle.
  double positionAt(std::uint64_t host) const;
  static EngineState from(const cv_engine_state& raw);
};

}  // namespace AudioCore
