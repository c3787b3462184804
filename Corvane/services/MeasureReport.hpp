#pragma once

#include <QString>
#include <cstdint>

namespace Corvane {

// The numbers of one frame-timing run; times in milliseconds, playhead steps in audio frames.
struct MeasureReport {
  std::int64_t frames = 0;
  double workP99 = 0;
  double workMax = 0;
  double cpuP99 = 0;
  double cpuMax = 0;
  std::int64_t skipped = 0;
  std::int64_t stalls = 0;
  double longestBusy = 0;
  std::int64_t playheadBack = 0;
  double playheadBackMost = 0;

  // The report as the exercise run prints it.
  QString line() const;
};

}  // namespace Corvane
