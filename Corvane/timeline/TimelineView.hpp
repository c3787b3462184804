#pragma once

#include "TimelineContent.hpp"

#include <QtPlugin>
#include <cstdint>

namespace Corvane {

class DriveCanvas;

// What the owner and its controller ask of the timeline canvas: show new content, bring a frame
// of the edited timeline into view, fit the whole content, and the canvas as the automation
// driver sees it. The canvas object implements it and declares Q_INTERFACES(Corvane::TimelineView).
class TimelineView {
 public:
  virtual ~TimelineView() = default;

  virtual void show(const TimelineContent& content) = 0;
  virtual void revealPlayhead(std::int64_t frame) = 0;
  virtual void fit() {}
  virtual DriveCanvas* drive() { return nullptr; }
};

}  // namespace Corvane

Q_DECLARE_INTERFACE(Corvane::TimelineView, "app.corvane.TimelineView")
