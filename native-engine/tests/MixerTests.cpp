/*
 * Checks the mix frame by frame against values worked out by hand. The fixture writes short takes
 * whose samples reveal their own position, opens them in numbered slots and renders arrangements
 * over them into interleaved stereo. Gains are tested first as a pure function of segment, points
 * and frame. Rendering is then tested for loops, offsets and sums, and that same gain function
 * predicts rendered samples exactly. Sources are shared by the renderers of a test, so each
 * renderer is destroyed before the fixture goes.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "takes/CafWriter.hpp"
#include "cv_render.h"
#include "output/Arrangement.hpp"

namespace {

using cvtest::TempDir;

constexpr std::uint32_t kCountingSource = 0;  // mono, sample k is k
constexpr std::uint32_t kOnesSource = 1;      // mono, every sample 1
constexpr std::uint32_t kStereo = 2;          // left 1, right -0.5
// No take is opened in this slot, so reading it must give silence.
constexpr std::uint32_t kClosed = 3;

// Three open takes of 20,000 frames each. The destructor body runs before the members are
// destroyed, so the sources are closed while the directory object still exists.
struct World {
  TempDir dir;
  cv_sources* sources = cv_sources_create();
  World() {
    take("count.caf", kCountingSource, 1, [](std::size_t i) { return static_cast<float>(i); });
    take("ones.caf", kOnesSource, 1, [](std::size_t) { return 1.0f; });
    take("stereo.caf", kStereo, 2, [](std::size_t i) { return i % 2 == 0 ? 1.0f : -0.5f; });
  }
  ~World() { cv_sources_destroy(sources); }
  template <class F>
  void take(const std::string& name, std::uint32_t slot, std::uint32_t channels, F value) {
    cv::CafWriter w;
    const auto path = dir / name;
    w.open(path.c_str(), nullptr, channels);
    std::vector<float> s(std::size_t{20'000} * channels);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = value(i);
    w.append(s.data(), 20'000);
    w.finish(false);
    // Aborting here keeps a failed open from passing as a closed slot, which would merely render
    // as silence.
    if (cv_sources_open(sources, slot, path.c_str()) != CV_OK) std::abort();
  }
  std::vector<float> render(const std::vector<cv_segment>& segs, const std::vector<cv_point>& points, std::int64_t from,
                            std::uint32_t frames) {
    const cv_arrangement a{segs.data(), static_cast<std::uint32_t>(segs.size()), points.data(),
                           static_cast<std::uint32_t>(points.size()), 100'000};
    cv_renderer* r = cv_renderer_create(sources, &a);
    // The filler is a value none of the takes produce, so a frame the renderer leaves unwritten
    // shows up in the checks.
    std::vector<float> out(std::size_t{frames} * 2, -99.0f);
    EXPECT_EQ(cv_renderer_render(r, from, frames, out.data()), 0u);
    cv_renderer_destroy(r);
    return out;
  }
};

cv_segment mixSegment(std::uint32_t source, std::int64_t start, std::int64_t length) {
  cv_segment s{};
  s.source = source;
  s.start = start;
  s.length = length;
  s.gain = 1.0f;
  return s;
}

// Fades are sampled at the middle of a frame: frame t of an n-frame fade-in is at (t + 0.5) / n,
// so four frames give 0.125, 0.375, 0.625 and 0.875, and a fade-out mirrors them. Curve 1 takes
// the sine of that fraction of a quarter turn.
TEST(SegmentGain, FadesAndCurves) {
  const double q = std::numbers::pi / 2;
  auto fadeIn = [](std::int64_t n, std::uint8_t curve) {
    auto s = mixSegment(0, 0, 1000);
    s.fade_in = n;
    s.fade_in_curve = curve;
    return s;
  };
  auto fadeOut = mixSegment(0, 0, 1000);
  fadeOut.fade_out = 4;
  // Only the last 600 frames of a 1000-frame fade lie in this segment. Frame 0 is therefore at
  // (400 + 0.5) / 1000 = 0.4005 rather than near zero.
  auto partial = mixSegment(0, 0, 2000);
  partial.fade_in = 600;
  partial.fade_in_before = 400;
  partial.fade_in_whole = 1000;
  // The fade continues for 10 frames after the segment ends, so the last frame still has 10.5 of
  // 20 frames to go. With the gain of 0.5 that makes 0.2625.
  auto tail = mixSegment(0, 0, 100);
  tail.fade_out = 10;
  tail.fade_out_after = 10;
  tail.fade_out_whole = 20;
  tail.gain = 0.5f;
  // One array serves both curves: level uses the first two points, duck the next four. Two points
  // at position 50 make a step, and the later one holds from frame 50 itself. Past its last point
  // a curve keeps that point's value.
  const std::vector<cv_point> points{{0, 1.0f}, {100, 0.5f}, {0, 1.0f}, {50, 1.0f}, {50, 0.2f}, {60, 0.2f}};
  auto level = mixSegment(0, 0, 1000);
  level.level_first = 0;
  level.level_count = 2;
  auto ducked = mixSegment(0, 0, 1000);
  ducked.duck_first = 2;
  ducked.duck_count = 4;
  // The two curves multiply: at frame 55 the level has fallen to 1 - 0.5 * 55 / 100 = 0.725, and
  // the duck takes it to 0.145.
  auto both = level;
  both.duck_first = 2;
  both.duck_count = 4;

  struct Case {
    const char* name;
    cv_segment segment;
    // Counted from the start of the segment, not of the arrangement.
    std::int64_t t;
    double gain;
  };
  const Case cases[] = {
      {"linear in 0", fadeIn(4, 0), 0, 0.125},
      {"linear in 1", fadeIn(4, 0), 1, 0.375},
      {"linear in 2", fadeIn(4, 0), 2, 0.625},
      {"linear in 3", fadeIn(4, 0), 3, 0.875},
      {"linear in done", fadeIn(4, 0), 4, 1.0},
      {"linear out 996", fadeOut, 996, 0.875},
      {"linear out 997", fadeOut, 997, 0.625},
      {"linear out 998", fadeOut, 998, 0.375},
      {"linear out 999", fadeOut, 999, 0.125},
      {"linear out before", fadeOut, 995, 1.0},
      {"equal power 0", fadeIn(2, 1), 0, std::sin(0.25 * q)},
      {"equal power 1", fadeIn(2, 1), 1, std::sin(0.75 * q)},
      {"fade begun before", partial, 0, 0.4005},
      {"fade begun before, end", partial, 599, 0.9995},
      {"fade begun before, after", partial, 600, 1.0},
      {"fade out running past the end", tail, 99, 0.5 * 10.5 / 20},
      {"level start", level, 0, 1.0},
      {"level middle", level, 50, 0.75},
      {"level end", level, 100, 0.5},
      {"level after", level, 900, 0.5},
      {"duck step, before", ducked, 49, 1.0},
      {"duck step, at", ducked, 50, 0.2},
      {"duck step, after", ducked, 55, 0.2},
      {"level and duck", both, 55, 0.725 * 0.2},
  };
  for (const auto& c : cases) EXPECT_NEAR(cv::segment_gain(c.segment, points.data(), c.t), c.gain, 1e-6) << c.name;
}

TEST(Mixer, ArrangementsGiveTheirSamples) {
  World w;
  // The phase sets where in the loop the segment enters: frame t reads sample 1000 + (30 + t) %
  // 100. Frame 249 thus reads 1079, and frame 250 is past the segment.
  auto loop = mixSegment(kCountingSource, 0, 250);
  loop.source_start = 1000;
  loop.loop_length = 100;
  loop.loop_phase = 30;
  auto faded = mixSegment(kOnesSource, 100, 50);
  faded.fade_in = 4;
  // Ten frames lie before the arrangement's start, so frame 0 plays sample 10, doubled by the gain
  // to 20.
  auto early = mixSegment(kCountingSource, -10, 20);
  early.gain = 2.0f;
  auto stereo = mixSegment(kStereo, 5, 3);
  stereo.gain = 0.5f;

  struct Check {
    std::int64_t frame;  // index into the rendered span
    float left, right;
  };
  struct Case {
    const char* name;
    std::vector<cv_segment> segments;
    std::int64_t from;
    std::uint32_t frames;
    std::vector<Check> checks;
  };
  // Mono takes reach both sides at full value. A span that starts inside a segment must keep the
  // segment's own frame count: the fade case starts at frame 102, two frames into the segment, and
  // expects 2.5 / 4 = 0.625.
  const Case cases[] = {
      {"loop runs 30-99, 0-99, 0-79",
       {loop},
       0,
       260,
       {{0, 1030, 1030},
        {69, 1099, 1099},
        {70, 1000, 1000},
        {169, 1099, 1099},
        {170, 1000, 1000},
        {249, 1079, 1079},
        {250, 0, 0}}},
      {"loop seen from inside", {loop}, 100, 2, {{0, 1030, 1030}, {1, 1031, 1031}}},
      {"fade-in at its own frame numbers", {faded}, 102, 3, {{0, 0.625f, 0.625f}, {1, 0.875f, 0.875f}, {2, 1, 1}}},
      {"segment starting before the span", {early}, 0, 12, {{0, 20, 20}, {9, 38, 38}, {10, 0, 0}}},
      {"closed slot is silence", {mixSegment(kClosed, 0, 10), mixSegment(4095, 0, 10)}, 0, 4, {{0, 0, 0}, {3, 0, 0}}},
      {"two segments add up",
       {mixSegment(kOnesSource, 0, 10), mixSegment(kOnesSource, 5, 10)},
       0,
       16,
       {{4, 1, 1}, {5, 2, 2}, {9, 2, 2}, {10, 1, 1}, {15, 0, 0}}},
      {"stereo keeps its sides", {stereo}, 0, 10, {{4, 0, 0}, {5, 0.5f, -0.25f}, {7, 0.5f, -0.25f}, {8, 0, 0}}},
      {"source read past its end is silent",
       {[] {
         auto s = mixSegment(kOnesSource, 0, 30'000);
         return s;
       }()},
       19'998,
       4,
       {{1, 1, 1}, {2, 0, 0}}},
  };
  for (const auto& c : cases) {
    const auto out = w.render(c.segments, {}, c.from, c.frames);
    for (const auto& k : c.checks) {
      // Output is interleaved, so frame k has its left sample at 2k and its right at 2k + 1.
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(k.frame * 2)], k.left) << c.name << " @" << k.frame;
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(k.frame * 2 + 1)], k.right) << c.name << " @" << k.frame;
    }
  }
}

// Splitting a span into blocks must give bit-identical samples, so fades, loop position and level
// may depend only on the frame number, not on where a block begins. The two segments overlap from
// frame 4000 to 9100, with a fade-out, a loop and a level curve active together.
TEST(Renderer, ChunkingNeverChangesTheMix) {
  World w;
  auto a = mixSegment(kCountingSource, 100, 9000);
  a.fade_in = 3000;
  a.fade_out = 2500;
  a.fade_out_curve = 1;
  a.gain = 0.001f;
  auto b = mixSegment(kStereo, 4000, 7000);
  b.loop_length = 333;
  b.loop_phase = 17;
  b.level_count = 2;
  const std::vector<cv_segment> segs{a, b};
  const std::vector<cv_point> points{{0, 0.25f}, {7000, 1.0f}};
  const cv_arrangement arr{segs.data(), 2, points.data(), 2, 12'000};
  cv_renderer* r = cv_renderer_create(w.sources, &arr);
  std::vector<float> whole(20'000), blocks(20'000);
  EXPECT_EQ(cv_renderer_render(r, 0, 10'000, whole.data()), 0u);
  // A block size of 0 must also finish and give the same mix, and 100,000 is larger than the whole
  // span.
  for (std::uint32_t block : {0u, 1u, 7u, 4096u, 100'000u}) {
    std::fill(blocks.begin(), blocks.end(), -1.0f);
    if (block <= 1) {
      // Just the first 1000 frames are rendered here, so the comparison stops at 2000 floats; the
      // rest of the buffer still holds the filler.
      cv_renderer_render_blocks(r, 0, 1000, block, blocks.data());
      EXPECT_TRUE(std::equal(blocks.begin(), blocks.begin() + 2000, whole.begin())) << block;
    } else {
      cv_renderer_render_blocks(r, 0, 10'000, block, blocks.data());
      EXPECT_EQ(blocks, whole) << block;
    }
  }
  cv_renderer_destroy(r);

  // A null arrangement gives a working renderer that writes zeros over the buffer, even for a span
  // starting before frame 0.
  cv_renderer* empty = cv_renderer_create(w.sources, nullptr);
  std::vector<float> out(64, 3.0f);
  EXPECT_EQ(cv_renderer_render(empty, -5, 32, out.data()), 0u);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
  cv_renderer_destroy(empty);
  cv_renderer_destroy(nullptr);
}

TEST(Mixer, EveryFrameHasItsSegmentGainAtTheEdgesOfFades) {
  World w;
  auto a = mixSegment(kCountingSource, 50, 1000);
  a.fade_in = 100;
  a.fade_out = 200;
  a.gain = 0.5f;
  auto plain = mixSegment(kCountingSource, 0, 60);
  const std::vector<cv_segment> segs{a, plain};
  // Null points are fine here because neither segment has a level or duck curve.
  const cv_arrangement arr{segs.data(), 2, nullptr, 0, 2000};
  cv_renderer* r = cv_renderer_create(w.sources, &arr);
  std::vector<float> out(2400);
  // Blocks that start or end inside a fade, on its first or last frame, or just past it.
  for (std::uint32_t block : {1u, 99u, 100u, 101u, 150u, 799u, 800u, 4096u}) {
    cv_renderer_render_blocks(r, 0, 1200, block, out.data());
    for (std::int64_t t = 0; t < 1200; ++t) {
      // The segments overlap on frames 50 to 59. At frame 55 the plain one gives 55 and the faded
      // one 5 * 0.5 * 0.055 = 0.1375. Equality is exact, so the mixer must apply the same float
      // gain as segment_gain.
      float expected = t < 60 ? static_cast<float>(t) : 0.0f;
      if (t >= 50 && t < 1050) expected += static_cast<float>(t - 50) * cv::segment_gain(a, nullptr, t - 50);
      ASSERT_EQ(out[static_cast<std::size_t>(t * 2)], expected) << block << " @" << t;
    }
  }
  cv_renderer_destroy(r);
}

// A range of points must fit whole: level asks for points 1 to 5 of an array of two and loses its
// count, while duck's 0 to 1 just fits and stays. Copying null gives an empty arrangement, not a
// null one.
TEST(Arrangement, CurvesNamingMissingPointsAreDropped) {
  cv_segment s = mixSegment(0, 0, 10);
  s.level_first = 1;
  s.level_count = 5;
  s.duck_first = 0;
  s.duck_count = 2;
  const cv_point points[2] = {{0, 0.5f}, {10, 0.5f}};
  const cv_arrangement a{&s, 1, points, 2, 10};
  const auto copy = cv::Arrangement::copy(&a);
  EXPECT_EQ(copy->segments[0].level_count, 0u);
  EXPECT_EQ(copy->segments[0].duck_count, 2u);
  EXPECT_EQ(copy->length, 10);
  EXPECT_TRUE(cv::Arrangement::copy(nullptr)->segments.empty());
}

}  // namespace
