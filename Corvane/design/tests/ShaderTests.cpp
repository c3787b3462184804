/*
 * Checks how a shader view gets its size, time and inputs: lengths are snapped to whole pixels, a
 * clock tells the time and whether it moves, and a graph of passes is validated, sized and
 * stepped. The step planner keeps state between calls, so its tests are sequences in which each
 * plan depends on the ones before. A plan lists the times to simulate and raises a flag when
 * textures must be cleared, which the tests lower by hand. Image loading and the player's
 * conditions come last.
 */
#include "ShaderClock.hpp"
#include "ShaderGraph.hpp"
#include "ShaderGraphSteps.hpp"
#include "ShaderImage.hpp"
#include "ShaderPlayer.hpp"
#include "ShaderSizing.hpp"

#include <QDir>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;

// Resolution is held between 0.25 and 1 and scale to at least 1 before they are multiplied: a
// width of 100 at scale 2 and resolution 0.1 gives 100 × 2 × 0.25 = 50 pixels.
TEST(ShaderSizing, ResolutionScaleAndSnap) {
  struct Case {
    double W, H, scale, resolution;
    double k, px;
    int pw, ph;
  };
  const Case cases[] = {
      {100, 50, 2, 0.1, 0.25, 2, 50, 25},                              // resolution below 0.25
      {100, 50, 2, 3, 1, 0.5, 200, 100},                               // above 1
      {100, 50, 0, 1, 1, 1, 100, 50},                                  // scale below 1 counts as 1
      {100, 50, 0.5, 1, 1, 1, 100, 50},   {0, 0, 2, 1, 1, 0.5, 1, 1},  // zero size: one device pixel
  };
  for (const auto& c : cases) {
    const auto s = ShaderSizing::of(c.W, c.H, c.scale, c.resolution);
    EXPECT_DOUBLE_EQ(s.k, c.k);
    EXPECT_DOUBLE_EQ(s.px, c.px);
    EXPECT_EQ(s.pixelWidth, c.pw);
    EXPECT_EQ(s.pixelHeight, c.ph);
  }
  // Snapping rounds up, but an excess as small as 0.0004 adds no pixel.
  EXPECT_EQ(ShaderSizing::snap(100.0004, 1), 100);
  EXPECT_EQ(ShaderSizing::snap(100.2, 1), 101);
  EXPECT_EQ(ShaderSizing::snap(0, 1), 1);
}

TEST(ShaderClock, TimeAndTicks) {
  // Starts at 2 with speed 1 and wraps at 8: 7 seconds give 9, wrapped to 1, while 3 seconds give
  // 5.
  const ShaderClock clock{2, 1, 8, 30};
  EXPECT_DOUBLE_EQ(clock.time(7, false), 1);
  EXPECT_DOUBLE_EQ(clock.time(3, false), 5);
  EXPECT_DOUBLE_EQ(clock.time(7, true), 2);  // reduced motion: still
  EXPECT_DOUBLE_EQ((ShaderClock{2, 0, 8, 30}).time(7, false), 2);
  EXPECT_DOUBLE_EQ((ShaderClock{2, -1, 8, 30}).time(7, false), 2);
  EXPECT_DOUBLE_EQ(clock.minimumInterval(), 1.0 / 30);
  // A rate of zero counts as 1, which keeps the interval finite.
  EXPECT_DOUBLE_EQ((ShaderClock{0, 1, 1, 0}).minimumInterval(), 1);
}

TEST(ShaderClock, WhenItPlays) {
  using C = ShaderClock::Conditions;
  const ShaderClock running{0, 1, 8, 60}, stopped{0, 0, 8, 60};
  C shown;
  shown.onScreen = true;
  EXPECT_TRUE(running.playing(shown));
  EXPECT_FALSE(stopped.playing(shown));
  C pointer = shown;
  pointer.pointer = true;
  pointer.lively = true;
  EXPECT_TRUE(stopped.playing(pointer));
  struct Case {
    const char* name;
    C conditions;
  };
  // Each case changes one condition of a state in which even the stopped clock plays, so a false
  // answer comes from that condition.
  auto with = [&](auto change) {
    C c = pointer;
    change(c);
    return c;
  };
  const Case paused[] = {
      {"reduce motion", with([](C& c) { c.reduceMotion = true; })},
      {"not on screen", with([](C& c) { c.onScreen = false; })},
      {"inactive scene", with([](C& c) { c.sceneActive = false; })},
      {"low power", with([](C& c) { c.lowPower = true; })},
      {"hot", with([](C& c) { c.hot = true; })},
      {"covered", with([](C& c) { c.covered = true; })},
  };
  for (const auto& c : paused) {
    EXPECT_FALSE(running.playing(c.conditions)) << c.name;
    EXPECT_FALSE(stopped.playing(c.conditions)) << c.name;
  }
  EXPECT_FALSE(stopped.playing(with([](C& c) { c.lively = false; })));
}

namespace {

// One pass of fixed size that keeps state between steps, then a stateless one at a quarter of the
// frame's size.
ShaderGraph stateful(double rate) {
  ShaderGraph graph{QStringLiteral("graphVertex"), QStringLiteral("final"), {}, rate, 41};
  graph.passes.push_back({QStringLiteral("simulate"), QSize(64, 64), true, true});
  graph.passes.push_back({QStringLiteral("blur"), 0.25, false, false});
  return graph;
}

ShaderGraphFrame frameAt(const ShaderGraph& graph, double time, bool moving, double period = 1000) {
  ShaderGraphFrame frame;
  frame.graph = graph;
  frame.period = period;
  frame.time = time;
  frame.moving = moving;
  frame.size = {200, 100};
  frame.px = 0.5;
  frame.pixels = {400, 200};
  return frame;
}

}  // namespace

// The first 41 slots are for fixed inputs and each value takes one more: 43 slots hold two values,
// and 40 are too few even for none.
TEST(ShaderGraph, RefusedGraphs) {
  ShaderGraph graph = stateful(60);
  EXPECT_FALSE(graph.refusal(0).has_value());
  EXPECT_TRUE(graph.refusal(1).has_value());  // 41 uniformSlots, one value
  graph.uniformSlots = 43;
  EXPECT_FALSE(graph.refusal(2).has_value());
  graph.uniformSlots = 40;
  EXPECT_TRUE(graph.refusal(0).has_value());
  graph.uniformSlots = 60;
  graph.passes.resize(9, graph.passes[1]);
  EXPECT_TRUE(graph.refusal(0).has_value());
  graph.passes.resize(8);
  EXPECT_FALSE(graph.refusal(0).has_value());
}

TEST(ShaderGraph, TextureSizes) {
  ShaderGraph graph{QStringLiteral("v"),
                    QStringLiteral("f"),
                    {{QStringLiteral("a"), 0.25},
                     {QStringLiteral("b"), QSize(64, 32)},
                     {QStringLiteral("c"), 100.0},
                     {QStringLiteral("d"), 0.0001}},
                    60,
                    41};
  // A fixed size ignores the frame, a factor applies to its pixels: 200 / 0.5 = 400, times 0.25 is
  // 100, times 100 is capped at 4096, and times 0.0001 is raised to 1.
  const auto texels = graph.texels(200, 100, 0.5);
  EXPECT_EQ(texels[0], QSize(100, 50));
  EXPECT_EQ(texels[1], QSize(64, 32));
  EXPECT_EQ(texels[2], QSize(4096, 4096));
  EXPECT_EQ(texels[3], QSize(1, 1));
}

TEST(ShaderGraphSteps, RunningClockPlan) {
  const ShaderGraph graph = stateful(60);
  ShaderGraphSteps steps;
  bool cleared = false;
  // Twenty seconds at 60 a second are 1200 steps, but a fresh start simulates only the last 600.
  auto plan = steps.plan(frameAt(graph, 20, true), cleared);
  EXPECT_TRUE(cleared);
  ASSERT_EQ(plan.size(), 600u);  // steps 601 … 1200
  EXPECT_DOUBLE_EQ(plan.front(), 601.0 / 60);
  EXPECT_DOUBLE_EQ(plan.back(), 20);
  cleared = false;
  // 20.02 × 60 = 1201.2, and only whole steps count, so one is due.
  plan = steps.plan(frameAt(graph, 20.02, true), cleared);
  EXPECT_FALSE(cleared);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(steps.done(), 1201);
  // 21.03 × 60 makes 1261 whole steps, 60 more than done. Only the last 8 run, from 1254 on, and
  // the skipped ones count as done, so they aren't caught up later.
  plan = steps.plan(frameAt(graph, 21.02 + 0.01, true), cleared);  // a stall of a second
  ASSERT_EQ(plan.size(), 8u);
  EXPECT_EQ(steps.done(), 1261);
  EXPECT_NEAR(plan.front(), 1254.0 / 60, 1e-9);
}

TEST(ShaderGraphSteps, WrapAndRateChanges) {
  const ShaderGraph graph = stateful(60);
  ShaderGraphSteps steps;
  bool cleared = false;
  steps.plan(frameAt(graph, 7.99, true, 8), cleared);
  const double clock = steps.clock();
  cleared = false;
  // The time falls because the period of 8 ended. With the period added back, 0.02 + 8 − 7.99 =
  // 0.03, the planner's own clock keeps rising.
  steps.plan(frameAt(graph, 0.02, true, 8), cleared);
  EXPECT_FALSE(cleared);  // goes on without a restart
  EXPECT_NEAR(steps.clock() - clock, 0.03, 1e-9);
  // Lowering the rate makes the step count fall below what was done: a restart.
  steps.plan(frameAt(stateful(30), 0.04, true, 8), cleared);
  EXPECT_TRUE(cleared);
  // A rate of 0.5 gives steps of a second.
  ShaderGraphSteps slow;
  cleared = false;
  const auto plan = slow.plan(frameAt(stateful(0.5), 10, false), cleared);
  ASSERT_EQ(plan.size(), 5u);
  EXPECT_DOUBLE_EQ(plan[3] - plan[2], 1);
}

TEST(ShaderGraphSteps, StillFramesAreDrawnOnceAndCached) {
  const ShaderGraph graph = stateful(60);
  ShaderGraphSteps steps;
  bool cleared = false;
  auto plan = steps.plan(frameAt(graph, 2.5, false), cleared);
  EXPECT_TRUE(cleared);
  ASSERT_EQ(plan.size(), 150u);
  EXPECT_DOUBLE_EQ(plan.back(), 2.5);
  // A still frame leaves no step count for a running clock to go on from.
  EXPECT_FALSE(steps.done().has_value());
  // Drawn again unchanged: nothing to simulate, the cached textures are shown.
  cleared = false;
  EXPECT_TRUE(steps.plan(frameAt(graph, 2.5, false), cleared).empty());
  EXPECT_FALSE(cleared);
  // An input changes: rebuilt.
  auto moved = frameAt(graph, 2.5, false);
  moved.touch.at = QVector4D(3, 4, 1, 0);
  EXPECT_EQ(steps.plan(moved, cleared).size(), 150u);
  EXPECT_TRUE(cleared);
  cleared = false;
  EXPECT_EQ(steps.plan(frameAt(graph, 20, false), cleared).size(), 600u);
  // New textures restart it.
  steps.restart();
  // Without the restart this unchanged frame would give an empty plan, as the repeated one did
  // above.
  cleared = false;
  EXPECT_EQ(steps.plan(frameAt(graph, 20, false), cleared).size(), 600u);
  // A graph without state runs once per frame at the frame's time.
  ShaderGraph plain = graph;
  plain.passes[0].state = false;
  ShaderGraphSteps once;
  EXPECT_EQ(once.plan(frameAt(plain, 3, true), cleared), std::vector<double>{3});
}

TEST(ShaderGraphSteps, UniformSlots) {
  ShaderGraph graph = stateful(60);
  graph.uniformSlots = 43;
  auto frame = frameAt(graph, 1.5, true);
  frame.pad = 4;
  frame.k = 0.5;
  frame.touch.at = QVector4D(10, 20, 1, 1);
  frame.touch.trail = {1, 2, 0.5};
  frame.image = QSize(40, 30);
  frame.values = {ShaderValue(0.25f), ShaderValue(QColor(255, 0, 0, 128)), ShaderValue(3.0f)};
  const auto texels = graph.texels(200, 100, 0.5);
  auto uniformSlots = ShaderGraphSteps::uniforms(frame, texels);
  ASSERT_EQ(uniformSlots.size(), 43u);
  EXPECT_EQ(uniformSlots[0], QVector4D(200, 100, 1.5f, 0.5f));
  EXPECT_EQ(uniformSlots[1], QVector4D(4, 0.5f, 40, 30));
  // The frame's size over the pixels drawn: 200 / 400 and 100 / 200.
  EXPECT_EQ(uniformSlots[2], QVector4D(0, 0, 0.5f, 0.5f));
  EXPECT_EQ(uniformSlots[3], QVector4D());
  EXPECT_EQ(uniformSlots[4], QVector4D(10, 20, 1, 1));
  EXPECT_EQ(uniformSlots[5], QVector4D(1, 2, 0.5f, 0));
  // An unused trail slot holds a million in its third number, which sets it apart from a point at
  // the origin.
  EXPECT_EQ(uniformSlots[6], QVector4D(0, 0, 1000000, 0));
  // Two passes share a slot, so the eight allowed fit in slots 37 to 40, just before the values.
  EXPECT_EQ(uniformSlots[37], QVector4D(64, 64, 100, 50));
  EXPECT_EQ(uniformSlots[41], QVector4D(0.25f, 0, 0, 0));
  // Red stays 1 beside the alpha: the colour isn't premultiplied here, unlike the pixels of a
  // loaded image.
  EXPECT_EQ(uniformSlots[42],
            QVector4D(1, 0, 0, float(QColor(255, 0, 0, 128).alphaF())));  // the third value has no slot
  // The slots are changed in place for one pass: the time becomes the step's, and 200 by 100 over
  // 100 by 50 texels gives 2 each way.
  ShaderGraphSteps::forPass(uniformSlots, frame, 1, texels[1], 0.75);
  EXPECT_EQ(uniformSlots[0].z(), 0.75f);
  EXPECT_EQ(uniformSlots[2], QVector4D(0, 0, 2, 2));
  // A pass of fixed size counts in its own texels, hence 1 and not 200 / 64.
  ShaderGraphSteps::forPass(uniformSlots, frame, 0, texels[0], 0.75);
  EXPECT_EQ(uniformSlots[2], QVector4D(0, 0, 1, 1));
}

namespace {

// Keeps the last id asked for, so a test can see what reached the provider. The half transparent
// pixel is stored unmultiplied, which makes the conversion visible.
struct TwoPixels : QQuickImageProvider {
  TwoPixels() : QQuickImageProvider(QQuickImageProvider::Image) {}
  QImage requestImage(const QString& id, QSize* size, const QSize&) override {
    lastId = id;
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    image.setPixelColor(1, 0, Qt::blue);
    if (size) *size = image.size();
    return image;
  }
  QString lastId;
};

}  // namespace

TEST(ShaderImage, ReadsTheProgramsOwnSourcesOnly) {
  QQmlEngine engine;
  // The engine takes ownership of the provider, so the pointer is valid as long as the engine
  // lives.
  auto* provider = new TwoPixels;
  engine.addImageProvider(QStringLiteral("two"), provider);
  const QImage provided = ShaderImage::load(QUrl(QStringLiteral("image://two/a/b?c")), &engine);
  ASSERT_EQ(provided.size(), QSize(2, 1));
  EXPECT_EQ(provider->lastId, QStringLiteral("a/b?c"));
  EXPECT_EQ(provided.format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(provided.pixel(0, 0), qRgba(128, 0, 0, 128));  // alpha premultiplied

  QTemporaryDir folder;
  const QString file = QDir(folder.path()).filePath(QStringLiteral("dot.png"));
  QImage dot(3, 3, QImage::Format_RGB32);
  dot.fill(Qt::green);
  ASSERT_TRUE(dot.save(file));
  EXPECT_EQ(ShaderImage::load(QUrl::fromLocalFile(file), &engine).size(), QSize(3, 3));

  const char* none[] = {"image://nobody/x", "https://example.com/a.png", "file:///no/such/image.png",
                        "qrc:/no/such/image.png", ""};
  for (const char* source : none)
    EXPECT_TRUE(ShaderImage::load(QUrl(QString::fromUtf8(source)), &engine).isNull()) << source;
  // Providers are looked up in the engine, so without one even a known name loads nothing.
  EXPECT_TRUE(ShaderImage::load(QUrl(QStringLiteral("image://two/a")), nullptr).isNull());
}

// The visible share of the area must reach a half: at y -26 only 24 of 50 rows remain, 0.48, which
// is too little. An empty area has no share and goes by its corner.
TEST(ShaderPlayer, ShownInAScrollViewFromHalfOfIt) {
  struct Case {
    QRectF fill;
    bool shown;
  };
  const QSizeF view(100, 100);
  const Case cases[] = {
      {{0, 0, 50, 50}, true},     // inside
      {{0, -25, 50, 50}, true},   // half scrolled away
      {{0, -26, 50, 50}, false},  // less than half
      {{75, 75, 50, 50}, false},  // a quarter in the corner
      {{0, 80, 100, 40}, true},   // exactly half
      {{0, 150, 50, 50}, false},  // beyond
      {{10, 10, 0, 0}, true},     // no area, its corner inside
      {{10, 110, 0, 0}, false},   // no area, outside
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShaderPlayer::halfShown(c.fill, view), c.shown)
        << c.fill.x() << "," << c.fill.y() << " " << c.fill.width() << "x" << c.fill.height();
}

// Properties are set by name: a misspelt one would become a new dynamic property and leave the
// player unchanged.
TEST(ShaderPlayer, StandsWhileTheComputerSavesPower) {
  ShaderPlayer player;
  player.setProperty("onScreen", true);
  EXPECT_TRUE(player.playing());
  player.setProperty("lowPower", true);
  EXPECT_FALSE(player.playing());
  player.setProperty("lowPower", false);
  EXPECT_TRUE(player.playing());
}
