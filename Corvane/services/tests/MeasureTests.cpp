// The frame-timing monitor on fake clocks: awake passes split at frames, skipped frames, stalls,
// percentiles, the playhead and the per-part breakdown.
#include "Measure.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

struct FakeClocks {
  double now = 100;
  std::uint64_t cpu = 0;
  Measure::Clocks clocks() {
    return {[this] { return now; }, [this] { return cpu; }};
  }
};

constexpr double hz60 = 1.0 / 60;

Measure::Frame at(double t) { return {t, t + hz60}; }

}  // namespace

TEST(Measure, ASingleFrameGivesNoNumbers) {
  FakeClocks time;
  Measure measure(time.clocks(), false);
  measure.start();
  measure.frame(at(0));
  const auto report = measure.stop();
  EXPECT_EQ(report.frames, 0);
  EXPECT_EQ(report.workP99, 0);
  EXPECT_EQ(report.workMax, 0);
  EXPECT_EQ(report.cpuP99, 0);
  EXPECT_EQ(report.cpuMax, 0);
}

TEST(Measure, SkippedFramesCountTheMissedIntervals) {
  struct Case {
    double interval, gap;
    std::int64_t skipped;
  };
  // 50 ms at 60 Hz is three intervals: two were skipped; exactly 1.5 intervals adds nothing;
  // 2.5 intervals round away from zero.
  const std::vector<Case> cases = {{hz60, 0.050, 2}, {hz60, hz60, 0},  {0.25, 0.375, 0},
                                   {0.25, 0.376, 1}, {0.25, 0.625, 2}, {0.25, 1.0, 3}};
  for (const auto& c : cases) {
    FakeClocks time;
    Measure measure(time.clocks(), false);
    measure.start();
    measure.frame({1.0, 1.0 + c.interval});
    measure.frame({1.0 + c.gap, 1.0 + c.gap + c.interval});
    EXPECT_EQ(measure.stop().skipped, c.skipped) << c.interval << " " << c.gap;
  }
}

TEST(Measure, AwakePassesAreSplitAtFramesAndStallsCountOverATenth) {
  FakeClocks time;
  Measure measure(time.clocks(), false);
  measure.start();
  measure.frame(at(0));
  // A pass of 0.1 s exactly is no stall; 0.1001 s is.
  time.now = 10;
  measure.awake();
  time.now = 10.1;
  time.cpu = 40'000'000;
  measure.aboutToSleep();
  time.now = 11;
  measure.awake();
  time.now = 11.1001;
  measure.aboutToSleep();
  // A pass still running at the frame: its part so far belongs to this frame, the rest to the next.
  time.now = 12;
  time.cpu = 50'000'000;
  measure.awake();
  time.now = 12.004;
  time.cpu = 53'000'000;
  measure.frame(at(1 * hz60));
  time.now = 12.010;
  time.cpu = 55'000'000;
  measure.aboutToSleep();
  measure.frame(at(2 * hz60));
  const auto report = measure.stop();
  EXPECT_EQ(report.frames, 2);
  EXPECT_EQ(report.stalls, 1);
  EXPECT_NEAR(report.longestBusy, 100.1, 1e-6);
  EXPECT_NEAR(report.workMax, 204.1, 1e-6);  // 0.1 + 0.1001 + 0.004 s
  EXPECT_NEAR(report.cpuMax, 43.0, 1e-6);    // 40 ms, then 3 ms of the running pass
  // The second frame holds the pass's remaining 6 ms and 2 ms of CPU: the p99 of two values is
  // the larger one.
  EXPECT_NEAR(report.workP99, 204.1, 1e-6);
  EXPECT_NEAR(report.cpuP99, 43.0, 1e-6);
}

TEST(Measure, AWakingWithoutSleepKeepsThePassGoing) {
  FakeClocks time;
  Measure measure(time.clocks(), false);
  measure.start();
  measure.frame(at(0));
  time.now = 1;
  measure.awake();
  time.now = 1.05;
  measure.awake();  // a second pass over pending events, the loop never slept
  time.now = 1.2;
  measure.aboutToSleep();
  measure.frame(at(1.2));
  const auto report = measure.stop();
  EXPECT_EQ(report.stalls, 1);
  EXPECT_NEAR(report.workMax, 200, 1e-6);
}

TEST(Measure, PercentileIsTheValueAtTheRankedIndex) {
  std::vector<double> hundred(100);
  for (int i = 0; i < 100; ++i) hundred[std::size_t(i)] = i + 1;
  EXPECT_EQ(Measure::p99(hundred), 99);
  std::vector<double> fifty(hundred.begin(), hundred.begin() + 50);
  EXPECT_EQ(Measure::p99(fifty), 50);
  EXPECT_EQ(Measure::p99({}), 0);
}

TEST(Measure, PlayheadStepsBackAreCountedWithTheLargest) {
  FakeClocks time;
  Measure measure(time.clocks(), false);
  measure.heard(5000);  // not recording: forgotten
  measure.start();
  for (const double position : {1000.0, 900.0, 950.0, 100.0}) measure.heard(position);
  const auto report = measure.stop();
  EXPECT_EQ(report.playheadBack, 2);
  EXPECT_EQ(report.playheadBackMost, 850);
}

TEST(Measure, PartsAreListedByNameWithTheirOwnSteps) {
  FakeClocks time;
  Measure measure(time.clocks(), false);
  measure.start();
  measure.frame(at(0));
  measure.setPart(u"scroll"_s);
  measure.addOwn(0.002);
  time.now = 1;
  measure.awake();
  time.now = 1.005;
  measure.aboutToSleep();
  measure.frame(at(hz60));  // 5 ms filed under scroll, 2 ms its own step
  measure.setPart(u"drag"_s);
  measure.frame(at(2 * hz60));
  EXPECT_EQ(measure.parts(),
            u"drag: n=1 p99=0.00 max=0.00 own_p99=0.00 own_max=0.00 | "
            u"scroll: n=1 p99=5.00 max=5.00 own_p99=2.00 own_max=2.00"_s);
  const auto line = measure.stop().line();
  EXPECT_EQ(line,
            u"frames=2 work_p99_ms=5.00 work_max_ms=5.00 cpu_p99_ms=0.00 cpu_max_ms=0.00 skipped=0 "
            u"stalls_over_100ms=0 longest_busy_ms=5.0 playhead_back=0 playhead_back_most_frames=0.0"_s);
}

TEST(Measure, StartClearsAnEarlierRun) {
  FakeClocks time;
  Measure measure(time.clocks(), false);
  measure.start();
  measure.frame(at(0));
  measure.frame(at(0.1));
  measure.heard(10);
  measure.heard(5);
  EXPECT_EQ(measure.stop().skipped, 5);
  measure.start();
  measure.frame(at(5));
  const auto report = measure.stop();
  EXPECT_EQ(report.frames, 0);
  EXPECT_EQ(report.skipped, 0);
  EXPECT_EQ(report.playheadBack, 0);
}
