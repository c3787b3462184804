#include "VezuveVor/timeline/Lanes.hpp"
#include "VezuveVor/timeline/Placement.hpp"
#include "VezuveVor/timeline/TimelineScale.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace timeline_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

Placement fadePlacement(std::int64_t length, Fade in, Fade out) {
  return Placement{Placement::Item::clip(id("c")), id("t"), id("s"), 0,  length, 0, 0, 0, std::min(length, in.length),
                   std::min(length, out.length),   true,    true,    in, out};
}


}  // namespace

TEST(Timeline, FadeLines) {
  using Line = std::vector<Placement::LinePoint>;
  Placement linear = fadePlacement(10000, Fade{1000, Curve::linear, 0, 0}, Fade{2000, Curve::linear, 0, 0});
  EXPECT_EQ(linear.fadeInLine(16), (Line{{0, 0.0}, {1000, 1.0}}));
  EXPECT_EQ(linear.fadeOutLine(16), (Line{{8000, 1.0}, {10000, 0.0}}));

  Placement power = fadePlacement(10000, Fade{1000, Curve::equalPower, 0, 0}, Fade{1000, Curve::equalPower, 0, 0});
  Line in = power.fadeInLine(16);
  ASSERT_EQ(in.size(), 17u);
  EXPECT_EQ(in.front(), (Placement::LinePoint{0, 0.0}));
  EXPECT_EQ(in[8].first, 500);
  EXPECT_NEAR(in[8].second, std::sin(std::numbers::pi / 4), 1e-12);
  EXPECT_EQ(in.back(), (Placement::LinePoint{1000, 1.0}));
  EXPECT_EQ(power.fadeOutLine(1).size(), 2u);  // one step: a single segment

  Placement part = fadePlacement(10000, Fade{1000, Curve::linear, 500, 0}, Fade{1000, Curve::linear, 0, 1000});
  Line partIn = part.fadeInLine(16);
  ASSERT_EQ(partIn.size(), 2u);
  EXPECT_NEAR(partIn[0].second, 1.0 / 3, 1e-12);
  EXPECT_EQ(partIn[1].second, 1.0);
  EXPECT_EQ(part.fadeOutLine(16), (Line{{9000, 1.0}, {10000, 0.5}}));

  EXPECT_TRUE(fadePlacement(10000, Fade::none, Fade::none).fadeInLine(16).empty());
  EXPECT_TRUE(fadePlacement(0, Fade{100, Curve::linear, 0, 0}, Fade::none).fadeInLine(16).empty());
}

TEST(Timeline, ScaleConversionsAndZoom) {
  TimelineScale scale(480, -4800);
  EXPECT_EQ(scale.x(0), 10);
  EXPECT_EQ(scale.frame(10), 0);
  EXPECT_EQ(scale.frame(10.5), 240);
  EXPECT_EQ(scale.frames(1.0 / 480 * 1.5), 2);  // 1.5 frames rounds away from zero
  EXPECT_EQ(scale.frames(-1.0 / 480 * 1.5), -2);

  struct Clamp {
    double requested, stored;
  };
  for (auto [requested, stored] :
       std::vector<Clamp>{{1, 10}, {10, 10}, {720000, 720000}, {1e12, 720000}, {notANumber, 720000}, {-5, 10}}) {
    EXPECT_EQ(TimelineScale(requested, 0).framesPerPoint, stored) << requested;
  }
  EXPECT_EQ(TimelineScale(100, notANumber).origin, 0);

  TimelineScale zoomed = scale.zoomed(2, 100);
  EXPECT_EQ(zoomed.framesPerPoint, 240);
  EXPECT_EQ(zoomed.frame(100), scale.frame(100));
  EXPECT_EQ(scale.zoomed(0, 100).framesPerPoint, 720000);
  EXPECT_EQ(scale.zoomed(notANumber, 100), scale);
  EXPECT_EQ(scale.zoomed(1e9, 0).framesPerPoint, 10);

  // Positions and widths that are not finite never reach an integer conversion.
  EXPECT_EQ(scale.frame(notANumber), -4800);
  EXPECT_EQ(scale.frame(infinite), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(scale.frame(-infinite), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(scale.frames(notANumber), 0);
  EXPECT_EQ(scale.frames(1e300), std::numeric_limits<std::int64_t>::max());
}

TEST(Timeline, ScrollingAndFitting) {
  TimelineScale scale(100, 0);
  // Length 100000 frames in 500 points with a 20-point margin: origin between -2000 and 52000.
  struct Case {
    double distance;
    double origin;
  };
  for (auto [distance, origin] : std::vector<Case>{{10, 1000}, {-100, -2000}, {10000, 52000}, {notANumber, 0}}) {
    EXPECT_EQ(scale.scrolled(distance, 100000, 500, 20).origin, origin) << distance;
  }
  EXPECT_EQ(scale.scrolled(50, 1000, 500, 20).origin, -2000);  // shorter than the view: stays at the start

  TimelineScale fit = TimelineScale::fitting(10, 600, 20);
  EXPECT_NEAR(fit.framesPerPoint, 48000.0 / 560, 1e-9);
  EXPECT_NEAR(fit.origin, -20 * 48000.0 / 560, 1e-9);
  struct Narrow {
    std::int64_t length;
    double framesPerPoint;
  };
  for (auto [length, fpp] : std::vector<Narrow>{{1, 48000}, {48000, 48000}, {480000, 480000}, {4800000, 720000}}) {
    EXPECT_EQ(TimelineScale::fitting(length, 30, 20).framesPerPoint, fpp) << length;
  }
  EXPECT_EQ(TimelineScale::fitting(480000, 0, 0).framesPerPoint, 480000);
  EXPECT_EQ(TimelineScale::fitting(480000, notANumber, notANumber).framesPerPoint, 480000);
}

TEST(Timeline, RulerSteps) {
  struct Case {
    double framesPerPoint, minimum;
    std::int64_t step;
  };
  for (auto [fpp, minimum, step] : std::vector<Case>{{480, 80, 48000},
                                                     {4800, 80, 480000},
                                                     {720000, 300, 172800000},
                                                     {480, 101, 96000},
                                                     {10, 80, 48000},
                                                     {720000, 0, 48000}}) {
    EXPECT_EQ(TimelineScale(fpp, 0).rulerStep(minimum), step) << fpp << " " << minimum;
  }
}

TEST(Timeline, Lanes) {
  auto lanes = Lanes::layout(std::vector<Track>{track("a", Track::Kind::voice), track("b", Track::Kind::voice),
                                                track("c", Track::Kind::music), track("d", Track::Kind::sound)});
  ASSERT_EQ(lanes.size(), 4u);
  EXPECT_EQ(lanes[0], (Lane{id("a"), Track::Kind::voice, 28, 72}));
  EXPECT_EQ(lanes[1], (Lane{id("b"), Track::Kind::voice, 106, 72}));
  EXPECT_EQ(lanes[2], (Lane{id("c"), Track::Kind::music, 184, 40}));
  EXPECT_EQ(lanes[3], (Lane{id("d"), Track::Kind::sound, 230, 40}));
  EXPECT_EQ(Lanes::height(std::span(lanes).first(3)), 230);
  EXPECT_EQ(Lanes::height(std::span<const Lane>{}), 28);
  EXPECT_TRUE(lanes[0].contains(28));
  EXPECT_TRUE(lanes[0].contains(99.9));
  EXPECT_FALSE(lanes[0].contains(100));
  EXPECT_FALSE(lanes[0].contains(notANumber));
  EXPECT_EQ(Lanes::height(Track::Kind::sound), 40);
}

}  // namespace timeline_tests
