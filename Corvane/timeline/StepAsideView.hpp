#pragma once

#include <QtPlugin>

namespace Corvane {

// An overlay beside a lane that the timeline controller fades out (and makes untouchable) while
// that lane's blocks run under it, and brings back afterwards. Stepping into the state it is
// already in does nothing. The object implements it and declares Q_INTERFACES.
class StepAsideView {
 public:
  virtual ~StepAsideView() = default;
  virtual bool isAside() const = 0;
  virtual void step(bool aside, bool animated) = 0;
};

}  // namespace Corvane

Q_DECLARE_INTERFACE(Corvane::StepAsideView, "app.corvane.StepAsideView")
