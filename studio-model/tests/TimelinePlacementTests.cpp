#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/timeline/Placement.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace timeline_placement_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

Take take(const char* takeId, std::int64_t start, std::int64_t from, std::int64_t to) {
  return Take{id(takeId), id("s_voice"), id("t_voice"), start, from, to, std::nullopt};
}

Clip clip(const char* clipId, Anchor anchor, std::int64_t sourceLength) {
  return Clip{id(clipId), id("s_music"), id("t_music"), 0, sourceLength, std::move(anchor), std::nullopt,
              false,      std::nullopt,  std::nullopt,  0, {},           Fade::none,        Fade::none,
              0};
}

Episode placedEpisode() {
  Episode e = Episode::init(id("e_1"), "", 0,
                            {track("t_voice", Track::Kind::voice), track("t_music", Track::Kind::music, true)});
  e.sources = {Source{id("s_voice"), Source::Kind::recording, "takes/v.caf", 1, 480000, "", std::nullopt}};
  return e;
}

}  // namespace

TEST(Timeline, TakePlacementsAcrossCuts) {
  using Item = Placement::Item;
  struct Case {
    const char* name;
    std::vector<Cut> cuts;
    Take take;
    // start, length, sourceStart, holdsStart, holdsEnd
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, bool, bool>> pieces;
  };
  for (const auto& [name, cuts, t, pieces] :
       std::vector<Case>{{"no cuts", {}, take("k", 1000, 200, 48000), {{1200, 47800, 200, true, true}}},
                         {"cut in the middle",
                          {{10000, 20000}},
                          take("k", 0, 0, 48000),
                          {{0, 10000, 0, true, false}, {10000, 28000, 20000, false, true}}},
                         {"start inside a cut", {{0, 1000}}, take("k", 0, 0, 48000), {{0, 47000, 1000, false, true}}},
                         {"end inside a cut", {{40000, 50000}}, take("k", 0, 0, 48000), {{0, 40000, 0, true, false}}},
                         {"wholly inside a cut", {{0, 50000}}, take("k", 0, 0, 48000), {}},
                         {"after a cut, negative start",
                          {{100, 200}},
                          take("k", -1000, 1500, 2000),
                          {{400, 500, 1500, true, true}}}}) {
    Episode e = placedEpisode();
    e.cuts = cuts;
    e.takes = {t};
    auto placed = placements(e);
    ASSERT_EQ(placed.size(), pieces.size()) << name;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      auto [start, length, sourceStart, holdsStart, holdsEnd] = pieces[i];
      EXPECT_EQ(placed[i], (Placement{Item::take(id("k")), id("t_voice"), id("s_voice"), start, length, sourceStart, 0,
                                      0, 0, 0, holdsStart, holdsEnd, Fade::none, Fade::none}))
          << name << " piece " << i;
    }
  }
}

TEST(Timeline, ClipPlacementsAndSpans) {
  Episode e = placedEpisode();
  e.takes = {take("k_1", 0, 0, 96000)};
  e.cuts = {{48000, 52000}};

  Clip plain = clip("c_plain", Anchor::raw(60000, 100), 24000);  // on a muted track, source missing
  plain.fadeIn = Fade{4800, Curve::equalPower, 0, 0};
  plain.fadeOut = Fade{2000, Curve::linear, 0, 300};
  plain.sourceStart = 12;
  Clip looped = clip("c_loop", Anchor::end(-48000), 10000);
  looped.loop = true;
  looped.length = 30000;
  looped.phase = 250;
  Clip stretched = clip("c_stretched", Anchor::voice(id("k_1"), 1000, "hi", 0), 10000);
  stretched.loop = true;
  stretched.end = Anchor::end(0);
  Clip backwards = clip("c_back", Anchor::start(5000), 10000);
  backwards.end = Anchor::start(100);
  Clip shortFade = clip("c_short", Anchor::start(0), 1000);
  shortFade.fadeIn = Fade{4800, Curve::linear, 0, 0};
  e.clips = {plain, looped, stretched, backwards, shortFade};

  EXPECT_EQ(span(e, plain), (ClipSpan{56100, 24000}));
  EXPECT_EQ(span(e, looped), (ClipSpan{44000, 30000}));    // voice end 92000 - 48000
  EXPECT_EQ(span(e, stretched), (ClipSpan{1000, 91000}));  // up to the voice end
  EXPECT_EQ(span(e, backwards), (ClipSpan{5000, 0}));      // never below 0 frames

  auto placed = placements(e);
  ASSERT_EQ(placed.size(), 2u + e.clips.size());
  EXPECT_EQ(placed[0].item, Placement::Item::take(id("k_1")));
  EXPECT_EQ(placed[1].item, Placement::Item::take(id("k_1")));
  EXPECT_EQ(placed[2], (Placement{Placement::Item::clip(id("c_plain")), id("t_music"), id("s_music"), 56100, 24000, 12,
                                  0, 0, 4800, 2000, true, true, plain.fadeIn, plain.fadeOut}));
  EXPECT_EQ(placed[3].loopLength, 10000);
  EXPECT_EQ(placed[3].loopPhase, 250);
  EXPECT_EQ(placed[4].length, 91000);
  EXPECT_EQ(placed[4].loopPhase, 0);
  EXPECT_EQ(placed[5].length, 0);
  EXPECT_EQ(placed[5].fadeIn, 0);
  EXPECT_EQ(placed[6].fadeIn, 1000);
  EXPECT_EQ(placed[6].fadeInLine(16).back(), (Placement::LinePoint{1000, 1.0}));
}

}  // namespace timeline_placement_tests
