/*
 * Checks how a drag on the timeline turns into an edit of a take or a clip. Each test builds a
 * small episode, adjusts it, passes a gesture to the edit function and reads the changed item out
 * of the result. Distances are in edited frames while positions are stored in raw frames, so cuts
 * in the episode change the stored numbers. A gesture that changes nothing, or that names a
 * missing item, yields no edit. The last two tests cover cutting an edited range and applying an
 * edit to the episode.
 */
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/timeline/Gesture.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace timeline_gesture_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

using Item = Placement::Item;

// Every source has two channels' worth of the same fixed details; only the id and the length in
// frames matter to these tests.
Source source(const char* sourceId, std::int64_t frames) {
  return Source{id(sourceId), Source::Kind::imported, "media/a.wav", 2, frames, "", std::nullopt};
}

// The arguments are positional, so they must follow the field order of Clip. The clip is always
// c_1 on the music track with source s_m, and starts without loop, end anchor, level points or
// fades.
Clip clip(Anchor anchor, std::int64_t sourceStart, std::int64_t sourceLength) {
  return Clip{id("c_1"), id("s_m"),    id("t_m"),    sourceStart, sourceLength, std::move(anchor), std::nullopt,
              false,     std::nullopt, std::nullopt, 0,           {},           Fade::none,        Fade::none,
              0};
}

// Voice take k_1 plays source frames 0 to 96000 from raw 0; source s_m has 480000 frames.
Episode gestureEpisode() {
  // The second voice track and the sound track are there as targets for moves between tracks of
  // the same and of different kinds.
  Episode e = Episode::init(id("e_1"), "", 0,
                            {track("t_v", Track::Kind::voice), track("t_v2", Track::Kind::voice),
                             track("t_m", Track::Kind::music), track("t_s", Track::Kind::sound)});
  e.sources = {source("s_v", 480000), source("s_m", 480000)};
  e.takes = {Take{id("k_1"), id("s_v"), id("t_v"), 0, 0, 96000, std::nullopt}};
  return e;
}

// Gives nothing both when there is no edit and when the edit is of another kind, so callers can
// compare with nullopt directly.
std::optional<Take> takeOf(const std::optional<Edit>& edit) {
  if (!edit) return std::nullopt;
  if (auto* set = std::get_if<Edit::SetTake>(&edit->value)) return set->take;
  return std::nullopt;
}

std::optional<Clip> clipOf(const std::optional<Edit>& edit) {
  if (!edit) return std::nullopt;
  if (auto* set = std::get_if<Edit::SetClip>(&edit->value)) return set->clip;
  return std::nullopt;
}

}  // namespace

TEST(Gestures, MovingTakes) {
  struct Case {
    const char* name;
    std::function<void(Episode&)> prepare;
    Gesture gesture;
    std::optional<std::pair<std::int64_t, const char*>> moved;  // new start and track
  };
  // A take may change to another voice track but not to a music track; there the distance still
  // applies and the track stays. With distance 0 nothing is left to change, so there is no edit.
  // The take already starts at 0, so dragging it back by 100 also gives none.
  for (const auto& [name, prepare, gesture, moved] : std::vector<Case>{
           {"by a distance", [](Episode&) {}, Gesture::move(Item::take(id("k_1")), 4800), std::pair{4800, "t_v"}},
           {"not before the episode", [](Episode&) {}, Gesture::move(Item::take(id("k_1")), -100), std::nullopt},
           {"across a cut before it",
            [](Episode& e) {
              // Raw 100000 is edited 90000 after the cut of 10000 frames. Moving by 1000 gives
              // edited 91000, which is raw 101000.
              e.takes[0].start = 100000;
              e.cuts = {{50000, 60000}};
            },
            Gesture::move(Item::take(id("k_1")), 1000), std::pair{101000, "t_v"}},
           {"its own cuts travel with it",
            [](Episode& e) {
              // The cut lies after the take's start, so it does not affect the new start: edited
              // 500 is raw 500.
              e.cuts = {{10000, 20000}};
            },
            Gesture::move(Item::take(id("k_1")), 500), std::pair{500, "t_v"}},
           {"onto another voice track", [](Episode&) {}, Gesture::move(Item::take(id("k_1")), 0, id("t_v2")),
            std::pair{0, "t_v2"}},
           {"onto a music track keeps its track", [](Episode&) {}, Gesture::move(Item::take(id("k_1")), 10, id("t_m")),
            std::pair{10, "t_v"}},
           {"onto a music track without moving: nothing", [](Episode&) {},
            Gesture::move(Item::take(id("k_1")), 0, id("t_m")), std::nullopt},
           {"onto a missing track", [](Episode&) {}, Gesture::move(Item::take(id("k_1")), 0, id("t_x")), std::nullopt},
           {"a missing take", [](Episode&) {}, Gesture::move(Item::take(id("k_9")), 10), std::nullopt}}) {
    Episode e = gestureEpisode();
    prepare(e);
    auto take = takeOf(edit(e, gesture));
    if (!moved) {
      EXPECT_EQ(take, std::nullopt) << name;
      continue;
    }
    ASSERT_TRUE(take) << name;
    EXPECT_EQ(take->start, moved->first) << name;
    EXPECT_EQ(take->track, id(moved->second)) << name;
  }
}

TEST(Gestures, MovingClips) {
  struct Case {
    const char* name;
    std::function<void(Episode&)> prepare;
    Gesture gesture;
    std::optional<Anchor> anchor;
    std::optional<Anchor> end;
    const char* track;
  };
  // The target track defaults to none, which leaves the clip on its own track.
  auto move = [](std::int64_t by, std::optional<EntityID> to = std::nullopt) {
    return Gesture::move(Item::clip(id("c_1")), by, std::move(to));
  };
  // The kind of anchor after a move depends on the episode. A voice anchor turns into the raw
  // frame it stood for, even at distance 0, and an end anchor keeps counting from the voice end.
  // Music and sound tracks accept the clip, a voice track does not.
  for (const auto& [name, prepare, gesture, anchor, end, trackId] : std::vector<Case>{
           {"a voice anchor becomes raw even without moving",
            [](Episode& e) { e.clips[0].anchor = Anchor::voice(id("k_1"), 4800, "hi", 0); }, move(0),
            Anchor::raw(4800, 0), std::nullopt, "t_m"},
           {"raw through a cut",
            [](Episode& e) {
              // Raw 5000 moved by 6000 is edited 11000, which lies past the cut at 10000, so the
              // 10000 removed frames are added and the anchor becomes raw 21000.
              e.cuts = {{10000, 20000}};
              e.clips[0].anchor = Anchor::raw(5000, 0);
            },
            move(6000), Anchor::raw(21000, 0), std::nullopt, "t_m"},
           {"an end anchor stays one", [](Episode& e) { e.clips[0].anchor = Anchor::end(-48000); }, move(480),
            Anchor::end(-47520), std::nullopt, "t_m"},
           {"without takes, from the start",
            [](Episode& e) {
              // With no take left there is no voice to place the clip against, so the start anchor
              // stays a start anchor.
              e.takes.clear();
              e.clips[0].anchor = Anchor::start(100);
            },
            move(50), Anchor::start(150), std::nullopt, "t_m"},
           {"not before the episode", [](Episode& e) { e.clips[0].anchor = Anchor::raw(1000, 0); }, move(-5000),
            Anchor::raw(0, 0), std::nullopt, "t_m"},
           {"a stretched loop's end follows the voice end",
            [](Episode& e) {
              // The end sits exactly at the voice end, raw 96000. Moved by 1000 it lies past that
              // point and stays an end anchor.
              e.clips[0].loop = true;
              e.clips[0].end = Anchor::end(0);
            },
            move(1000), Anchor::raw(1000, 0), Anchor::end(1000), "t_m"},
           {"an end before the voice end becomes raw",
            [](Episode& e) {
              // The end moves to raw 51000, still before the voice end at 96000, so it is stored
              // as a raw anchor.
              e.clips[0].loop = true;
              e.clips[0].end = Anchor::raw(50000, 0);
            },
            move(1000), Anchor::raw(1000, 0), Anchor::raw(51000, 0), "t_m"},
           {"onto a sound track", [](Episode&) {}, move(10, id("t_s")), Anchor::raw(10, 0), std::nullopt, "t_s"},
           {"onto a voice track keeps its track", [](Episode&) {}, move(10, id("t_v")), Anchor::raw(10, 0),
            std::nullopt, "t_m"}}) {
    Episode e = gestureEpisode();
    e.clips = {clip(Anchor::raw(0, 0), 0, 48000)};
    // The clip must exist before this call, because the preparations change e.clips[0].
    prepare(e);
    auto moved = clipOf(edit(e, gesture));
    ASSERT_TRUE(moved) << name;
    EXPECT_EQ(moved->anchor, *anchor) << name;
    EXPECT_EQ(moved->end, end) << name;
    EXPECT_EQ(moved->track, id(trackId)) << name;
  }
  Episode e = gestureEpisode();
  e.clips = {clip(Anchor::raw(0, 0), 0, 48000)};
  EXPECT_EQ(edit(e, Gesture::move(Item::clip(id("c_1")), 0)), std::nullopt);  // already raw at 0
  EXPECT_EQ(edit(e, Gesture::move(Item::clip(id("c_9")), 10)), std::nullopt);
}

TEST(Gestures, TrimmingTakes) {
  struct Case {
    const char* name;
    std::function<void(Episode&)> prepare;
    Gesture gesture;
    std::optional<std::pair<std::int64_t, std::int64_t>> range;  // from, to
  };
  const Item k = Item::take(id("k_1"));
  // A take's start is the raw position of source frame 0, so its left edge lies at start plus
  // from. Trimming keeps at least 480 frames: a start pushed past the end stops at 96000 - 480 =
  // 95520. The source bounds both sides, at 0 and at its 480000 frames, so trimming the end needs
  // the source to be present.
  for (const auto& [name, prepare, gesture, range] : std::vector<Case>{
           {"start inwards", [](Episode&) {}, Gesture::trimStart(k, 4800), std::pair{4800, 96000}},
           {"start past the end leaves the shortest", [](Episode&) {}, Gesture::trimStart(k, 200000),
            std::pair{95520, 96000}},
           {"start not before the source", [](Episode& e) { e.takes[0].from = 4800; }, Gesture::trimStart(k, -10000),
            std::pair{0, 96000}},
           {"start across a cut",
            [](Episode& e) {
              // The left edge is raw 10000, edited 6000. Going back 500 gives edited 5500, which
              // is still after the cut, so raw 9500.
              e.takes[0].from = 10000;
              e.cuts = {{5000, 9000}};
            },
            Gesture::trimStart(k, -500), std::pair{9500, 96000}},
           {"start back over a cut",
            [](Episode& e) {
              // Going back 1500 gives edited 4500, which lies before the cut, so the edge jumps
              // over the 4000 removed frames to raw 4500.
              e.takes[0].from = 10000;
              e.cuts = {{5000, 9000}};
            },
            Gesture::trimStart(k, -1500), std::pair{4500, 96000}},
           {"end inwards", [](Episode&) {}, Gesture::trimEnd(k, -6000), std::pair{0, 90000}},
           {"end before the start leaves the shortest", [](Episode&) {}, Gesture::trimEnd(k, -200000),
            std::pair{0, 480}},
           {"end stops at the source's length", [](Episode&) {}, Gesture::trimEnd(k, 1000000), std::pair{0, 480000}},
           {"end without a source", [](Episode& e) { e.sources.clear(); }, Gesture::trimEnd(k, 10), std::nullopt},
           {"by nothing", [](Episode&) {}, Gesture::trimStart(k, 0), std::nullopt},
           {"by nothing at the end", [](Episode&) {}, Gesture::trimEnd(k, 0), std::nullopt},
           {"already at the source's end", [](Episode& e) { e.takes[0].to = 480000; }, Gesture::trimEnd(k, 10),
            std::nullopt}}) {
    Episode e = gestureEpisode();
    prepare(e);
    auto take = takeOf(edit(e, gesture));
    if (!range) {
      EXPECT_EQ(take, std::nullopt) << name;
      continue;
    }
    ASSERT_TRUE(take) << name;
    EXPECT_EQ(std::pair(take->from, take->to), *range) << name;
  }
}

TEST(Gestures, TrimmingClipStarts) {
  auto trim = [](std::int64_t by) { return Gesture::trimStart(Item::clip(id("c_1")), by); };

  Episode e = gestureEpisode();
  // Plays source frames 300 to 48300 from raw 10000, with a fade-in that was split 500 frames in.
  Clip plain = clip(Anchor::raw(10000, 0), 300, 48000);
  // The third value of a fade is the part hidden before the clip's start, and the fourth is the
  // part hidden after its end.
  plain.fadeIn = Fade{1000, Curve::linear, 500, 0};
  plain.fadeOut = Fade{2000, Curve::linear, 400, 0};
  plain.points = {{0, 0}, {2000, -1200}};
  e.clips = {plain};

  // The anchor, the source start and the level points move together, so the sound stays where it
  // was: the start goes back 300 frames and each point's offset grows by 300. Both fades regain
  // 300 hidden frames, so the fade-in grows from 1000 to 1300 and its hidden part shrinks from 500
  // to 200.
  auto outwards = clipOf(edit(e, trim(-1000)));  // only 300 frames of source lie before it
  ASSERT_TRUE(outwards);
  EXPECT_EQ(outwards->sourceStart, 0);
  EXPECT_EQ(outwards->sourceLength, 48300);
  EXPECT_EQ(outwards->anchor, Anchor::raw(9700, 0));
  EXPECT_EQ(outwards->points, (std::vector<LevelPoint>{{300, 0}, {2300, -1200}}));
  EXPECT_EQ(outwards->fadeIn, (Fade{1300, Curve::linear, 200, 0}));
  EXPECT_EQ(outwards->fadeOut, (Fade{2300, Curve::linear, 100, 0}));

  // The point at 0 falls before the new start, so a new first point takes the level the old points
  // gave at 1000. The later point moves from 2000 to 1000 and keeps its level.
  auto inwards = clipOf(edit(e, trim(1000)));
  ASSERT_TRUE(inwards);
  EXPECT_EQ(inwards->sourceStart, 1300);
  EXPECT_EQ(inwards->sourceLength, 47000);
  EXPECT_EQ(inwards->anchor, Anchor::raw(11000, 0));
  ASSERT_EQ(inwards->points.size(), 2u);
  EXPECT_EQ(inwards->points[0].offset, 0);
  EXPECT_EQ(inwards->points[0].level, levelAt(plain.points, 1000));
  EXPECT_EQ(inwards->points[1], (LevelPoint{1000, -1200}));
  EXPECT_EQ(inwards->fadeIn, plain.fadeIn);

  // When the fades no longer fit, the one at the trimmed edge is served first: the fade-in takes
  // all 480 frames and the fade-out gets none.
  auto tooFar = clipOf(edit(e, trim(100000)));  // leaves the shortest clip; fades limited to it
  ASSERT_TRUE(tooFar);
  EXPECT_EQ(tooFar->sourceLength, 480);
  EXPECT_EQ(tooFar->fadeIn.length, 480);
  EXPECT_EQ(tooFar->fadeOut.length, 0);

  // Only 100 frames lie between the clip and the episode's start, so the trim stops after 100 even
  // though the source has 5000 frames to give.
  e.clips[0].anchor = Anchor::raw(100, 0);  // the clip cannot start before the episode
  e.clips[0].sourceStart = 5000;
  auto atZero = clipOf(edit(e, trim(-1000)));
  ASSERT_TRUE(atZero);
  EXPECT_EQ(atZero->anchor, Anchor::raw(0, 0));
  EXPECT_EQ(atZero->sourceStart, 4900);
}

TEST(Gestures, TrimmingLoopStartsKeepsThePhase) {
  Episode e = gestureEpisode();
  Clip loop = clip(Anchor::raw(48000, 0), 0, 48000);
  loop.loop = true;
  loop.length = 96000;
  e.clips = {loop};
  auto trim = [](std::int64_t by) { return Gesture::trimStart(Item::clip(id("c_1")), by); };

  // Trimming a loop leaves its source range alone and moves the phase, the offset into the loop at
  // which playback begins, so the repeats stay in place on the timeline.
  auto inwards = clipOf(edit(e, trim(1000)));
  ASSERT_TRUE(inwards);
  EXPECT_EQ(inwards->phase, 1000);
  EXPECT_EQ(inwards->length, 95000);
  EXPECT_EQ(inwards->sourceStart, 0);
  EXPECT_EQ(inwards->anchor, Anchor::raw(49000, 0));

  e.clips = {*inwards};
  auto back = clipOf(edit(e, trim(-1000)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->phase, std::nullopt);  // 0 is stored as absent
  EXPECT_EQ(back->length, 96000);

  // The phase wraps around the loop of 48000 frames: 1000 frames before its beginning is 47000.
  e.clips = {loop};
  auto outwards = clipOf(edit(e, trim(-1000)));
  ASSERT_TRUE(outwards);
  EXPECT_EQ(outwards->phase, 47000);
  EXPECT_EQ(outwards->length, 97000);

  // With an end anchor the end is not derived from the length, so the length stays at 96000
  // although the start moves by 500.
  e.clips[0] = loop;
  e.clips[0].end = Anchor::end(100000);  // stretched: the end anchor stays
  auto stretched = clipOf(edit(e, trim(500)));
  ASSERT_TRUE(stretched);
  EXPECT_EQ(stretched->end, Anchor::end(100000));
  EXPECT_EQ(stretched->length, 96000);
}

TEST(Gestures, TrimmingClipEnds) {
  auto trim = [](std::int64_t by) { return Gesture::trimEnd(Item::clip(id("c_1")), by); };
  Episode e = gestureEpisode();
  // The source has 480000 frames and the clip starts at 400000, so it can grow to 80000 at most.
  Clip plain = clip(Anchor::raw(0, 0), 400000, 48000);
  plain.fadeIn = Fade{1000, Curve::linear, 0, 600};
  plain.fadeOut = Fade{47500, Curve::linear, 0, 300};
  e.clips = {plain};

  // The clip grows by 32000 frames, more than either fade hides after the end, so both regain
  // their hidden part in full: 47500 + 300 and 1000 + 600.
  auto longer = clipOf(edit(e, trim(1000000)));  // up to the source's end
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->sourceLength, 80000);
  EXPECT_EQ(longer->fadeOut, (Fade{47800, Curve::linear, 0, 0}));
  EXPECT_EQ(longer->fadeIn, (Fade{1600, Curve::linear, 0, 0}));

  // 48000 - 47800 would leave 200 frames, so the limit of 480 applies. Here the end is being
  // trimmed, so the fade-out gets the room and the fade-in drops to 0.
  auto shorter = clipOf(edit(e, trim(-47800)));  // never shorter than 480; fade-out served first
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->sourceLength, 480);
  EXPECT_EQ(shorter->fadeOut.length, 480);
  EXPECT_EQ(shorter->fadeIn.length, 0);

  Clip loop = clip(Anchor::raw(0, 0), 0, 48000);
  loop.loop = true;
  e.clips = {loop};
  // A loop can outgrow its source range. Its length starts out as one pass of 48000 and doubles,
  // while the source length stays the same.
  auto looped = clipOf(edit(e, trim(48000)));
  ASSERT_TRUE(looped);
  EXPECT_EQ(looped->length, 96000);
  EXPECT_EQ(looped->sourceLength, 48000);

  loop.end = Anchor::raw(50000, 0);
  e.clips = {loop};
  // The end moves from 50000 to raw 146000, which is 50000 past the voice end, so it is stored as
  // an end anchor with that distance.
  auto stretched = clipOf(edit(e, trim(96000)));  // past the voice end at 96000
  ASSERT_TRUE(stretched);
  EXPECT_EQ(stretched->end, Anchor::end(50000));
  EXPECT_EQ(stretched->length, std::nullopt);

  // This removes s_m, the last source in the list and the one the clip plays.
  e.sources.pop_back();
  EXPECT_EQ(edit(e, trim(10)), std::nullopt);  // the source is needed for its length
}

TEST(Gestures, SettingFades) {
  Episode e = gestureEpisode();
  Clip c = clip(Anchor::raw(0, 0), 0, 8000);
  // Both fades carry hidden parts, so the cases can show that setting a fade clears its hidden
  // parts and keeps its curve.
  c.fadeOut = Fade{3000, Curve::equalPower, 200, 100};
  c.fadeIn = Fade{100, Curve::equalPower, 50, 0};
  e.clips = {c};
  struct Case {
    Gesture gesture;
    std::optional<Fade> in, out;
  };
  // A fade may use only the room the other one leaves: 8000 - 3000 = 5000 for the fade-in and 8000
  // - 100 = 7900 for the fade-out. A negative length becomes 0.
  for (const auto& [gesture, in, out] :
       std::vector<Case>{{Gesture::fadeIn(id("c_1"), 10000), Fade{5000, Curve::equalPower, 0, 0}, std::nullopt},
                         {Gesture::fadeIn(id("c_1"), -5), Fade{0, Curve::equalPower, 0, 0}, std::nullopt},
                         {Gesture::fadeOut(id("c_1"), 2000), std::nullopt, Fade{2000, Curve::equalPower, 0, 0}},
                         {Gesture::fadeOut(id("c_1"), 9000), std::nullopt, Fade{7900, Curve::equalPower, 0, 0}}}) {
    auto faded = clipOf(edit(e, gesture));
    ASSERT_TRUE(faded);
    // Where a case names no expected fade, the original must come back untouched, hidden part
    // included.
    EXPECT_EQ(faded->fadeIn, in.value_or(c.fadeIn));
    EXPECT_EQ(faded->fadeOut, out.value_or(c.fadeOut));
  }
  EXPECT_EQ(edit(e, Gesture::fadeIn(id("k_1"), 100)), std::nullopt);  // looked up among the clips only
  // With no hidden part to clear, setting the same length yields an equal fade.
  e.clips[0].fadeIn = Fade{100, Curve::linear, 0, 0};
  EXPECT_EQ(edit(e, Gesture::fadeIn(id("c_1"), 100)), std::nullopt);  // unchanged
}

TEST(Gestures, CutsOfEditedRanges) {
  struct Case {
    std::vector<Cut> cuts;
    std::int64_t from, to;
    std::optional<Cut> cut;
  };
  // The edited range is clipped at 0, and an empty or reversed one gives no cut. A start on the
  // join at edited 100 begins after the existing cut, at raw 200, but an end there stops before
  // it, at raw 100. So 99 to 100 removes one frame and does not reach over the cut.
  for (const auto& [cuts, from, to, cut] :
       std::vector<Case>{{{}, 0, 0, std::nullopt},
                         {{}, 100, 200, Cut{100, 200}},
                         {{}, 200, 100, std::nullopt},
                         {{}, -100, 50, Cut{0, 50}},
                         {{}, -100, -50, std::nullopt},
                         {{{100, 200}}, 50, 150, Cut{50, 250}},  // spans the existing cut: covers it too
                         {{{100, 200}}, 100, 150, Cut{200, 250}},
                         {{{100, 200}}, 99, 100, Cut{99, 100}}}) {
    Episode e = gestureEpisode();
    e.cuts = cuts;
    // The loop variable named cut hides the function, so the call has to be qualified.
    EXPECT_EQ(VezuveVor::cut(e, from, to), cut) << from << ".." << to;
  }
}

TEST(Gestures, PreviewAppliesAndKeepsTheRules) {
  Episode e = gestureEpisode();
  e.clips = {clip(Anchor::voice(id("k_1"), 4800, "hi", 0), 0, 48000)};
  // The new variable is already in scope in its own initializer and hides the function, hence the
  // qualified name.
  auto edit = VezuveVor::edit(e, Gesture::move(Item::clip(id("c_1")), 2400));
  ASSERT_TRUE(edit);
  auto applied = e.applying(*edit);
  ASSERT_TRUE(applied.has_value());
  // The voice anchor stood for raw 4800, and 2400 more gives a start of 7200. The length must stay
  // at 48000.
  EXPECT_EQ(span(*applied, applied->clips[0]), (ClipSpan{7200, 48000}));
}

}  // namespace timeline_gesture_tests
