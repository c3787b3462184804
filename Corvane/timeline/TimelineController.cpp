/*
 * Keeps views in step with the canvas by pushing state into them: overlays get their covered flag
 * and the meter its level, both when they register and when the canvas reports a change. The last
 * reports are stored, so a view that arrives late starts from the present state.
 */
#include "TimelineController.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

StepAsideView* asideOf(QObject* object) { return qobject_cast<StepAsideView*>(object); }

}  // namespace

void TimelineController::registerAside(QObject* view, const QString& track) {
  registerAside(view, VezuveVor::EntityID{track.toStdString()});
}

void TimelineController::registerAside(QObject* view, const VezuveVor::EntityID& track) {
  StepAsideView* aside = asideOf(view);
  if (!aside) return;
  const auto found = asides_.find(track);
  if (found != asides_.end() && found->second == view) return;
  std::erase_if(asides_, [](const auto& entry) { return entry.second.isNull(); });
  asides_[track] = view;
  aside->step(covered_.contains(track), false);
}

void TimelineController::cover(const std::set<VezuveVor::EntityID>& tracks) {
  covered_ = tracks;
  for (const auto& [track, view] : asides_)
    if (StepAsideView* aside = asideOf(view.data())) aside->step(covered_.contains(track), true);
}

double TimelineController::levelOf(double framesPerPoint) {
  // NaN is caught first, since it would fail the next comparison and come out as 1.
  if (std::isnan(framesPerPoint)) return 0;
  if (!(framesPerPoint > 10)) return 1;
  // Equal zoom ratios move the level equally: 2,683 frames per point, midway between 10 and
  // 720,000 by ratio, gives about 0.5.
  return std::clamp(1 + std::log(framesPerPoint / 10) / -std::log(72000.0), 0.0, 1.0);
}

void TimelineController::zoomed(double framesPerPoint) {
  const double level = levelOf(framesPerPoint);
  if (level != level_) {
    level_ = level;
    Q_EMIT levelChanged();
  }
  if (meter_) meter_->setProperty("level", level_);
}

void TimelineController::setMeter(QObject* meter) {
  meter_ = meter;
  if (meter_) meter_->setProperty("level", level_);
}

}  // namespace Corvane

#include "moc_TimelineController.cpp"
