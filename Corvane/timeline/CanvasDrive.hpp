#pragma once

#include "DriveCanvas.hpp"

#include <QPointer>

namespace Corvane {

class TimelineCanvas;

// The timeline canvas as the automation driver sees it: its window, scale, lanes and points in
// window coordinates, zooming, one wheel step, and a hook on every display frame.
class CanvasDrive : public DriveCanvas {
  Q_OBJECT
 public:
  explicit CanvasDrive(TimelineCanvas* canvas);

  QQuickWindow* canvasWindow() const override;
  double framesPerPoint() const override;
  double origin() const override;
  double width() const override;
  std::vector<Lane> lanes() const override;
  QPointF toWindow(QPointF point) const override;
  void zoom(double factor) override;
  void scrollWheel(int horizontalPixels) override;
  void setOnFrame(std::function<void()> hook) override;

 private:
  QPointer<TimelineCanvas> canvas_;
};

}  // namespace Corvane
