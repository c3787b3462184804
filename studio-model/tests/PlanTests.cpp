/*
 * Checks what compile() makes of an episode: its segments, gains, points, length and printed text.
 * Each test but the last starts from voiceOnly(), changes the copy it gets and compiles that; the
 * last reads whole packages from disk. The argument of compile() gives the voice activity by
 * source and is left empty except where ducking is tested. In the plans here the take's segments
 * come before the clip's, so index 0 is the voice and index 1 the music.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "EpisodeFixture.hpp"
#include "PackageFiles.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/mix/Plan.hpp"

namespace plan_tests {

using namespace VezuveVor;

namespace {

// One take on the voice track covers 0 up to `to`, with source and time line positions equal. The
// music track and its 48000 frame source are there but unused until a test adds a clip.
Episode voiceOnly(std::int64_t to) {
  Episode e = Episode::init(EntityID{"e_plan"}, "Plan", 0,
                            {Track{{"t_v"}, Track::Kind::voice, "", 0, 0, false, false},
                             Track{{"t_m"}, Track::Kind::music, "", 4, 0, false, false}});
  e.sources = {Source{{"s_v"}, Source::Kind::recording, "takes/v.caf", 1, 4800000, "", std::nullopt},
               Source{{"s_m"}, Source::Kind::imported, "media/m.wav", 2, 48000, "", std::nullopt}};
  e.takes = {Take{{"k_v"}, {"s_v"}, {"t_v"}, 0, 0, to, std::nullopt}};
  return e;
}

// A bare clip of the whole music source: no loop, set length, fades, points or ducking. Tests
// alter the fields they are about.
Clip music(Anchor anchor) {
  return Clip{{"c_m"}, {"s_m"},      {"t_m"},      0, 48000, std::move(anchor), std::nullopt,
              false,   std::nullopt, std::nullopt, 0, {},    Fade::none,        Fade::none,
              0};
}

}  // namespace

// Tracks and sources alone leave no segments, so the text is just its heading line.
TEST(Plan, EmptyEpisode) {
  Episode e = voiceOnly(1);
  e.takes.clear();
  EXPECT_EQ(e.compile({}).description(), "length 0 voices 0\n");
}

// The outer edges of a take get linear fades of 240 frames, shortened to 100 when the take itself
// is only 100 long. At a join both sides reach into the removed sound. With 24000 to 24100 cut,
// the first piece runs on to 24100, and the second starts from source frame 24000 at 23900. They
// overlap for 200 frames, centred on the join at 24000, with equal power fades.
TEST(Plan, TakesAcrossCutsCrossfadeAtTheJoin) {
  struct Case {
    const char* name;
    std::int64_t to;
    std::vector<Cut> cuts;
    std::string text;
  };
  const Case cases[] = {
      {"one take",
       480000,
       {},
       "length 480000 voices 480000\n"
       "take0 source0 track0 at 0+480000 from 0 loop 0 in 240 linear out 240 linear gain 1.0 levels 0..<0 duck 0..<0\n"},
      {"a take shorter than the edge fade",
       100,
       {},
       "length 100 voices 100\n"
       "take0 source0 track0 at 0+100 from 0 loop 0 in 100 linear out 100 linear gain 1.0 levels 0..<0 duck 0..<0\n"},
      {"a cut of 100 in the middle",
       48000,
       {{24000, 24100}},
       "length 47900 voices 47900\n"
       "take0 source0 track0 at 0+24100 from 0 loop 0 in 240 linear out 200 equalPower gain 1.0 levels 0..<0 duck 0..<0\n"
       "take0 source0 track0 at 23900+24000 from 24000 loop 0 in 200 equalPower out 240 linear gain 1.0 levels 0..<0 duck 0..<0\n"},
      {"a cut at the take's beginning",
       48000,
       {{0, 1000}},
       "length 47000 voices 47000\n"
       "take0 source0 track0 at 0+47000 from 1000 loop 0 in 240 linear out 240 linear gain 1.0 levels 0..<0 duck 0..<0\n"},
  };
  for (const auto& c : cases) {
    Episode e = voiceOnly(c.to);
    e.cuts = c.cuts;
    EXPECT_EQ(e.compile({}).description(), c.text) << c.name;
  }
}

// Mute wins over solo on the same track, and a solo on another track silences this one.
TEST(Plan, TracksThatAreHeard) {
  struct Case {
    bool muted, solo, otherSolo;
    std::size_t segments;
  };
  const Case cases[] = {{false, false, false, 1},
                        {true, false, false, 0},
                        {false, true, false, 1},
                        {true, true, false, 0},
                        {false, false, true, 0}};
  for (const auto& c : cases) {
    Episode e = voiceOnly(48000);
    e.tracks[0].muted = c.muted;
    e.tracks[0].solo = c.solo;
    e.tracks[1].solo = c.otherSolo;
    EXPECT_EQ(e.compile({}).segments.size(), c.segments) << c.muted << c.solo << c.otherSolo;
  }
  Episode e = voiceOnly(48000);
  // The clip starts at 96000 and is 48000 long, hence the length of 144000 below.
  e.clips = {music(Anchor::start(96000))};
  e.tracks[1].muted = true;
  Plan plan = e.compile({});
  EXPECT_EQ(plan.segments.size(), 1u);
  EXPECT_EQ(plan.length, 144000);  // the silent clip still reaches the end
}

// playLength() must agree with compile() in every case, so a change to how one treats cuts, clips
// or anchors has to be made in the other as well. Each case names the number too, because two
// equal but wrong results would otherwise pass.
TEST(Plan, LengthAloneIsTheCompiledPlansLength) {
  struct Case {
    const char* name;
    // A plain function pointer is enough since none of the lambdas captures anything.
    void (*change)(Episode&);
    std::int64_t length;
  };
  // Cuts count only where they meet the take: 1000 to 9000 removes 8000 of the 48000 frames, and
  // 40000 to 60000 just the last 8000, leaving 32000. The loop starts 4800 before the voices end,
  // at 43200, and adds its 480000. A clip ending before its start still reaches to its start, one
  // without its source adds nothing, and a clip wholly before 0 gives no negative length.
  const Case cases[] = {
      {"no takes", [](Episode& e) { e.takes.clear(); }, 0},
      {"a cut take", [](Episode& e) { e.cuts = {{1000, 9000}}; }, 40000},
      {"a take ending inside a later cut", [](Episode& e) { e.cuts = {{1000, 9000}, {40000, 60000}}; }, 32000},
      {"cuts past the take's end", [](Episode& e) { e.cuts = {{1000, 9000}, {50000, 60000}}; }, 40000},
      {"cuts out of order, as the time map reads them",
       [](Episode& e) { e.cuts = {{40000, 44000}, {1000, 9000}}; }, 36000},
      {"a silent clip past the voices",
       [](Episode& e) {
         e.clips = {music(Anchor::start(96000))};
         e.tracks[1].muted = true;
       },
       144000},
      {"a loop of a set length", [](Episode& e) {
         e.clips = {music(Anchor::end(-4800))};
         e.clips[0].loop = true;
         e.clips[0].length = 480000;
       },
       523200},
      {"a clip whose end comes before its start",
       [](Episode& e) {
         e.clips = {music(Anchor::start(200000))};
         e.clips[0].end = Anchor::start(100000);
       },
       200000},
      {"a clip of a source that is gone",
       [](Episode& e) {
         e.clips = {music(Anchor::start(500000))};
         e.clips[0].source = EntityID{"s_gone"};
       },
       48000},
      {"everything before the start",
       [](Episode& e) {
         e.takes.clear();
         e.clips = {music(Anchor::start(-96000))};
       },
       0},
  };
  for (const auto& c : cases) {
    Episode e = voiceOnly(48000);
    c.change(e);
    EXPECT_EQ(e.playLength(), c.length) << c.name;
    EXPECT_EQ(e.playLength(), e.compile({}).length) << c.name;
  }
}

// Levels are hundredths of a decibel, so 600 is 6 dB and gives 10^(6/20), about 1.995. The bottom
// level of -12000 is true silence, not the 0.000001 that the formula would yield; -11999 still
// follows the formula.
TEST(Plan, TrackLevelsBecomeGains) {
  struct Case {
    int level;
    float gain;
  };
  for (Case c : {Case{-12000, 0.0f}, Case{0, 1.0f}, Case{600, 1.9952623f}, Case{-11999, 0.0000010011519f}}) {
    Episode e = voiceOnly(48000);
    e.tracks[0].level = c.level;
    EXPECT_FLOAT_EQ(e.compile({}).segments[0].gain, c.gain) << c.level;
  }
}

// The end anchor counts from the end of the voices: 480000 - 48000 puts the clip at 432000, and
// its three rounds of 48000 carry the plan to 576000. The text prints the level of -600 as a gain
// of about 0.501. `levels 0..<2` points into the plan's shared list of points, and `duck 2..<2` is
// an empty range after them.
TEST(Plan, ClipsLoopFadeAndStartFromTheirAnchors) {
  Episode e = voiceOnly(480000);
  Clip loop = music(Anchor::end(-48000));
  loop.loop = true;
  loop.length = 3 * 48000;
  loop.phase = 100;
  loop.level = -600;
  loop.fadeIn = Fade{1200, Curve::equalPower, 0, 3600};
  loop.fadeOut = Fade{4800, Curve::linear, 0, 0};
  loop.points = {LevelPoint{0, 0}, LevelPoint{96000, -12000}};
  e.clips = {loop};
  EXPECT_EQ(
      e.compile({}).description(),
      "length 576000 voices 480000\n"
      "take0 source0 track0 at 0+480000 from 0 loop 0 in 240 linear out 240 linear gain 1.0 levels 0..<0 duck 0..<0\n"
      "clip0 source1 track1 at 432000+144000 from 0 loop 48000 phase 100 in 1200 equalPower out 4800 linear "
      "in-part 0 of 4800 gain 0.5011872 levels 0..<2 duck 2..<2\n"
      "point0 0 1.0\n"
      "point1 96000 0.0\n");
  // Without a set length the looping clip plays for one round of its source.
  e.clips[0].length.reset();
  EXPECT_EQ(e.compile({}).segments[1].length, 48000);
}

// Each joined region gives four points: the gain starts down 9600 frames before the speech, is low
// from its start to its end, and is back up 24000 frames after it. Regions 30000 apart are treated
// as one, those 100000 apart are not.
TEST(Plan, DuckingFollowsJoinedVoiceRegions) {
  struct Case {
    const char* name;
    std::vector<FrameRange> activity;
    std::size_t points;
  };
  // The bed runs from 50000 to 380000. A region ending at 26000 has recovered exactly at 50000 and
  // is skipped; one frame later it still touches the clip. A region starting at 389600 begins its
  // fall exactly at 380000, so it is skipped too.
  const Case cases[] = {
      {"regions 30000 apart join", {{100000, 110000}, {140000, 150000}}, 4},
      {"regions 100000 apart stay apart", {{100000, 110000}, {210000, 220000}}, 8},
      {"a region ending long before the clip", {{0, 26000}}, 0},
      {"a region ending just too late to skip", {{0, 26001}}, 4},
      {"a region starting long after the clip", {{389600, 400000}}, 0},
  };
  for (const auto& c : cases) {
    Episode e = voiceOnly(480000);
    Clip bed = music(Anchor::start(50000));
    bed.loop = true;
    bed.length = 330000;  // 50000 up to 380000
    bed.duck = -1200;
    e.clips = {bed};
    Plan plan = e.compile({{EntityID{"s_v"}, c.activity}});
    EXPECT_EQ(plan.points.size(), c.points) << c.name;
  }
  Episode e = voiceOnly(480000);
  Clip bed = music(Anchor::start(50000));
  bed.duck = -1200;
  e.clips = {bed};
  Plan plan = e.compile({{EntityID{"s_v"}, {{60000, 70000}}}});
  // Point positions count from the clip's start at 50000. Speech from 60000 to 70000 becomes 10000
  // to 20000, the fall begins at 10000 - 9600 = 400 and the recovery ends at 20000 + 24000 =
  // 44000.
  EXPECT_EQ(plan.points, (std::vector<Plan::Point>{{400, 1.0f},
                                                   {10000, static_cast<float>(gain(-1200))},
                                                   {20000, static_cast<float>(gain(-1200))},
                                                   {44000, 1.0f}}));
  EXPECT_EQ(plan.segments[1].duck, (Plan::Range{0, 4}));
}

// The path is relative, so the test has to run from the folder that holds fixtures. Each subfolder
// is a package with its expected text in plan.txt. slurp() reads a missing file as empty text,
// which cannot match a plan that prints at least its heading.
TEST(Plan, PackagesPrintAsTheirGoldenText) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator("fixtures/plan")) {
    if (!entry.is_directory()) continue;
    auto episode = EpisodePackage{entry.path()}.read();
    ASSERT_TRUE(episode) << entry.path() << " " << episode.error().description();
    EXPECT_EQ(episode->compile({}).description(), slurp(entry.path() / "plan.txt")) << entry.path();
    ++checked;
  }
  // A folder without packages would otherwise pass with nothing compared.
  EXPECT_GT(checked, 0);
}

}  // namespace plan_tests
