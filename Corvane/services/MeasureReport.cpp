/*
 * Prints the report as one line of key=value fields, casting the 64-bit counts because %lld
 * expects long long, which std::int64_t need not be.
 */
#include "MeasureReport.hpp"

namespace Corvane {

QString MeasureReport::line() const {
  return QString::asprintf(
      "frames=%lld work_p99_ms=%.2f work_max_ms=%.2f cpu_p99_ms=%.2f cpu_max_ms=%.2f skipped=%lld "
      "stalls_over_100ms=%lld longest_busy_ms=%.1f playhead_back=%lld playhead_back_most_frames=%.1f",
      static_cast<long long>(frames), workP99, workMax, cpuP99, cpuMax, static_cast<long long>(skipped),
      static_cast<long long>(stalls), longestBusy, static_cast<long long>(playheadBack), playheadBackMost);
}

}  // namespace Corvane
