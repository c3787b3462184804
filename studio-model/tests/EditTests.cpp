/*
 * Checks that applying an Edit to an Episode gives the expected new episode or the expected error
 * and leaves the episode applied to as it was. A table of cases run against one fixture gives each
 * edit kind an accepted and a refused example. Further tests follow the arithmetic of moved cuts,
 * split clips, levels and mark order. The last test sends random edits through History, undoes
 * them all and compares the encoded bytes with those of the start.
 */
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "EpisodeFixture.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/document/History.hpp"

namespace edit_tests {

using namespace VezuveVor;

namespace {

using Check = std::function<void(const Episode&)>;

// One row of the table: an edit for the fixture and what should come of it. check is given the new
// episode, so it has a use only where error is none.
struct EditCase {
  const char* name;
  Edit edit;
  std::optional<EditError> error;  // none: accepted
  Check check = {};
};

// A source frame sounds at raw start plus that frame, so start is an offset and not the place
// where the take begins: with start 500, source frame 1000 sounds at raw 1500. The range runs from
// from up to, but not including, to.
Take take(const char* id, std::int64_t start, std::int64_t from, std::int64_t to, const char* track = "t_voice") {
  return Take{{id}, {"s_voice"}, {track}, start, from, to, std::nullopt};
}

Clip fixtureClip() { return fixtureEpisode().clips[0]; }

// Three rounds of a 48000 frame source, 144000 in all, entered at phase 36000, so 48000 - 36000 =
// 12000 frames pass before the loop first comes round. Without fades and with an anchor at the
// episode's start, nothing but the looping affects a split.
Clip loopingClip(const char* id) {
  Clip clip = fixtureClip();
  clip.id = EntityID{id};
  clip.anchor = Anchor::start(0);
  clip.loop = true;
  clip.sourceLength = 48000;
  clip.length = 144000;
  clip.phase = 36000;
  clip.fadeIn = Fade::none;
  clip.fadeOut = Fade::none;
  return clip;
}

// Each case is applied to the same untouched fixture, so the cases do not build on one another and
// may reuse ids such as k_half. Errors are compared with their text, so a breaksRule case needs
// the exact wording, with id and number. The edited copies below differ from the fixture in one
// field each, which keeps a failure easy to place.
std::vector<EditCase> editCases() {
  const Episode f = fixtureEpisode();
  Track renamed = f.tracks[0];
  renamed.name = "Host";
  Track recoloured = f.tracks[1];
  recoloured.kind = Track::Kind::voice;
  Take moved = f.takes[0];
  moved.to = 200000;
  Clip quieter = f.clips[0];
  quieter.level = -600;
  Clip loud = f.clips[0];
  loud.level = 2401;
  Packaging packaging{{"A title"}, "", {}, std::nullopt, {}, std::nullopt};
  Moment moment{{"v_one"},
                0,
                480000,
                "All of it",
                std::nullopt,
                false,
                Moment::Behind::waveform,
                Moment::Captions::word,
                {Moment::Size::vertical}};
  // The refusals differ by cause: missing for an unknown id, outOfRange for a position or range
  // that cannot be used, nothingChanged for an edit without effect. makeRoom also gives missing
  // when it needs an id and has none: frame 100 lies inside k_one, which would have to be split,
  // while at 240000 no take has to be split.
  return {
      {"rename", Edit::rename("New"), std::nullopt, [](const Episode& e) { EXPECT_EQ(e.title, "New"); }},
      {"rename to the same title", Edit::rename("Fixture"), EditError::nothingChanged()},
      {"insert", Edit::insert({}, {take("k_three", 480000, 0, 48000)}, {}), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.takes.back().id.value, "k_three"); }},
      {"insert a reused id", Edit::insert({}, {take("k_one", 480000, 0, 48000)}, {}),
       EditError::breaksRule("k_one used twice")},
      {"setTake", Edit::setTake(moved), std::nullopt, [](const Episode& e) { EXPECT_EQ(e.takes[0].to, 200000); }},
      {"setTake unknown", Edit::setTake(take("k_nine", 0, 0, 1)), EditError::missing()},
      {"setClip", Edit::setClip(quieter), std::nullopt, [](const Episode& e) { EXPECT_EQ(e.clips[0].level, -600); }},
      {"setClip breaking a rule", Edit::setClip(loud), EditError::breaksRule("c_bed level 2401")},
      {"remove", Edit::remove({EntityID{"k_one"}}, {}), std::nullopt,
       [](const Episode& e) {
         // A failed ASSERT_ in here leaves only the lambda, not the test. It guards the lines
         // below that index into the list.
         ASSERT_EQ(e.takes.size(), 1u);
         EXPECT_EQ(e.clips[0].anchor, Anchor::raw(4800, 0));  // stays where it sounded
       }},
      {"remove an unknown clip", Edit::remove({EntityID{"k_one"}}, {EntityID{"c_nine"}}), EditError::missing()},
      {"splitTake", Edit::splitTake(EntityID{"k_one"}, 4800, EntityID{"k_half"}), std::nullopt,
       [](const Episode& e) {
         ASSERT_EQ(e.takes.size(), 3u);
         EXPECT_EQ(e.takes[0].to, 4800);
         EXPECT_EQ(e.takes[1].id.value, "k_half");
         EXPECT_EQ(e.takes[1].from, 4800);
         // The clip hangs on source frame 4800, exactly where the take is split. Since a take's
         // range leaves out its end, that frame now belongs to k_half and the anchor has to change
         // takes.
         EXPECT_EQ(e.clips[0].anchor, Anchor::voice(EntityID{"k_half"}, 4800, std::nullopt, 0));
       }},
      {"splitTake at its from", Edit::splitTake(EntityID{"k_one"}, 0, EntityID{"k_half"}), EditError::outOfRange()},
      {"splitClip", Edit::splitClip(EntityID{"c_bed"}, 12000, EntityID{"c_half"}), std::nullopt,
       [](const Episode& e) {
         ASSERT_EQ(e.clips.size(), 2u);
         EXPECT_EQ(e.clips[0].sourceLength, 12000);
         EXPECT_EQ(e.clips[1].sourceStart, 12000);
         // The rest of the source: 96000 - 12000 = 84000.
         EXPECT_EQ(e.clips[1].sourceLength, 84000);
         // The anchor stays on the same spoken frame and gains the 12000 frames in front of the
         // split as an offset, so the second half sounds where it did before.
         EXPECT_EQ(e.clips[1].anchor, Anchor::voice(EntityID{"k_one"}, 4800, std::nullopt, 12000));
         // No fade is put at the split itself, or the sound would dip where one half passes to the
         // other.
         EXPECT_EQ(e.clips[0].fadeOut, Fade::none);
         EXPECT_EQ(e.clips[1].fadeIn, Fade::none);
       }},
      {"splitClip at its length", Edit::splitClip(EntityID{"c_bed"}, 96000, EntityID{"c_half"}),
       EditError::outOfRange()},
      {"makeRoom", Edit::makeRoom(240000, 48000, {}), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.takes[1].start, 48000); }},
      {"makeRoom without a split id", Edit::makeRoom(100, 48000, {}), EditError::missing()},
      {"cut", Edit::cut(Cut{100, 200}), std::nullopt,
       [](const Episode& e) {
         // The fixture already holds the cut at 470000. The new one goes in front of it because
         // the list is kept in frame order.
         EXPECT_EQ(e.cuts, (std::vector<Cut>{{100, 200}, {470000, 470100}}));
       }},
      {"cut touching a cut merges", Edit::cut(Cut{470100, 470200}), std::nullopt,
       [](const Episode& e) {
         EXPECT_EQ(e.cuts, (std::vector<Cut>{{470000, 470200}}));
       }},
      {"cut of a range already cut", Edit::cut(Cut{470010, 470020}), EditError::nothingChanged()},
      {"uncut", Edit::uncut(Cut{470050, 470200}), std::nullopt,
       [](const Episode& e) {
         // Only 470050 to 470100 was cut, so only that comes back; the frames from there to 470200
         // are passed over without an error.
         EXPECT_EQ(e.cuts, (std::vector<Cut>{{470000, 470050}}));
       }},
      {"cut of nothing", Edit::cut(Cut{5, 5}), EditError::outOfRange()},
      {"cut before the episode", Edit::cut(Cut{-1, 5}), EditError::outOfRange()},
      {"uncut where nothing is cut", Edit::uncut(Cut{5, 10}), EditError::nothingChanged()},
      {"uncut of nothing", Edit::uncut(Cut{10, 5}), EditError::outOfRange()},
      {"setTrack", Edit::setTrack(renamed), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.tracks[0].name, "Host"); }},
      {"setTrack changing its kind", Edit::setTrack(recoloured), EditError::trackKindChanged()},
      {"insertTrack appending", Edit::insertTrack(Track{{"t_new"}, Track::Kind::sound, "", 1, 0, false, false}, 3),
       std::nullopt, [](const Episode& e) { EXPECT_EQ(e.tracks.back().id.value, "t_new"); }},
      {"insertTrack past the end", Edit::insertTrack(Track{{"t_new"}, Track::Kind::sound, "", 1, 0, false, false}, 4),
       EditError::outOfRange()},
      {"removeTrack", Edit::removeTrack(EntityID{"t_voice"}), std::nullopt,
       [](const Episode& e) {
         EXPECT_TRUE(e.takes.empty());
         // Both takes went with their track, so the clip that hung on k_one falls back to a raw
         // anchor at the frame where it sounded, as it does when the take itself is removed.
         EXPECT_EQ(e.clips[0].anchor, Anchor::raw(4800, 0));
         // Two are left of three, which is why insertTrack appends at index 3 and refuses index 4.
         EXPECT_EQ(e.tracks.size(), 2u);
       }},
      {"removeTrack unknown", Edit::removeTrack(EntityID{"t_nine"}), EditError::missing()},
      {"setRundown", Edit::setRundown(Rundown{}), std::nullopt,
       [](const Episode& e) { EXPECT_TRUE(e.rundown.parts.empty()); }},
      {"setRundown unchanged", Edit::setRundown(f.rundown), EditError::nothingChanged()},
      {"mark", Edit::mark(Mark{{"m_two"}, Mark::Kind::retake, 1000}), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.marks.back().id.value, "m_two"); }},
      {"mark with a reused id", Edit::mark(Mark{{"m_one"}, Mark::Kind::retake, 5}),
       EditError::breaksRule("m_one used twice")},
      {"unmark unknown", Edit::unmark(EntityID{"m_nine"}), EditError::missing()},
      {"unmark", Edit::unmark(EntityID{"m_one"}), std::nullopt, [](const Episode& e) { EXPECT_TRUE(e.marks.empty()); }},
      {"setLanguage", Edit::setLanguage("tr"), std::nullopt, [](const Episode& e) { EXPECT_EQ(e.language, "tr"); }},
      {"setLanguage unchanged", Edit::setLanguage(""), EditError::nothingChanged()},
      {"setSound", Edit::setSound(std::nullopt), std::nullopt, [](const Episode& e) { EXPECT_FALSE(e.sound); }},
      {"setSound unchanged", Edit::setSound(StudioSound::standard()), EditError::nothingChanged()},
      {"setPackaging", Edit::setPackaging(packaging), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.packaging.titles.size(), 1u); }},
      {"setPackaging with a chapter before 0",
       Edit::setPackaging(Packaging{{}, "", {Chapter{-5, "x"}}, std::nullopt, {}, std::nullopt}),
       EditError::breaksRule("chapter at -5")},
      {"setMoments", Edit::setMoments({moment}), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.moments.size(), 1u); }},
      {"setMoments unchanged", Edit::setMoments({}), EditError::nothingChanged()},
      {"setRelease", Edit::setRelease(Release{0, true, Release::Look::chapters}), std::nullopt,
       [](const Episode& e) { EXPECT_TRUE(e.release.explicit_); }},
      {"setRelease unchanged", Edit::setRelease(Release{std::nullopt, false, Release::Look::waveform}),
       EditError::nothingChanged()},
      {"setResearch", Edit::setResearch(Research{"bees", Brief::standard(), "", "", 0, {}, {}, {}}), std::nullopt,
       [](const Episode& e) { EXPECT_EQ(e.research->topic, "bees"); }},
      {"setResearch unchanged", Edit::setResearch(std::nullopt), EditError::nothingChanged()},
      {"setScene",
       Edit::setScene(SceneVideo{
           {}, std::nullopt, Moment::Behind::cover, Moment::Captions::word, std::nullopt, std::nullopt, std::nullopt}),
       std::nullopt, [](const Episode& e) { EXPECT_TRUE(e.scene.has_value()); }},
      {"setScene unchanged", Edit::setScene(std::nullopt), EditError::nothingChanged()},
      {"batch", Edit::batch({Edit::rename("A"), Edit::batch({Edit::cut(Cut{0, 10})})}), std::nullopt,
       [](const Episode& e) {
         EXPECT_EQ(e.title, "A");
         // The cut from the nested batch joins the fixture's own. A batch is judged by its end
         // result: renaming to "A" and back to "Fixture" counts as nothingChanged. One failing
         // edit refuses the whole batch.
         EXPECT_EQ(e.cuts.size(), 2u);
       }},
      {"batch whose edits cancel out", Edit::batch({Edit::rename("A"), Edit::rename("Fixture")}),
       EditError::nothingChanged()},
      {"batch with a failing edit", Edit::batch({Edit::rename("A"), Edit::unmark(EntityID{"m_nine"})}),
       EditError::missing()},
  };
}

}  // namespace

TEST(Edit, EachKindIsPerformedOrRefusedAsDescribed) {
  const Episode before = fixtureEpisode();
  // If the fixture broke a rule by itself, the breaksRule cases would prove nothing, so it is
  // checked before the table runs.
  ASSERT_EQ(before.problems(), std::vector<std::string>{});
  for (const auto& c : editCases()) {
    SCOPED_TRACE(c.name);
    auto result = before.applying(c.edit);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error);
    } else {
      ASSERT_TRUE(result.has_value()) << int(result.error().kind) << " " << result.error().text;
      if (c.check) c.check(*result);
    }
  }
  EXPECT_EQ(before, fixtureEpisode());  // the episode applied to is never touched
}

// The sets drop duplicates, so they count edit kinds and not cases: 24 kinds were accepted at
// least once and 24 refused at least once. A new kind needs a case of both sorts, and both numbers
// raised.
TEST(Edit, EveryKindHasACase) {
  std::set<Edit::Kind> accepted, refused;
  for (const auto& c : editCases()) (c.error ? refused : accepted).insert(c.edit.kind());
  EXPECT_EQ(accepted.size(), 24u);
  EXPECT_EQ(refused.size(), 24u);
}

// A cut goes along only when it belongs to the moved take alone. k_one moves by 500, so [1000,
// 2000) becomes [1500, 2500), while the cut that k_two shares and the one that is k_two's keep
// their frames.
TEST(Edit, MovingATakeCarriesOnlyItsOwnCuts) {
  Episode e = fixtureEpisode();
  // [1000, 2000) lies in k_one alone; [239000, 241000) overlaps k_two; [300000, 300010) is k_two's.
  e.cuts = {Cut{1000, 2000}, Cut{239000, 241000}, Cut{300000, 300010}};
  Take moved = e.takes[0];
  moved.start = 500;
  auto result = e.applying(Edit::setTake(moved));
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->cuts, (std::vector<Cut>{{1500, 2500}, {239000, 241000}, {300000, 300010}}));

  // A moved cut that now touches another merges with it.
  e.cuts = {Cut{1000, 2000}, Cut{2500, 3000}};
  e.takes[1].from = 2500;  // k_two now covers [2500, 480000), so the second cut is not k_one's alone
  // k_one now covers [0, 2600), so the cut [2500, 3000) reaches past it and stays. The other cut
  // moves to [1500, 2500), touches it at 2500, and the two become [1500, 3000).
  e.takes[0].to = 2600;
  moved = e.takes[0];
  moved.start = 500;
  // The fields above were set by hand and not through edits, so the rules are checked before the
  // episode is used.
  ASSERT_EQ(e.problems(), std::vector<std::string>{});
  result = e.applying(Edit::setTake(moved));
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->cuts, (std::vector<Cut>{{1500, 3000}}));
}

// Every split starts again from e, whose clip is still whole, so c_b can be reused. Level points,
// fades and loop position have to run on across the split as if the clip were undivided.
TEST(Edit, SplittingClipsDividesFadesLoopsAndPoints) {
  Episode e = fixtureEpisode();
  e.clips[0].fadeIn = Fade{4800, Curve::equalPower, 0, 0};
  e.clips[0].points = {LevelPoint{0, -12000}, LevelPoint{100, 0}};
  auto result = e.applying(Edit::splitClip(EntityID{"c_bed"}, 50, EntityID{"c_b"}));
  ASSERT_TRUE(result) << result.error().text;
  // Both halves get a point at the split, and the second counts its frames from there, so 100
  // becomes 50. Halfway between -12000 and 0 lies -602 and not -6000: the levels behave as
  // hundredths of a decibel blended by amplitude, and half the amplitude is about -6.02 dB.
  EXPECT_EQ(result->clips[0].points, (std::vector<LevelPoint>{{0, -12000}, {50, -602}}));
  EXPECT_EQ(result->clips[1].points, (std::vector<LevelPoint>{{0, -602}, {50, 0}}));

  result = e.applying(Edit::splitClip(EntityID{"c_bed"}, 1200, EntityID{"c_b"}));
  ASSERT_TRUE(result);
  // The last two numbers of a fade hold the frames of it that lie before and after this piece.
  // Split at 1200, a fade of 4800 leaves 1200 here with 3600 to come, and 3600 in the second half
  // with 1200 gone by. Each half can thus still find its place on the full curve.
  EXPECT_EQ(result->clips[0].fadeIn, (Fade{1200, Curve::equalPower, 0, 3600}));
  EXPECT_EQ(result->clips[1].fadeIn, (Fade{3600, Curve::equalPower, 1200, 0}));

  // A fade-out of 4800 over 96000 frames starts at 91200; split inside it at 94000.
  result = e.applying(Edit::splitClip(EntityID{"c_bed"}, 94000, EntityID{"c_b"}));
  ASSERT_TRUE(result);
  // 94000 - 91200 = 2800 frames of the fade fall in the first half and 96000 - 94000 = 2000 in the
  // second.
  EXPECT_EQ(result->clips[0].fadeOut, (Fade{2800, Curve::equalPower, 0, 2000}));
  EXPECT_EQ(result->clips[1].fadeOut, (Fade{2000, Curve::equalPower, 2800, 0}));

  // Looping: 144000 frames long, phase 36000; split at 12000 makes the phase 48000 = 0 (absent).
  e.clips = {loopingClip("c_loop")};
  result = e.applying(Edit::splitClip(EntityID{"c_loop"}, 12000, EntityID{"c_b"}));
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->clips[0].length, 12000);
  // 144000 - 12000 = 132000, so the two lengths still add up to the whole loop.
  EXPECT_EQ(result->clips[1].length, 132000);
  EXPECT_EQ(result->clips[1].phase, std::nullopt);
  EXPECT_EQ(result->clips[1].anchor, Anchor::start(12000));
  // A split at the full length would leave the second half empty.
  EXPECT_EQ(e.applying(Edit::splitClip(EntityID{"c_loop"}, 144000, EntityID{"c_b"})).error(), EditError::outOfRange());
}

// Without points the level is 0. In front of the first point and behind the last, the nearest
// point's level holds, so -5 gives -12000 and 500 gives 0.
TEST(Edit, LevelsBetweenPoints) {
  EXPECT_EQ(levelAt({}, 5), 0);
  std::vector<LevelPoint> points{{0, -12000}, {100, 0}};
  EXPECT_EQ(levelAt(points, 50), -602);
  EXPECT_EQ(levelAt(points, -5), -12000);
  EXPECT_EQ(levelAt(points, 500), 0);
  auto [before, after] = split({}, 10);
  EXPECT_TRUE(before.empty() && after.empty());
}

TEST(Edit, MarksStayInTimeOrder) {
  Episode e = fixtureEpisode();
  auto result = e.applying(Edit::batch({Edit::mark(Mark{{"m_b"}, Mark::Kind::marker, 500}),
                                        Edit::mark(Mark{{"m_c"}, Mark::Kind::retake, 1000}),
                                        Edit::mark(Mark{{"m_d"}, Mark::Kind::marker, 999999})}));
  ASSERT_TRUE(result) << result.error().text;
  std::vector<std::string> order;
  for (const auto& mark : result->marks) order.push_back(mark.id.value);
  // m_b was added after m_one existed and still comes before it: marks are placed by frame, not
  // appended.
  EXPECT_EQ(order, (std::vector<std::string>{"m_b", "m_one", "m_c", "m_d"}));
}

// The seed is fixed so that a failing run can be repeated. The distributions may draw other
// numbers with another standard library, so the sequence is stable only within one.
TEST(Edit, RandomSequencesUndoToTheSameBytes) {
  std::mt19937 random(20261216);
  const Episode start = fixtureEpisode();
  const std::string original = EpisodeCoding::encode(start).value();
  for (int round = 0; round < 20; ++round) {
    History<int> history(start);
    int applied = 0;
    for (int step = 0; step < 40; ++step) {
      const Episode& e = history.episode();
      std::int64_t frame = std::uniform_int_distribution<std::int64_t>(0, 480000)(random);
      std::int64_t length = std::uniform_int_distribution<std::int64_t>(1, 20000)(random);
      // Round and step make the id unique, as in x_3_7, so no edit is refused merely because its
      // id was used before.
      std::string id = "x_" + std::to_string(round) + "_" + std::to_string(step);
      std::vector<Edit> choices{
          Edit::rename("T" + std::to_string(step)), Edit::cut(Cut{frame, frame + length}),
          Edit::uncut(Cut{frame, frame + length}),  Edit::mark(Mark{{"m_" + id}, Mark::Kind::marker, frame}),
          Edit::makeRoom(frame, length, {}),        Edit::setLanguage(step % 2 ? "en" : "tr"),
      };
      if (!e.takes.empty()) {
        const Take& t = e.takes[static_cast<std::size_t>(step) % e.takes.size()];
        // The middle is counted in source frames. A take of one frame rounds down to its own from,
        // (5 + 6) / 2 = 5, and that split is refused as out of range.
        choices.push_back(Edit::splitTake(t.id, (t.from + t.to) / 2, EntityID{"k_" + id}));
        Take moved = t;
        moved.start += length;
        choices.push_back(Edit::setTake(moved));
        // Removals can empty the list, which is why the takes are tested before the modulo above.
        choices.push_back(Edit::remove({t.id}, {}));
      }
      if (!e.clips.empty()) {
        // length may be as long as the clip or longer, in which case the split is refused.
        choices.push_back(Edit::splitClip(e.clips.back().id, length, EntityID{"c_" + id}));
      }
      const Edit& edit = choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
      // Refusals are expected here, for instance an uncut where nothing is cut, so they are not
      // counted and do not fail the test.
      if (history.apply(edit, step)) ++applied;
      // Asked after every step, refused or not, so a broken rule shows at the edit that caused it
      // and not at the end of the round.
      ASSERT_EQ(history.episode().problems(), std::vector<std::string>{});
    }
    // A round in which nothing was applied would pass the comparison below without testing undo.
    ASSERT_GT(applied, 0);
    // undo does its work in the condition and returns false once nothing is left, so the body
    // stays empty.
    while (history.undo()) {
    }
    // Comparing bytes covers everything the encoding holds, and the round number tells which
    // sequence failed.
    EXPECT_EQ(EpisodeCoding::encode(history.episode()).value(), original) << "round " << round;
  }
}

}  // namespace edit_tests
