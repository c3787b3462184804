#pragma once

#include "TimelineView.hpp"

#include <QObject>
#include <QPointer>
#include <cstdint>

namespace Corvane {

// The owner's handle on its timeline canvas, which it holds weakly: absent until the canvas
// exists and again once it is gone. Main thread.
class TimelineController {
 public:
  // An object implementing TimelineView, or none.
  void setCanvas(QObject* canvas) { canvas_ = canvas; }
  TimelineView* canvas() const { return qobject_cast<TimelineView*>(canvas_.data()); }

  // Scrolls the canvas so that the frame is in view; nothing without a canvas.
  void revealPlayhead(std::int64_t frame) const {
    if (TimelineView* view = canvas()) view->revealPlayhead(frame);
  }

 private:
  QPointer<QObject> canvas_;
};

}  // namespace Corvane
