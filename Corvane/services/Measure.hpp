#pragma once

#include "MeasureReport.hpp"

#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Corvane {

// Times how much of each display frame the main thread spends awake while an automated run
// drives the timeline: awake passes of the main loop split at every frame, frames the display
// skipped, passes that stalled over 0.1 s, and readings at which the playhead went backwards.
// Main thread only.
class Measure {
 public:
  struct Clocks {
    std::function<double()> now;         // seconds, monotonic
    std::function<std::uint64_t()> cpu;  // the calling thread's CPU time, nanoseconds
    static Clocks system();
  };
  // One display frame: when it was shown and when the next is due (seconds).
  struct Frame {
    double timestamp = 0;
    double targetTimestamp = 0;
  };

  // Watches the main event loop's waking and sleeping (when `watchLoop`) on the given clocks.
  explicit Measure(Clocks clocks = Clocks::system(), bool watchLoop = true);
  ~Measure();
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // What the loop watcher calls: the loop woke up, and is about to sleep.
  void awake();
  void aboutToSleep();

  void start();
  void frame(const Frame& frame);
  void heard(double position);
  MeasureReport stop();

  // The caller's current part of the run, and the time its own step took since the last frame.
  void setPart(QString part) { part_ = std::move(part); }
  void addOwn(double seconds) { own_ += seconds; }
  // "name: n=N p99=… max=… own_p99=… own_max=…" per part, by name, joined by " | ".
  QString parts() const;

  // The 99th percentile of values sorted ascending (0 for none).
  static double p99(const std::vector<double>& sorted);

 private:
  Clocks clocks_;
  std::optional<double> busySince_;
  double busy_ = 0;
  std::vector<double> work_;
  std::optional<std::uint64_t> cpuSince_;
  std::uint64_t cpuBusy_ = 0;
  std::vector<double> cpuWork_;
  std::map<QString, std::vector<double>> byPart_;
  double own_ = 0;
  std::map<QString, std::vector<double>> ownByPart_;
  QString part_;
  std::int64_t stalls_ = 0;
  double longest_ = 0;
  std::int64_t skipped_ = 0;
  std::optional<double> lastTimestamp_;
  std::optional<double> lastHeard_;
  std::int64_t heardBack_ = 0;
  double heardBackMost_ = 0;
  bool recording_ = false;
  QMetaObject::Connection wakes_, sleeps_;
};

}  // namespace Corvane
