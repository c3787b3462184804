#pragma once

#include "TimelineContent.hpp"

#include <QtPlugin>
#include <cstdint>

namespace Corvane {

// What the owner asks of the timeline canvas: show new content, and bring a frame of the edited
// timeline into view. The canvas object implements it and declares
// Q_INTERFACES(Corvane::TimelineView).
class TimelineView {
 public:
  virtual ~TimelineView() = default;

  virtual void show(const TimelineContent& content) = 0;
  virtual void revealPlayhead(std::int64_t frame) = 0;
};

}  // namespace Corvane

Q_DECLARE_INTERFACE(Corvane::TimelineView, "app.corvane.TimelineView")
