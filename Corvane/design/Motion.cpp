/*
 * Lets views reach the pose and spring functions by preset name, turning names into enum values
 * and results into maps. Views pass the time in, so no animation state is kept here; the one thing
 * held is the reduced-motion flag. C++ and QML share a single instance, so both see the same flag
 * and its change signal.
 */
#include "Motion.hpp"

#include "EnterPose.hpp"
#include "Loop.hpp"
#include "React.hpp"
#include "Spring.hpp"
#include "StudioSettings.hpp"

#include <QPointF>
#include <QVariantList>
#include <algorithm>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString settingKey = u"motion/reduceMotion"_s;

}  // namespace

Motion::Motion(QObject* parent) : QObject(parent) {
  const QByteArray forced = qgetenv("CORVANE_REDUCE_MOTION");
  if (forced == "1" || forced == "0")
    reduceMotion_ = forced == "1";
  else
    reduceMotion_ = StudioSettings().value(settingKey, false).toBool();
}

Motion* Motion::shared() {
  static Motion* motion = new Motion;
  return motion;
}

Motion* Motion::create(QQmlEngine*, QJSEngine*) {
  // An engine would otherwise own the singleton handed to it and delete the shared instance when
  // it goes.
  QJSEngine::setObjectOwnership(shared(), QJSEngine::CppOwnership);
  return shared();
}

void Motion::setReduceMotion(bool on) {
  if (on == reduceMotion_) return;
  reduceMotion_ = on;
  // While the variable is set, a change lasts for this run only and the stored choice stays as it
  // was.
  if (qEnvironmentVariableIsEmpty("CORVANE_REDUCE_MOTION")) StudioSettings().setValue(settingKey, on);
  Q_EMIT reduceMotionChanged();
}

QVariantMap Motion::enterPose(const QString& preset, bool moved, bool faded, double width, double height) const {
  const auto pose =
      EnterPose::of(EnterPose::fromRaw(preset).value_or(EnterMotion::fade), moved, faded, reduceMotion_, width, height);
  return {{u"opacity"_s, pose.opacity},
          {u"scale"_s, pose.scale},
          {u"blur"_s, pose.blur},
          {u"dx"_s, pose.dx},
          {u"dy"_s, pose.dy}};
}

double Motion::enterProgress(const QString& preset, const QString& which, double t) {
  const auto motion = EnterPose::fromRaw(preset).value_or(EnterMotion::fade);
  return (which == u"move"_s ? EnterPose::moveSpring(motion) : EnterPose::fadeSpring(motion)).value(t);
}

bool Motion::enterSettled(const QString& preset, double t) {
  const auto motion = EnterPose::fromRaw(preset).value_or(EnterMotion::fade);
  // The two springs may settle at different times, so the entrance is over only when both have.
  return EnterPose::moveSpring(motion).settled(t) && EnterPose::fadeSpring(motion).settled(t);
}

QVariantMap Motion::springEasing(double response, double dampingFraction) {
  const Spring spring{response, dampingFraction};
  // Searches for the settling time in steps of 10 ms, stopping at about 10 s so that a spring that
  // hardly settles still gets a finite curve.
  double end = 0.01;
  while (!spring.settled(end) && end < 10) end += 0.01;
  constexpr int segments = 24;
  const double step = end / segments;
  auto slope = [&](double t) {  // dy/dx with x = t / end
    const double h = 1e-4;
    // A central difference gives the slope per second; multiplying by end makes it the slope over
    // the curve's 0 to 1 time axis.
    return (spring.value(t + h) - spring.value(std::max(0.0, t - h))) / (t + h - std::max(0.0, t - h)) * end;
  };
  QVariantList points;
  for (int i = 0; i < segments; ++i) {
    const double t0 = i * step, t1 = (i + 1) * step;
    const double x0 = double(i) / segments, x1 = double(i + 1) / segments, dx = x1 - x0;
    // The spring has only come close to its target by then, so the last point is pinned to exactly
    // 1, where an easing curve must end.
    const double y0 = spring.value(t0), y1 = i + 1 == segments ? 1.0 : spring.value(t1);
    const double m0 = i == 0 ? 0.0 : slope(t0);
    const double m1 = i + 1 == segments ? 0.0 : slope(t1);
    // Each segment adds two control points and its end point. The controls lie a third of the way
    // along the tangents, so neighbouring segments meet with the same slope. An end of 0.6 s gives
    // 24 segments of 25 ms and 72 points.
    points << QPointF(x0 + dx / 3, y0 + m0 * dx / 3) << QPointF(x1 - dx / 3, y1 - m1 * dx / 3) << QPointF(x1, y1);
  }
  return {{u"duration"_s, int(end * 1000)}, {u"points"_s, points}};
}

QVariantMap Motion::reactPose(const QString& preset, double t) const {
  const auto motion = React::fromRaw(preset);
  // An unknown reaction rests, unlike unknown entrances and loops, which fall back to a default
  // preset.
  const auto pose = reduceMotion_ || !motion ? React::Pose{} : React::pose(*motion, t);
  return {{u"scale"_s, pose.scale}, {u"rotation"_s, pose.rotation}, {u"dx"_s, pose.dx}};
}

double Motion::reactRunning() { return React::running; }

QVariantMap Motion::loopPose(const QString& preset, double t, const QVariant& period) {
  const auto motion = Loop::fromRaw(preset).value_or(LoopMotion::pulse);
  bool ok = false;
  const double given = period.toDouble(&ok);
  // Without a usable number the period stays empty, and Loop::pose takes the preset's own.
  const bool hasPeriod = period.isValid() && !period.isNull() && ok;
  const auto pose = Loop::pose(motion, t, hasPeriod ? std::optional(given) : std::nullopt);
  return {{u"scale"_s, pose.scale}, {u"rotation"_s, pose.rotation}, {u"dy"_s, pose.dy}, {u"opacity"_s, pose.opacity}};
}

bool Motion::loopPaused(const QString& preset, bool active) const {
  return Loop::paused(Loop::fromRaw(preset).value_or(LoopMotion::pulse), active, reduceMotion_);
}

double Motion::clock() { return Loop::clock(QDateTime::currentMSecsSinceEpoch()); }

double Motion::monotonic() {
  // Started by the first call, so only the difference between two readings has a meaning.
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace Corvane

#include "moc_Motion.cpp"
