#pragma once

#include "TimelineCanvas.hpp"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <optional>

namespace Corvane {

// Puts the edit stage's timeline through a ten-second routine, one step per display frame: two
// pointer drags of a voice block (4 s), a zoom in tenfold (1.5 s), a scroll forward and back (3 s)
// and a zoom out tenfold (1.5 s), repeated. Main thread.
class Exercise {
 public:
  explicit Exercise(TimelineCanvas* canvas) : canvas_(canvas) {}

  // One step for a frame prepared at `timestamp` and shown at `targetTimestamp` (seconds).
  void step(double timestamp, double targetTimestamp);
  // Lets go of a drag still held (the owner's end of the run).
  void letGo();

  const QString& part() const { return part_; }
  const std::optional<QPointF>& holding() const { return holding_; }

  // The zoom speed: half a sine wave whose integral over 1.5 s is ln 10.
  static constexpr double zoomSpeed = 2.411261470805155;

 private:
  QPointer<TimelineCanvas> canvas_;
  std::optional<double> began_;
  std::optional<QPointF> holding_;
  long long dragIndex_ = -1;
  long long lastPhase_ = -1;
  QString part_ = QStringLiteral("drag");
};

}  // namespace Corvane
