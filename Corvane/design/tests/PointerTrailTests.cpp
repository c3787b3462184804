#include "PointerTrail.hpp"
#include "ShaderPlayer.hpp"

#include <QMatrix4x4>

#include <gtest/gtest.h>
#include <cmath>

using namespace Corvane;

TEST(PointerTrail, NearMovesReplaceTheNewestMark) {
  PointerTrail trail;
  trail.move({10, 10}, 100);
  trail.move({12, 10}, 101);  // 2 points away, a second later
  ASSERT_EQ(trail.marks.size(), 1u);
  EXPECT_EQ(trail.marks[0].point, QPointF(12, 10));
  EXPECT_EQ(trail.marks[0].date, 100);
  trail.move({100, 10}, 101.5);
  EXPECT_EQ(trail.marks.size(), 2u);
  EXPECT_EQ(trail.at, QPointF(100, 10));
  PointerTrail quick;
  quick.move({0, 0}, 5);
  quick.move({50, 0}, 5.010);  // 50 points away, 10 ms later
  ASSERT_EQ(quick.marks.size(), 1u);
  EXPECT_EQ(quick.marks[0].point, QPointF(50, 0));
}

TEST(PointerTrail, BeyondThirtyTwoTheWeakestInnerMarkGoes) {
  PointerTrail trail;
  // Marks 0.1 s apart, but the one after date 1.0 comes at 1.03.
  for (int i = 0; i < 32; ++i) trail.move({double(i * 10), 0}, i == 11 ? 1.03 : i * 0.1);
  ASSERT_EQ(trail.marks.size(), 32u);
  trail.move({500, 0}, 3.2);
  ASSERT_EQ(trail.marks.size(), 32u);
  // The mark at 1.0 has neighbours 0.9 and 1.03: the smallest gap for its age.
  for (const auto& m : trail.marks) EXPECT_GT(std::abs(m.date - 1.0), 1e-9) << "the weakest mark stayed";
  EXPECT_EQ(trail.marks.front().date, 3.2);
  EXPECT_EQ(trail.marks.back().date, 0);
}

TEST(PointerTrail, LivenessAndForgetting) {
  PointerTrail trail;
  EXPECT_FALSE(trail.live(0));
  trail.move({1, 1}, 100);
  trail.lift();
  EXPECT_FALSE(trail.at.has_value());
  EXPECT_EQ(trail.marks.size(), 1u);  // marks stay when hovering ends
  EXPECT_TRUE(trail.live(111));
  EXPECT_FALSE(trail.live(112.5));
  EXPECT_EQ(trail.marks.size(), 1u);  // only the next move removes it
  trail.move({50, 50}, 112.5);
  ASSERT_EQ(trail.marks.size(), 1u);
  EXPECT_EQ(trail.marks[0].date, 112.5);
  EXPECT_TRUE(trail.live(200));  // a trail with a position stays live
}

TEST(PointerTrail, UniformOfPosition) {
  struct Case {
    QPointF at;
    bool down;
    QVector4D want;
  };
  const Case cases[] = {
      {{-1, 5}, false, {-1, 5, 0, 0}},
      {{-1, 5}, true, {-1, 5, 0, 0}},
      {{100, 100}, true, {100, 100, 1, 1}},  // edges count as inside
      {{50, 20}, false, {50, 20, 1, 0}},
  };
  for (const auto& c : cases) {
    PointerTrail trail;
    trail.move(c.at, 10);
    trail.down = c.down;
    EXPECT_EQ(trail.uniform({100, 100}, 10).at, c.want) << c.at.x() << "," << c.at.y();
  }
  PointerTrail gone;
  gone.move({5, 5}, 10);
  gone.lift();
  const auto pointer = gone.uniform({100, 100}, 9);  // a mark dated after d has age 0
  EXPECT_EQ(pointer.at, QVector4D());
  EXPECT_EQ(pointer.trail, (std::vector<float>{5, 5, 0}));
  EXPECT_EQ(gone.uniform({100, 100}, 12.5).trail[2], 2.5f);
}

TEST(PointerTrail, SinglePassMarkBlocks) {
  ShaderPlayer player;
  player.setProperty("pointer", true);
  player.setProperty("size", QSizeF(100, 100));
  player.hover({10, 20}, 100);
  player.hover({60, 20}, 100.5);
  player.leave();
  player.tick(101);
  const QVariantList blocks = player.markBlocks();
  ASSERT_EQ(blocks.size(), 8);
  const QMatrix4x4 first = blocks[0].value<QMatrix4x4>();
  EXPECT_EQ(first.column(0), QVector4D(60, 20, 0.5f, 0));  // newest first
  EXPECT_EQ(first.column(1), QVector4D(10, 20, 1, 0));
  EXPECT_EQ(first.column(2), QVector4D(0, 0, ShaderPointer::absentAge, 0));
  for (int b = 1; b < 8; ++b)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(blocks[b].value<QMatrix4x4>().column(c), QVector4D(0, 0, ShaderPointer::absentAge, 0)) << b << c;

  // All 32 marks fill the eight blocks in order.
  PointerTrail full;
  for (int i = 0; i < 32; ++i) full.move({double(i * 10), 0}, i * 0.1);
  const ShaderPointer pointer = full.uniform({400, 100}, 3.1);
  EXPECT_EQ(pointer.mark(0), QVector4D(310, 0, 0, 0));
  EXPECT_EQ(pointer.mark(31).x(), 0);
  EXPECT_NEAR(pointer.mark(31).z(), 3.1, 1e-5);
  EXPECT_EQ(pointer.mark(32), QVector4D(0, 0, ShaderPointer::absentAge, 0));

  // A fill that does not follow the pointer gets empty blocks whatever moves over it.
  ShaderPlayer still;
  still.hover({10, 20}, 100);
  still.tick(100.1);
  EXPECT_EQ(still.markBlocks()[0].value<QMatrix4x4>().column(0), QVector4D(0, 0, ShaderPointer::absentAge, 0));
}

TEST(PointerTrail, APointerFillWithoutSpeedPlaysWhileItsTrailIsLive) {
  ShaderPlayer player;
  player.setSpeed(0);
  player.setProperty("pointer", true);
  player.setProperty("onScreen", true);
  player.setProperty("size", QSizeF(100, 100));
  EXPECT_FALSE(player.playing());
  player.hover({10, 10}, 100);
  EXPECT_TRUE(player.playing());
  player.drag({50, 50}, 100.5);
  player.tick(100.5);
  EXPECT_EQ(player.at(), QVector4D(50, 50, 1, 1));  // pressed inside
  player.leave();
  player.tick(101);
  EXPECT_EQ(player.at(), QVector4D());
  EXPECT_TRUE(player.playing());  // the marks still need frames
  player.tick(111);
  EXPECT_TRUE(player.playing());
  player.tick(112.6);  // the newest mark is now more than 12 s old
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(player.time(), 0);  // the still time throughout
}
