/*
 * Fades an overlay out and back by easing its opacity on a timer. step records the target and the
 * opacity to start from, and tick moves the opacity along the spring until it settles.
 */
#include "StepAside.hpp"

#include "SceneShapes.hpp"

#include "TimelineController.hpp"


namespace Corvane {

StepAsideState::StepAsideState(QObject* parent) : QObject(parent), clock_(SceneShapes::monotonicSeconds) {
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, &StepAsideState::tick);
}

void StepAsideState::setTimeline(TimelineController* timeline) {
  if (timeline_ == timeline) return;
  timeline_ = timeline;
  enroll();
  Q_EMIT placeChanged();
}

void StepAsideState::setTrack(const QString& track) {
  if (track_ == track) return;
  track_ = track;
  enroll();
  Q_EMIT placeChanged();
}

// Both setters call this, so registration waits until timeline and track are both known, in
// whichever order they arrive.
void StepAsideState::enroll() {
  if (timeline_ && !track_.isEmpty()) timeline_->registerAside(this, track_);
}

void StepAsideState::step(bool aside, bool animated) {
  if (aside_ == aside) return;
  aside_ = aside;
  const int generation = ++fades_;
  const double from = opacity_;
  if (!aside) setHidden(false);
  Q_EMIT asideChanged();
  if (!animated) {
    fadeFrom_.reset();
    timer_.stop();
    setOpacity(aside ? 0 : 1);
    setHidden(aside);
    return;
  }
  // Starting from the current opacity lets a reversed fade carry on without a jump.
  fadeFrom_ = from;
  fadeStart_ = clock_();
  fadeGeneration_ = generation;
  timer_.start();
}

void StepAsideState::tick() {
  if (!fadeFrom_) return;
  const double t = clock_() - fadeStart_;
  const double to = aside_ ? 0 : 1;
  // A settled spring counts as exactly 1, so the opacity lands on its target. Stepping back from
  // 0.4 with done at 0.5 gives 0.4 + 0.6 * 0.5 = 0.7.
  const double done = spring_.settled(t) ? 1.0 : spring_.value(t);
  setOpacity(*fadeFrom_ + (to - *fadeFrom_) * done);
  if (done < 1.0) return;
  fadeFrom_.reset();
  timer_.stop();
  if (fadeGeneration_ == fades_ && aside_) setHidden(true);
}

void StepAsideState::setOpacity(double opacity) {
  if (opacity_ == opacity) return;
  opacity_ = opacity;
  Q_EMIT opacityChanged();
}

void StepAsideState::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  Q_EMIT hiddenChanged();
}

}  // namespace Corvane

#include "moc_StepAside.cpp"
