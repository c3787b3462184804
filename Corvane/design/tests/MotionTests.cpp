/*
 * Checks the motion formulas as pure functions of time: springs, entrance poses, one-off reactions
 * and endless loops. Tables give exact poses at chosen moments, mostly peaks and ends, where a
 * wrong period or amplitude shows at once. The last test goes through the shared Motion object,
 * which returns the same poses as maps and applies its reduced-motion setting to them. That
 * setting is process-wide state, so the test puts it back.
 */
#include "EnterPose.hpp"
#include "Loop.hpp"
#include "Motion.hpp"
#include "React.hpp"
#include "Spring.hpp"

#include <QPointF>
#include <gtest/gtest.h>
#include <cmath>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(Spring, StepResponses) {
  // Critically damped: 1 − (1 + ωt)·e^(−ωt), ω = 2π/response.
  const Spring critical{0.5, 1.0};
  const double w = 2 * M_PI / 0.5;
  for (const double t : {0.05, 0.1, 0.25, 0.5})
    EXPECT_NEAR(critical.value(t), 1 - (1 + w * t) * std::exp(-w * t), 1e-12) << t;
  // Time zero and times before the start give exactly 0, so a spring asked too early does not run
  // backwards.
  EXPECT_EQ(critical.value(0), 0);
  EXPECT_EQ(critical.value(-1), 0);
  // Under-damped overshoots, over-damped never does; both settle at 1.
  const Spring bouncy{0.5, 0.65};
  double peak = 0;
  for (double t = 0; t < 1; t += 0.005) peak = std::max(peak, bouncy.value(t));
  // For damping 0.65 the overshoot is e^(−π·0.65/√(1−0.65²)) ≈ 0.068, so the peak lies near 1.07.
  // Samples 5 ms apart come close enough to it to pass 1.05.
  EXPECT_GT(peak, 1.05);
  const Spring slow{0.5, 1.5};
  for (double t = 0; t < 3; t += 0.01) EXPECT_LE(slow.value(t), 1.0 + 1e-12);
  for (const Spring& s : {critical, bouncy, slow}) {
    EXPECT_NEAR(s.value(5), 1, 1e-6);
    EXPECT_TRUE(s.settled(5));
    EXPECT_FALSE(s.settled(0.05));
  }
}

TEST(EnterPose, PresetsPosed) {
  struct Case {
    EnterMotion motion;
    // opacityOff and opacityOn are the starting opacities with reduced motion off and on. The
    // slides start opaque, since they come from outside, but start at 0 when the fade replaces the
    // movement.
    double opacityOff, opacityOn, scale, blur, dx, dy;
  };
  // Width and height differ so that swapping them would fail: vertical slides travel 30 + 40 = 70,
  // horizontal ones 100 + 40 = 140.
  const double w = 100, h = 30;
  const Case cases[] = {
      {EnterMotion::fade, 0, 0, 1, 0, 0, 0},
      {EnterMotion::fadeUp, 0, 0, 1, 0, 0, 16},
      {EnterMotion::fadeDown, 0, 0, 1, 0, 0, -16},
      {EnterMotion::scale, 0, 0, 0.8, 0, 0, 0},
      {EnterMotion::pop, 0, 0, 0.5, 0, 0, 0},
      {EnterMotion::blur, 0, 0, 1, 12, 0, 0},
      {EnterMotion::fromBottom, 1, 0, 1, 0, 0, h + 40},
      {EnterMotion::fromTop, 1, 0, 1, 0, 0, -(h + 40)},
      {EnterMotion::fromLeading, 1, 0, 1, 0, -(w + 40), 0},
      {EnterMotion::fromTrailing, 1, 0, 1, 0, w + 40, 0},
  };
  for (const auto& c : cases) {
    const auto name = EnterPose::rawValue(c.motion).toStdString();
    // Each preset's name must lead back to the same preset, since Motion is addressed by these
    // names.
    EXPECT_EQ(EnterPose::fromRaw(EnterPose::rawValue(c.motion)), c.motion);
    const auto posed = EnterPose::of(c.motion, true, true, false, w, h);
    EXPECT_EQ(posed.opacity, c.opacityOff) << name;
    EXPECT_EQ(posed.scale, c.scale) << name;
    EXPECT_EQ(posed.blur, c.blur) << name;
    EXPECT_EQ(posed.dx, c.dx) << name;
    EXPECT_EQ(posed.dy, c.dy) << name;
    // Reduced motion: only a fade from 0, nothing moves.
    const auto still = EnterPose::of(c.motion, true, true, true, w, h);
    EXPECT_EQ(still.opacity, c.opacityOn) << name;
    EXPECT_EQ(still.scale, 1) << name;
    EXPECT_EQ(still.blur, 0) << name;
    EXPECT_EQ(still.dx, 0) << name;
    EXPECT_EQ(still.dy, 0) << name;
    // Released: the plain view.
    const auto released = EnterPose::of(c.motion, false, false, false, w, h);
    EXPECT_EQ(released.opacity, 1) << name;
    EXPECT_EQ(released.scale, 1) << name;
    EXPECT_EQ(released.dy, 0) << name;
  }
  // A view of height 0 slides 40.
  EXPECT_EQ(EnterPose::of(EnterMotion::fromBottom, true, false, false, 0, 0).dy, 40);
  // Pop moves on an under-damped spring and so overshoots its final size, while fade's spring is
  // critically damped and does not.
  EXPECT_EQ(EnterPose::moveSpring(EnterMotion::pop).dampingFraction, 0.65);
  EXPECT_EQ(EnterPose::fadeSpring(EnterMotion::pop).response, 0.25);
  EXPECT_EQ(EnterPose::moveSpring(EnterMotion::fade).dampingFraction, 1.0);
  EXPECT_EQ(EnterPose::fadeSpring(EnterMotion::fadeUp).response, 0.5);
}

TEST(React, Poses) {
  struct Case {
    ReactMotion motion;
    // A tolerance of 0 demands the exact value, used where the pose must be fully at rest.
    double t, scale, rotation, dx, tolerance;
  };
  // Shake and wiggle shrink linearly over their windows. At 0.45 / 12 s shake has lost a twelfth
  // of its 8 points, leaving about 7.33; at 0.0625 s wiggle has lost an eighth of its 10 degrees,
  // leaving 8.75.
  const Case cases[] = {
      {ReactMotion::shake, 0.45, 1, 0, 0, 0},
      {ReactMotion::bounce, 0.5, 1, 0, 0, 0},
      {ReactMotion::pop, 0.25, 1.2, 0, 0, 1e-12},
      {ReactMotion::spin, 0.25, 1, 295.6, 0, 0.05},
      {ReactMotion::bounce, 0.109, 1.215, 0, 0, 0.001},
      {ReactMotion::bounce, 0.3, 1, 0, 0, 1e-12},  // rests in the second quarter second
      {ReactMotion::wiggle, 0.0625, 1, 10 * (1 - 0.125), 0, 1e-9},
      {ReactMotion::shake, 0.45 / 12, 1, 0, 8 * (1 - 1.0 / 12), 1e-9},
      {ReactMotion::spin, 0.5, 1, 0, 0, 0},  // past its window: rotation 0 again
      {ReactMotion::pop, 0, 1, 0, 0, 0},
      {ReactMotion::pop, -0.1, 1, 0, 0, 0},
      {ReactMotion::wiggle, 99, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto pose = React::pose(c.motion, c.t);
    const auto name = React::rawValue(c.motion).toStdString() + " at " + std::to_string(c.t);
    EXPECT_NEAR(pose.scale, c.scale, c.tolerance) << name;
    EXPECT_NEAR(pose.rotation, c.rotation, c.tolerance) << name;
    EXPECT_NEAR(pose.dx, c.dx, c.tolerance) << name;
  }
  // Spin is still near 355 degrees just before 0.5 s and drops to 0 at 0.5 s, as the table
  // requires; the two differ by only a few degrees on screen.
  EXPECT_NEAR(React::pose(ReactMotion::spin, 0.4999).rotation, 355, 1);
}

TEST(Loop, PosesAtPhases) {
  struct Case {
    LoopMotion motion;
    double phase, scale, rotation, dy, opacity;
  };
  const Case cases[] = {
      {LoopMotion::pulse, 0.5, 1.06, 0, 0, 1},   {LoopMotion::breathe, 0.5, 1.04, 0, 0, 0.8},
      {LoopMotion::shimmer, 0.5, 1, 0, 0, 0.55}, {LoopMotion::float_, 0.25, 1, 0, -4, 1},
      {LoopMotion::wiggle, 0.25, 1, 3, 0, 1},    {LoopMotion::spin, 0.25, 1, 90, 0, 1},
      {LoopMotion::pulse, 0, 1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // Whole cycles before the phase change nothing: loops of one preset move in step.
    for (const double cycles : {0.0, 3.0, 1000.0}) {
      // Time is built from the preset's own period, so phase 0.25 means a quarter cycle whatever
      // that period is.
      const double t = (cycles + c.phase) * Loop::defaultPeriod(c.motion);
      const auto pose = Loop::pose(c.motion, t);
      const auto name = Loop::rawValue(c.motion).toStdString() + " at " + std::to_string(t);
      EXPECT_NEAR(pose.scale, c.scale, 1e-9) << name;
      // Rotation is compared as an angle, so whole turns drop out: 450 degrees counts as 90.
      EXPECT_NEAR(std::fmod(pose.rotation + 360, 360), c.rotation, 1e-6) << name;
      EXPECT_NEAR(pose.dy, c.dy, 1e-9) << name;
      EXPECT_NEAR(pose.opacity, c.opacity, 1e-9) << name;
    }
  }
  // Periods of 0.05 s and less count as 0.05 s; a given period replaces the preset's.
  for (const double period : {0.0, -1.0, 0.01})
    EXPECT_NEAR(Loop::pose(LoopMotion::pulse, 0.025, period).scale, 1.06, 1e-9) << period;
  // One second of a four-second period is phase 0.25, where pulse has made half its rise of 0.06.
  EXPECT_NEAR(Loop::pose(LoopMotion::pulse, 1.0, 4.0).scale, 1.03, 1e-9);
  // The clock takes milliseconds and returns seconds counted from 978,307,200,000, so 1,500 ms
  // more gives 1.5.
  EXPECT_EQ(Loop::clock(978'307'200'000), 0);
  EXPECT_EQ(Loop::clock(978'307'201'500), 1.5);
}

TEST(Loop, PausedAndReducedMotion) {
  for (const LoopMotion motion : Loop::all) {
    EXPECT_TRUE(Loop::paused(motion, false, false));
    EXPECT_TRUE(Loop::paused(motion, false, true));
    EXPECT_FALSE(Loop::paused(motion, true, false));
    // Under reduced motion shimmer alone keeps running; in the table above it changes opacity and
    // moves nothing.
    EXPECT_EQ(Loop::paused(motion, true, true), motion != LoopMotion::shimmer);
    // Phase 0 is the plain view for every preset, so a loop starts without a jump.
    const auto rest = Loop::pose(motion, 0);
    EXPECT_EQ(rest.scale, 1);
    EXPECT_EQ(rest.rotation, 0);
    EXPECT_EQ(rest.dy, 0);
    EXPECT_EQ(rest.opacity, 1);
  }
}

TEST(Motion, ReducedMotionStillsViews) {
  // Decided for this run only, so the user's settings are left alone.
  qputenv("CORVANE_REDUCE_MOTION", "0");
  Motion* motion = Motion::shared();
  // Motion::shared() outlives this test, so the value found is kept and restored below; otherwise
  // later tests would inherit the last setting.
  const bool before = motion->reduceMotion();
  motion->setReduceMotion(true);
  EXPECT_EQ(motion->reactPose(u"pop"_s, 0.25).value(u"scale"_s).toDouble(), 1);
  EXPECT_TRUE(motion->loopPaused(u"pulse"_s, true));
  EXPECT_FALSE(motion->loopPaused(u"shimmer"_s, true));
  // This slide starts at opacity 1 in full motion, so 0 shows that the fade has taken its place.
  EXPECT_EQ(motion->enterPose(u"fromBottom"_s, true, true, 10, 10).value(u"opacity"_s).toDouble(), 0);
  motion->setReduceMotion(false);
  EXPECT_NEAR(motion->reactPose(u"pop"_s, 0.25).value(u"scale"_s).toDouble(), 1.2, 1e-12);
  // Height 10 plus the fixed 40 gives 50.
  EXPECT_EQ(motion->enterPose(u"fromBottom"_s, true, true, 10, 10).value(u"dy"_s).toDouble(), 50);
  motion->setReduceMotion(before);
  // The spring's easing curve ends at (1, 1) after the spring has settled.
  const auto easing = Motion::springEasing(0.5, 1.0);
  const auto points = easing.value(u"points"_s).toList();
  ASSERT_FALSE(points.isEmpty());
  EXPECT_EQ(points.last().toPointF(), QPointF(1, 1));
  // The duration is in milliseconds. After one response, 500 ms, a critically damped spring is
  // still about 1.4 % short of its end, so the curve has to run longer.
  EXPECT_GT(easing.value(u"duration"_s).toInt(), 500);
  EXPECT_LT(easing.value(u"duration"_s).toInt(), 2000);
}
