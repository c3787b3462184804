// The clip operations: split at the playhead, duplicate, remove or cut, the level with its held
// preview, fades and loop.
#include "EditTesting.hpp"

#include "EditTexts.hpp"

namespace {

using namespace EditTesting;

// Keeps the order of placements(), which the split test relies on when it reads the left half as
// [0] and the right half as [1].
std::vector<Placement> on(const Episode& episode, const EntityID& track) {
  std::vector<Placement> found;
  for (const Placement& p : VezuveVor::placements(episode))
    if (p.track == track) found.push_back(p);
  return found;
}

// The voice take is 60 s long and starts at 10 s, so edited time and source time differ by 10 s
// and a mix-up of the two shows. bed is known to the episode but not placed.
struct Clips : Stage {
  Source voice = source("voice");
  Source bed = source("bed", Source::Kind::imported, 30 * second);
  Take said;
  Clips() {
    said = take(voice, 0, 10 * second);  // edited 10 s to 70 s
    add({bed}, {}, {});
  }
  // Adds to start, so call it before open(). The returned copy is good for its id; later changes
  // in the episode do not reach it.
  Clip placed(std::size_t lane, std::int64_t at, std::int64_t length) {
    Clip made = clip(bed, track(lane).id, Anchor::start(at), length);
    add({}, {}, {made});
    return made;
  }
};

TEST_F(Clips, SplitTakesThePartUnderThePlayheadOrTheSelectedOne) {
  const Clip music = placed(2, 12 * second, 10 * second);
  open();
  // At 15 s both the take (10 s to 70 s) and the clip (12 s to 22 s) are under the playhead.
  // Without a selection to decide between them, the split refuses instead of picking one.
  seek(15 * second);
  edit->split();
  EXPECT_EQ(edit->problem(), EditTexts::nothingToSplit) << "a take and a clip under the playhead";
  EXPECT_EQ(commits, 0);

  // The selection settles it: the clip is split 15 - 12 = 3 s from its start.
  select(music);
  edit->split();
  EXPECT_EQ(undoName(), u"Undo Split"_s);
  EXPECT_EQ(edit->problem(), std::nullopt);
  const auto halves = on(now(), track(2).id);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[0].length, 3 * second) << "a clip splits at an offset from its start";
  EXPECT_EQ(halves[1].start, 15 * second);

  // The playhead is still at 15 s, which is 15 - 10 = 5 s into the take's source.
  select(said);
  edit->split();
  ASSERT_EQ(now().takes.size(), 2u);
  EXPECT_EQ(now().takes[0].to, 5 * second) << "a take splits at the source frame under the playhead";
}

TEST_F(Clips, SplitNeedsThePlayheadStrictlyInsideThePart) {
  const Clip music = placed(2, 20 * second, 10 * second);
  open();
  select(music);
  // The clip's start and its end are both refused, because a split there would leave a half of
  // length 0.
  for (const std::int64_t at : {20 * second, 30 * second}) {
    seek(at);
    edit->split();
    EXPECT_EQ(edit->problem(), EditTexts::nothingToSplit) << at;
  }
  // With nothing selected, the one take under the playhead at its own start is not split either.
  edit->setSelection(std::nullopt);
  seek(10 * second);
  edit->split();
  EXPECT_EQ(commits, 0);
}

// The original covers 2 s to 4 s, so the copy wants 4 s and needs 2 s of room. In the last case
// the gaps from 4 s to 5 s and from 7 s to 8 s are both too small, and it lands behind the last
// neighbour at 10 s.
TEST_F(Clips, DuplicatePutsTheCopyInTheFirstGapThatHoldsIt) {
  struct Case {
    std::vector<std::pair<std::int64_t, std::int64_t>> neighbours;  // start, length on the same track
    std::int64_t copyAt;
  };
  const std::vector<Case> cases = {
      {{}, 4 * second},                                      // the last clip: right after it
      {{{5 * second, 2 * second}}, 7 * second},              // a gap of 1 s is too small for 2 s
      {{{7 * second, 2 * second}}, 4 * second},              // a gap of 3 s holds it
      {{{5 * second, 2 * second}, {8 * second, 2 * second}}, 10 * second},
  };
  for (const Case& c : cases) {
    // placed() adds to start, so a new episode per case keeps the neighbours from piling up. It
    // also drops the sources, which is why the take and bed are added again.
    start = Episode::makeNew("Talk", 0, 2);
    said = take(voice, 0, 0);
    add({bed}, {}, {});
    const Clip first = placed(3, 2 * second, 2 * second);
    for (const auto& [at, length] : c.neighbours) placed(3, at, length);
    placed(2, 4 * second, 2 * second);  // another track does not count
    open();
    select(first);
    edit->duplicate();
    EXPECT_EQ(undoName(), u"Undo Duplicate"_s);
    // The 3 are the original, the clip on the other track and the copy.
    ASSERT_EQ(now().clips.size(), c.neighbours.size() + 3);
    const Clip& copy = now().clips.back();
    EXPECT_NE(copy.id, first.id);
    EXPECT_EQ(VezuveVor::span(now(), copy), (VezuveVor::ClipSpan{c.copyAt, 2 * second}));
    EXPECT_EQ(edit->chosenClip(), copy.id) << "the copy is selected";
    EXPECT_EQ(copy.track, first.track);
  }
}

// From 20 s to the voice end at 70 s the loop plays 50 s, and the copy gets that as its length.
// With the end anchor kept, the copy would start at 70 s and end there too, with nothing to play.
TEST_F(Clips, DuplicatingAClipThatRunsToTheVoiceEndGivesAFixedLength) {
  Clip bedLoop = clip(bed, track(2).id, Anchor::start(20 * second), 30 * second);
  bedLoop.loop = true;
  bedLoop.end = Anchor::end(0);
  add({}, {}, {bedLoop});
  open();
  select(bedLoop);
  edit->duplicate();
  const Clip& copy = now().clips.back();
  EXPECT_EQ(copy.end, std::nullopt);
  EXPECT_EQ(copy.length, 50 * second);
  EXPECT_TRUE(copy.loop);
  EXPECT_EQ(VezuveVor::span(now(), copy).start, 70 * second);
}

// The selected item is a take, so the clip tools have to pass over it without a step, and level()
// falls back to 100.
TEST_F(Clips, DuplicateAndTheClipToolsNeedASelectedClip) {
  open();
  select(said);
  edit->duplicate();
  edit->toggleFades();
  edit->toggleLoop();
  edit->holdLevel(50);
  edit->releaseLevel();
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(edit->level(), 100);
}

TEST_F(Clips, RemoveTakesTheItemAwayOrCutsTheRange) {
  const Clip music = placed(2, 0, 5 * second);
  open();
  edit->remove();
  EXPECT_EQ(commits, 0) << "nothing selected";
  edit->setSelection(TimelineSelection::range({20 * second, 20 * second}));
  edit->remove();
  EXPECT_EQ(commits, 0) << "an empty range removes nothing";

  select(music);
  edit->remove();
  EXPECT_EQ(undoName(), u"Undo Remove"_s);
  EXPECT_TRUE(now().clips.empty());
  EXPECT_EQ(edit->selection(), std::nullopt);

  // No cut lies before 20 s yet, so edited and raw time agree and the cut is stored with the
  // numbers of the range.
  edit->setSelection(TimelineSelection::range({20 * second, 22 * second}));
  edit->remove();
  EXPECT_EQ(undoName(), u"Undo Cut"_s);
  EXPECT_EQ(now().cuts, (std::vector<VezuveVor::Cut>{{20 * second, 22 * second}}));
  EXPECT_EQ(edit->selection(), std::nullopt);

  select(said);
  edit->remove();
  EXPECT_TRUE(now().takes.empty());
}

TEST_F(Clips, TheLevelReadsTheClipAndIsPreviewedWhileHeld) {
  struct Case {
    int millibels;
    int level;
  };
  // Levels are stored in hundredths of a decibel and read as a percentage of amplitude: -602 is
  // -6.02 dB, and 10^(-6.02 / 20) is 0.5, so 50. -12000 reads as 0, and 600, which would be about
  // 200, is capped at 100.
  const std::vector<Case> cases = {{-12000, 0}, {0, 100}, {-602, 50}, {600, 100}};
  for (const Case& c : cases) {
    start.clips.clear();
    Clip made = placed(2, 0, 5 * second);
    start.clips.back().level = c.millibels;
    open();
    select(made);
    EXPECT_EQ(edit->level(), c.level) << c.millibels;
  }

  // Held at 0: the player hears the clip silent; nothing enters the history.
  edit->holdLevel(0);
  EXPECT_EQ(edit->level(), 0);
  ASSERT_TRUE(episode->previewing().has_value());
  EXPECT_EQ(episode->previewing()->clips[0].level, -12000);
  EXPECT_EQ(commits, 0);
  edit->holdLevel(50);
  EXPECT_EQ(episode->previewing()->clips[0].level, -602);
  edit->releaseLevel();
  EXPECT_EQ(edit->holdingLevel(), std::nullopt);
  EXPECT_EQ(undoName(), u"Undo Level"_s);
  EXPECT_EQ(now().clips[0].level, -602);
  EXPECT_EQ(episode->previewing(), std::nullopt);

  // Held at the level it has: no preview, and the release commits nothing.
  edit->holdLevel(50);
  EXPECT_EQ(episode->previewing(), std::nullopt);
  edit->releaseLevel();
  EXPECT_EQ(commits, 1);
  edit->releaseLevel();
  EXPECT_EQ(commits, 1) << "nothing held";
}

TEST_F(Clips, FadesFitTheTrackAndToggleOff) {
  struct Case {
    std::size_t lane;
    std::int64_t length;
    std::int64_t fadeIn, fadeOut;
  };
  // Long music gets 1.5 s in and 3 s out (72000 and 144000 frames); a long sound gets no fade in
  // and 0.8 s out. Short clips get less: 1 s of music has a third, 16000, in and a half, 24000,
  // out, and half a second of sound fades out over its half, 12000.
  const std::vector<Case> cases = {{2, second, 16000, 24000},
                                   {2, 30 * second, 72000, 144000},
                                   {3, 10 * second, 0, 38400},
                                   {3, second / 2, 0, 12000}};
  for (const Case& c : cases) {
    start.clips.clear();
    const Clip made = placed(c.lane, 0, c.length);
    open();
    select(made);
    edit->toggleFades();
    EXPECT_EQ(undoName(), u"Undo Fade"_s);
    EXPECT_EQ(now().clips[0].fadeIn, (Fade{c.fadeIn, VezuveVor::Curve::linear, 0, 0})) << c.lane << " " << c.length;
    EXPECT_EQ(now().clips[0].fadeOut, (Fade{c.fadeOut, VezuveVor::Curve::linear, 0, 0}));
    edit->toggleFades();
    EXPECT_EQ(now().clips[0].fadeIn, Fade::none);
    EXPECT_EQ(now().clips[0].fadeOut, Fade::none);
  }
}

TEST_F(Clips, ALoopRunsToTheVoiceEndWhenItStartsBeforeIt) {
  struct Case {
    std::int64_t at;
    bool runsToTheEnd;
  };
  // The voice ends at 70 s.
  const std::vector<Case> cases = {{20 * second, true}, {70 * second - 481, true}, {70 * second - 480, false},
                                   {80 * second, false}};
  // The limit is 480 frames, 10 ms at 48000 a second: with 481 left before the voice end the loop
  // runs to it, with 480 it does not.
  for (const Case& c : cases) {
    start.clips.clear();
    const Clip made = placed(2, c.at, 5 * second);
    open();
    select(made);
    edit->toggleLoop();
    EXPECT_EQ(undoName(), u"Undo Loop"_s);
    const Clip& looped = now().clips[0];
    EXPECT_TRUE(looped.loop);
    EXPECT_EQ(looped.end, c.runsToTheEnd ? std::optional(Anchor::end(0)) : std::nullopt) << c.at;
    // The loop gets an end anchor or a length, not both. Where it does not run to the voice end,
    // the length is the clip's own 5 s, one pass. Turning the loop off clears both.
    EXPECT_EQ(looped.length, c.runsToTheEnd ? std::nullopt : std::optional<std::int64_t>(5 * second));
    edit->toggleLoop();
    EXPECT_FALSE(now().clips[0].loop);
    EXPECT_EQ(now().clips[0].end, std::nullopt);
    EXPECT_EQ(now().clips[0].length, std::nullopt);
  }
}

TEST_F(Clips, WithoutTakesALoopPlaysOnePass) {
  // Without takes there is no voice end to run to, so even a clip at 0 falls back to the fixed
  // length.
  start.takes.clear();
  const Clip made = placed(2, 0, 5 * second);
  open();
  select(made);
  edit->toggleLoop();
  EXPECT_EQ(now().clips[0].length, 5 * second);
  EXPECT_EQ(now().clips[0].end, std::nullopt);
}

TEST_F(Clips, TurningOffALoopThatStartsMidwayDropsItsPhase) {
  Clip looping = clip(bed, track(2).id, Anchor::start(0), 5 * second);
  looping.loop = true;
  looping.length = 12 * second;
  // The loop enters its 5 s of material 2 s in. The phase has to go together with the loop, and
  // the empty problem below shows that the edit was accepted.
  looping.phase = 2 * second;
  add({}, {}, {looping});
  open();
  select(looping);
  edit->toggleLoop();
  EXPECT_EQ(edit->problem(), std::nullopt);
  EXPECT_EQ(undoName(), u"Undo Loop"_s);
  EXPECT_FALSE(now().clips[0].loop);
  EXPECT_EQ(now().clips[0].phase, std::nullopt);
}

}  // namespace
