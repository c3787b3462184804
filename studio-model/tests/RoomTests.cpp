/*
 * Checks how an episode opens a gap in its timeline and how an insert is turned into a batch that
 * opens the gap it needs. Each scenario starts from a fresh copy of one small episode, because
 * makeRoom changes the episode it is called on. Takes, cuts, marks and raw anchors are tried on,
 * before and after the gap, where an off-by-one would show.
 */
#include <gtest/gtest.h>

#include "EpisodeFixture.hpp"
#include "VezuveVor/document/Edit.hpp"

namespace room_tests {

using namespace VezuveVor;

namespace {

Episode plain() {
  Episode e = fixtureEpisode();
  e.cuts.clear();
  e.clips[0].anchor = Anchor::raw(150, 7);
  return e;
}

}  // namespace

TEST(MakingRoom, RefusesGapsOutOfRange) {
  struct Row {
    std::int64_t at, frames;
  };
  for (Row row : {Row{0, 0}, Row{0, -5}, Row{-1, 10}, Row{timeLimit + 1, 10}, Row{0, timeLimit + 1}}) {
    Episode e = plain();
    EXPECT_EQ(e.makeRoom(row.at, row.frames, {}).error(), EditError::outOfRange()) << row.at << " " << row.frames;
    // A refused call must leave the episode as it was.
    EXPECT_EQ(e, plain());
  }
}

TEST(MakingRoom, SplitsTakesAndMovesWhatFollows) {
  // Room at a take's inside needs a split id; at the join of the two takes none.
  Episode e = plain();
  EXPECT_EQ(e.makeRoom(1000, 10, {}).error(), EditError::missing());
  e = plain();
  ASSERT_TRUE(e.makeRoom(240000, 50, {}));
  EXPECT_EQ(e.takes[0].start, 0);   // ends exactly at the gap: stays
  EXPECT_EQ(e.takes[1].start, 50);  // begins exactly at the gap: moves
  e = plain();
  ASSERT_TRUE(e.makeRoom(1000, 50, {{EntityID{"k_one"}, EntityID{"k_new"}}}));
  ASSERT_EQ(e.takes.size(), 3u);
  EXPECT_EQ(e.takes[0].to, 1000);
  EXPECT_EQ(e.takes[1].id.value, "k_new");
  // A take begins at start plus from, so the second half now begins at 50 + 1000 = 1050, right
  // after the gap.
  EXPECT_EQ(e.takes[1].start, 50);
  EXPECT_EQ(e.takes[1].from, 1000);
}

TEST(MakingRoom, MovesCutsMarksAndRawAnchors) {
  struct Row {
    std::int64_t at;
    std::vector<Cut> cuts;
  };
  // A gap of 50 inside the cut 100 to 200 splits it and leaves the gap itself uncut. At 200 the
  // cut has already ended and stays; at 100 it moves whole.
  const Row rows[] = {{150, {{100, 150}, {200, 250}}}, {200, {{100, 200}}}, {100, {{150, 250}}}};
  for (const auto& row : rows) {
    Episode e = plain();
    e.takes.clear();
    e.clips.clear();
    e.cuts = {Cut{100, 200}};
    ASSERT_TRUE(e.makeRoom(row.at, 50, {}));
    EXPECT_EQ(e.cuts, row.cuts) << row.at;
  }
  Episode e = plain();
  e.takes.clear();
  e.marks = {Mark{{"m_a"}, Mark::Kind::marker, 149}, Mark{{"m_b"}, Mark::Kind::marker, 150}};
  ASSERT_TRUE(e.makeRoom(150, 50, {}));
  EXPECT_EQ(e.marks[0].at, 149);
  EXPECT_EQ(e.marks[1].at, 200);
  EXPECT_EQ(e.clips[0].anchor, Anchor::raw(200, 7));
}

TEST(PlacingInserts, MakesRoomInsertsAndCutsAsOneBatch) {
  Episode e = plain();
  Take recorded{{"k_new"}, {"s_voice"}, {"t_voice"}, 0, 1000, 49000, std::nullopt};
  auto placed = e.placing(Edit::insert({}, {recorded}, {}), 480000, Cut{480000, 480010});
  ASSERT_TRUE(placed.has_value());
  const auto& batch = std::get<Edit::Batch>(placed->value).edits;
  ASSERT_EQ(batch.size(), 3u);
  // The gap is as long as the recording, 49000 - 1000 = 48000 frames, and must be opened before
  // the insert or the new take would be moved too.
  EXPECT_EQ(batch[0], Edit::makeRoom(480000, 48000, {}));
  Take shifted = recorded;
  // With from at 1000, a start of 479000 makes the take begin at 480000, the front of the gap.
  shifted.start = 480000 - 1000;
  EXPECT_EQ(batch[1], Edit::insert({}, {shifted}, {}));
  EXPECT_EQ(batch[2], Edit::cut(Cut{480000, 480010}));

  // Inside a take, the take gets a fresh split id.
  placed = e.placing(Edit::insert({}, {recorded}, {}), 1000, std::nullopt);
  ASSERT_TRUE(placed);
  const auto& room = std::get<Edit::MakeRoom>(std::get<Edit::Batch>(placed->value).edits[0].value);
  ASSERT_EQ(room.splits.size(), 1u);
  EXPECT_EQ(room.splits.begin()->first.value, "k_one");
  EXPECT_TRUE(room.splits.begin()->second.value.starts_with("k_"));
  EXPECT_EQ(std::get<Edit::Batch>(placed->value).edits.size(), 2u);

  // An edit that is no insert, or an insert that brings nothing, has no length to make room for
  // and gives no result.
  EXPECT_FALSE(e.placing(Edit::rename("x"), 0, std::nullopt));
  EXPECT_FALSE(e.placing(Edit::insert({}, {}, {}), 0, std::nullopt));
}

}  // namespace room_tests
