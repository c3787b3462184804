/*
 * Runs the episode's rule check on a fixture that starts without problems and is changed a little
 * in each row of a table. The whole list of messages is compared, so their order and number count
 * as much as their wording. Two further tests cover the counting of times beyond timeLimit and the
 * search for repeated identifiers. Names in the messages, such as c_bed and s_music, come from the
 * fixture, so a change to it can break many rows at once.
 */
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "EpisodeFixture.hpp"

namespace episode_rules_tests {

using namespace VezuveVor;

namespace {

// The change is made to a fresh fixture, and problems is the exact list expected afterwards; an
// empty list means that the changed episode still passes.
struct RuleCase {
  const char* name;
  std::function<void(Episode&)> change;
  std::vector<std::string> problems;
};

const std::vector<RuleCase> ruleCases = {
    {"valid", [](Episode&) {}, {}},
    {"format 9", [](Episode& e) { e.format = 9; }, {"format 9"}},
    {"a time beyond the bound hides every other problem",
     [](Episode& e) {
       // The wrong format is still reported, but the level of 9999 is not: a time out of bounds
       // ends the check early.
       e.format = 3;
       e.takes[0].from = timeLimit + 1;
       e.tracks[0].level = 9999;
     },
     {"format 3", "1 times beyond 1099511627776"}},
    {"an id shared by a source and a clip",
     [](Episode& e) { e.clips[0].id = EntityID{"s_music"}; },
     {"s_music used twice"}},
    {"an id used three times",
     [](Episode& e) {
       // The first take is already k_one, so three things share the identifier and each one after
       // the first is reported. Renaming the music track also leaves the clip without its track.
       // An anchor at the start depends on no take.
       e.tracks[1].id = EntityID{"k_one"};
       e.takes[1].id = EntityID{"k_one"};
       e.clips[0].anchor = Anchor::start(0);
     },
     {"k_one used twice", "k_one used twice", "c_bed has no track"}},
    {"source frames, channels, paths and pace",
     [](Episode& e) {
       Source& s = e.sources[1];
       s.frames = -1;
       s.channels = 3;
       s.file = "/etc/passwd";
       s.video = Source::Video{"media/../x.mov", 0};
       // With the clips gone, the source's -1 frames cannot also raise a complaint about the range
       // a clip plays.
       e.clips.clear();
     },
     {"s_music has -1 frames", "s_music has 3 channels", "s_music is outside the package",
      "s_music is outside the package", "s_music video pace 0"}},
    {"paths that stay inside",
     [](Episode& e) {
       // Two dots matter only as a whole path part; a file name that merely begins with them stays
       // inside. Pace 1 passes where 0 does not.
       e.sources[1].file = "media/..bed.wav";
       e.sources[1].video = Source::Video{"media/x.mov", 1};
     },
     {}},
    {"empty path", [](Episode& e) { e.sources[1].file = ""; }, {"s_music is outside the package"}},
    {"track level and colour edges",
     [](Episode& e) {
       // 2400 is the highest level allowed, and one more is reported.
       e.tracks[0].level = 2400;
       e.tracks[1].level = 2401;
       e.tracks[2].color = 8;
     },
     {"t_music level 2401", "t_sound colour 8"}},
    {"take on an unknown source",
     [](Episode& e) {
       // A missing source is the take's only message: its music track, which is a problem in the
       // next row, goes unreported here.
       e.takes[1].source = EntityID{"s_gone"};
       e.takes[1].track = EntityID{"t_music"};
     },
     {"k_two has no source"}},
    {"take on a music track with a bad range",
     [](Episode& e) {
       e.takes[1].track = EntityID{"t_music"};
       e.takes[1].to = 480001;
     },
     {"k_two is not on a voice track", "k_two plays 240000..<480001 of 480000"}},
    {"take before the episode", [](Episode& e) { e.takes[0].start = -1; }, {"k_one starts before the episode"}},
    {"clip tied to a missing take",
     [](Episode& e) { e.clips[0].anchor = Anchor::voice(EntityID{"k_gone"}, 0, {}, 0); },
     {"c_bed is tied to a missing take"}},
    {"clip anchor at its take's source end",
     [](Episode& e) { e.clips[0].anchor = Anchor::voice(EntityID{"k_one"}, 480000, {}, 0); },
     {}},
    {"clip anchor past its take's source",
     [](Episode& e) { e.clips[0].anchor = Anchor::voice(EntityID{"k_one"}, 480001, {}, 0); },
     {"c_bed is tied outside its take"}},
    {"clip rules in order",
     [](Episode& e) {
       Clip& c = e.clips[0];
       c.track = EntityID{"t_voice"};
       c.sourceStart = 1;
       // An end anchor stretches the clip, and a stretched clip has to loop.
       c.end = Anchor::end(0);
       c.length = 0;
       c.phase = 5;
       c.fadeIn.after = -1;
       c.fadeOut.before = -1;
       c.level = -12001;
       c.duck = 1;
       // The first point is fine, the second repeats its time and the third is one above 2400, so
       // the message comes twice. The two negative fades above share a single message.
       c.points = {LevelPoint{0, 0}, LevelPoint{0, 0}, LevelPoint{5, 2401}};
     },
     {"c_bed is on a voice track", "c_bed plays 1+96000 of 96000", "c_bed is stretched but does not loop",
      "c_bed has length 0", "c_bed has phase 5", "c_bed has a negative fade", "c_bed level -12001", "c_bed ducks 1",
      "c_bed has a bad level point", "c_bed has a bad level point"}},
    {"duck edges", [](Episode& e) { e.clips[0].duck = -4800; }, {}},
    {"duck below its range", [](Episode& e) { e.clips[0].duck = -4801; }, {"c_bed ducks -4801"}},
    {"a level point before 0",
     [](Episode& e) {
       e.clips[0].points = {LevelPoint{-1, 0}};
     },
     {"c_bed has a bad level point"}},
    {"clip on an unknown source comes before everything else of the clip",
     [](Episode& e) {
       // A missing source ends the checks of this clip, so the duck of 5 is not reported.
       e.clips[0].source = EntityID{"s_gone"};
       e.clips[0].duck = 5;
     },
     {"c_bed has no source"}},
    {"chapter before 0",
     [](Episode& e) {
       e.packaging.chapters = {Chapter{-1, "a"}, Chapter{0, "b"}};
     },
     {"chapter at -1"}},
    {"touching cuts",
     [](Episode& e) {
       // Cuts need at least one frame between them: 10..<20 begins where 0..<10 ends and is
       // reported, while a start at 11 passes in the next row.
       e.cuts = {Cut{0, 10}, Cut{10, 20}};
     },
     {"cut 10..<20"}},
    {"cuts one frame apart",
     [](Episode& e) {
       e.cuts = {Cut{0, 10}, Cut{11, 20}};
     },
     {}},
    {"empty cut",
     [](Episode& e) {
       e.cuts = {Cut{5, 5}};
     },
     {"cut 5..<5"}},
    {"identifiers that are no file names come last",
     [](Episode& e) {
       // The clip's source is renamed along with the source, and its anchor is freed from the
       // renamed take, so no broken reference joins the list. The empty cut is there to show that
       // file name problems follow those of cuts.
       e.sources[1].id = EntityID{"../x"};
       e.clips[0].source = EntityID{"../x"};
       e.takes[0].id = EntityID{".k"};
       e.clips[0].anchor = Anchor::start(0);
       e.cuts = {Cut{5, 5}};
     },
     {"cut 5..<5", "../x is not usable as a file name", ".k is not usable as a file name"}},
};

}  // namespace

TEST(EpisodeRules, ReportProblemsInTheirOrder) {
  for (const auto& c : ruleCases) {
    Episode e = fixtureEpisode();
    c.change(e);
    EXPECT_EQ(e.problems(), c.problems) << c.name;
  }
}

TEST(EpisodeRules, CountTimesBeyondTheBound) {
  Episode e = fixtureEpisode();
  EXPECT_EQ(e.timesOutOfBounds(), 0);
  e.marks[0].at = -timeLimit - 1;
  // A raw anchor holds two times and counts twice; with the mark that makes 3.
  e.clips[0].anchor = Anchor::raw(timeLimit + 1, timeLimit + 1);
  e.clips[0].phase = timeLimit * 2;  // not a time
  e.clips[0].level = 1 << 30;        // not a time
  e.takes[0].to = timeLimit;         // on the bound is within it
  EXPECT_EQ(e.timesOutOfBounds(), 3);
}

// Identifiers of every length up to 40, each beside copies with one byte changed and with a zero
// byte added: only those equal byte for byte are one identifier used twice.
TEST(EpisodeRules, IdentifiersAreTheSameOnlyByteForByte) {
  std::vector<std::string> ids;
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string base;
    for (std::size_t i = 0; i < n; ++i) base += static_cast<char>('a' + i % 26);
    ids.push_back(base);
    for (std::size_t i = 0; i < n; ++i) {
      std::string changed = base;
      // A base has small letters only, so a copy with Z in it is a new identifier at each place.
      changed[i] = 'Z';
      ids.push_back(changed);
    }
    ids.push_back(base + std::string(1, '\0'));
  }
  // Taken before ids grows, so that only the 902 distinct identifiers are copied and none occurs
  // more than twice.
  const std::size_t distinct = ids.size();
  for (std::size_t i = 0; i < distinct; i += 7) ids.push_back(ids[i]);

  Episode e = fixtureEpisode();
  e.marks.clear();
  std::vector<std::string> expected;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The file name rule does not reach marks: identifiers with a zero byte add no message of
    // their own here.
    e.marks.push_back(Mark{EntityID{ids[i]}, Mark::Kind::marker, static_cast<std::int64_t>(i)});
    if (!seen.insert(ids[i]).second) expected.push_back(ids[i] + " used twice");
  }
  EXPECT_EQ(e.problems(), expected);
}

}  // namespace episode_rules_tests
