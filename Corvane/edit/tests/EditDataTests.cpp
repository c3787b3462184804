// The edit stage's model: selection, the timeline's content, the warning line, commits and their
// refusals, the hooks, and the timeline canvas's calls.
#include "EditTesting.hpp"

#include "EditTexts.hpp"
#include "EpisodeTexts.hpp"

#include <functional>

namespace {

using namespace EditTesting;

TEST_F(Stage, SelectionReadsAsNoneOnceItsItemIsGoneAndARangeSurvives) {
  const Source music = source("bed", Source::Kind::imported, 10 * second);
  const Clip bed = clip(music, track(2).id, Anchor::start(0), 10 * second);
  add({music}, {}, {});
  open();
  // The clip comes in through a commit, not through start, so that undo() can take it away while
  // it is selected.
  ASSERT_TRUE(edit->commit(Edit::insert({}, {}, {bed}), Change::addSound));
  select(bed);
  EXPECT_EQ(edit->selectedName(), u"bed"_s);
  EXPECT_EQ(edit->selectedSpan(), (VezuveVor::ClipSpan{0, 10 * second}));
  EXPECT_EQ(edit->selectedTrackKind(), Track::Kind::music);
  EXPECT_TRUE(edit->hasSelectedClip());

  // selection() checks the chosen id against the episode and reads as none while the clip is gone,
  // and so do the name and the span. chosenClip() gives the bare id, so whoever uses it must be
  // ready for a clip that is not there.
  episode->undo();
  EXPECT_EQ(edit->selection(), std::nullopt);
  EXPECT_EQ(edit->selectedClip(), std::nullopt);
  EXPECT_EQ(edit->selectedSpan(), std::nullopt);
  EXPECT_EQ(edit->selectedName(), std::nullopt);
  EXPECT_EQ(edit->chosenClip(), bed.id) << "the id stays as chosen";
  EXPECT_FALSE(edit->hasSelectedClip());

  const auto range = TimelineSelection::range({second, 2 * second});
  edit->setSelection(range);
  EXPECT_EQ(edit->chosenClip(), std::nullopt);
  // The clip is back, but the range has replaced the choice, so the clip does not become selected
  // again.
  episode->redo();
  EXPECT_EQ(edit->selection(), range);
}

TEST_F(Stage, LibrarySoundsAreNamedByTheirStarter) {
  struct Case {
    Source::Kind kind;
    std::string name;
    QString shown;
  };
  // A library source carries a key, not a title: riser is shown as Riser, and a key without a
  // starter gets the general word for a sound. An imported name is shown as it is.
  const std::vector<Case> cases = {{Source::Kind::library, "riser", u"Riser"_s},
                                   {Source::Kind::library, "a-sound-nobody-made", EditTexts::sound},
                                   {Source::Kind::imported, "Applause take 2", u"Applause take 2"_s}};
  // Filled in step with cases, so clips[i] and cases[i] belong together when they are selected
  // below.
  std::vector<Clip> clips;
  for (const Case& c : cases) {
    Source made = source("any", c.kind, second);
    made.name = c.name;
    clips.push_back(clip(made, track(3).id, Anchor::start(0), second));
    add({made}, {}, {clips.back()});
  }
  open();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    select(clips[i]);
    EXPECT_EQ(edit->selectedName(), cases[i].shown) << cases[i].name;
  }
}

TEST_F(Stage, ContentDimsByMuteAndSoloAndNamesOnlyImportedSources) {
  struct Case {
    std::vector<std::pair<bool, bool>> mutedSolo;  // per track
    std::vector<bool> dimmed;
  };
  // A track is dimmed when it is muted, or when another is solo and it is not. Mute wins over
  // solo: in the third case track 2 is both and still dimmed, while track 0, solo and not muted,
  // stays bright.
  const std::vector<Case> cases = {
      {{{false, false}, {false, false}, {false, false}, {false, false}}, {false, false, false, false}},
      {{{true, false}, {false, false}, {false, false}, {false, false}}, {true, false, false, false}},
      {{{false, true}, {false, false}, {true, true}, {false, false}}, {false, true, true, true}},
  };
  const Source voice = source("voice");
  const Source bed = source("bed", Source::Kind::imported, 5 * second);
  const Source sting = source("riser", Source::Kind::library, second);
  take(voice, 0, 0);
  add({bed, sting}, {}, {clip(bed, track(2).id, Anchor::start(0), 5 * second)});
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (std::size_t t = 0; t < 4; ++t) std::tie(start.tracks[t].muted, start.tracks[t].solo) = cases[c].mutedSolo[t];
    open();
    const TimelineContent content = edit->content();
    ASSERT_EQ(content.tracks.size(), 4u);
    for (std::size_t t = 0; t < 4; ++t) EXPECT_EQ(content.tracks[t].dimmed, cases[c].dimmed[t]) << c << " " << t;
    EXPECT_EQ(content.sources.at(bed.id).name, "bed");
    EXPECT_EQ(content.sources.at(voice.id).name, "");
    EXPECT_EQ(content.sources.at(sting.id).name, "");
    EXPECT_EQ(content.sources.at(bed.id).peaks, package.url / "peaks" / (bed.id.value + ".peaks"));
    EXPECT_EQ(content.length, 60 * second) << "the largest end, not the last placement's";
    EXPECT_EQ(content.lanes, VezuveVor::Lanes::layout(start.tracks));
  }
}

TEST_F(Stage, AnEmptyEpisodeShowsNothing) {
  // Without tracks the content equals a default TimelineContent, and voiceEnd() answers 0 although
  // there is no voice to measure.
  start.tracks.clear();
  open();
  EXPECT_EQ(edit->content(), TimelineContent{});
  EXPECT_FALSE(edit->hasAudio());
  EXPECT_EQ(edit->voiceEnd(), 0);
}

TEST_F(Stage, CutsGiveJoinsAndTheVoiceEndInEditedTime) {
  take(source("voice"), 0, 0);
  // Cuts are in raw time, joins in edited time. The first join is at 10 s, the second at 20 - 2 =
  // 18 s because the first cut has taken 2 s out before it. The 60 s voice loses 2 + 5 and ends at
  // 53 s.
  start.cuts = {{10 * second, 12 * second}, {20 * second, 25 * second}};
  open();
  EXPECT_EQ(edit->content().joins, (std::vector<std::int64_t>{10 * second, 18 * second}));
  EXPECT_EQ(edit->voiceEnd(), 53 * second);
  EXPECT_TRUE(edit->hasAudio());
  // Negative times pin like 0; with takes the anchor is raw, through the cuts.
  EXPECT_EQ(edit->anchor(-5), edit->anchor(0));
  // Edited 15 s lies behind the first cut and ahead of the second, so its 2 s are added back: raw
  // 17 s.
  EXPECT_EQ(edit->anchor(15 * second), Anchor::raw(17 * second, 0));
}

TEST_F(Stage, WithoutTakesAClipIsPinnedToTheStart) {
  // With no voice to hold on to, the anchor counts from the episode's start, and a negative time
  // is raised to 0.
  open();
  EXPECT_EQ(edit->anchor(7 * second), Anchor::start(7 * second));
  EXPECT_EQ(edit->anchor(-1), Anchor::start(0));
}

TEST_F(Stage, VoiceNumbersCountVoiceTracksOnly) {
  // The tracks now begin voice, music, voice. A track that is no voice and an unknown id both give
  // 1 instead of an error, so the number cannot tell a caller whether a track is a voice.
  start.tracks.insert(start.tracks.begin() + 1, Track{EntityID::make('t'), Track::Kind::music, "", 0, 0, false, false});
  open();
  EXPECT_EQ(edit->voiceNumber(start.tracks[0].id), 1);
  EXPECT_EQ(edit->voiceNumber(start.tracks[2].id), 2) << "the music track between does not count";
  EXPECT_EQ(edit->voiceNumber(start.tracks[1].id), 1);
  EXPECT_EQ(edit->voiceNumber(EntityID{"t_none"}), 1);
}

TEST_F(Stage, TheWarningShowsTheProblemThenTheNoticeThenPlaybackAndIsDismissedInThatOrder) {
  // A take whose file is not there plays as silence.
  take(source("gone"), 0, 0);
  open();
  // Three warnings stand at once: the missing file, this notice and the problem from the split.
  // dismissWarning() clears the one being shown, which uncovers the next.
  episode->setNotice(EpisodeNotice::notSaved);
  edit->split();  // nothing under the playhead at 0
  EXPECT_EQ(edit->warning(), EditTexts::nothingToSplit);
  edit->dismissWarning();
  EXPECT_EQ(edit->warning(), EpisodeTexts::notSaved);
  edit->dismissWarning();
  EXPECT_EQ(episode->notice(), std::nullopt);
  EXPECT_EQ(edit->warning(), EpisodeTexts::missingFiles);
  edit->dismissWarning();
  EXPECT_EQ(edit->warning(), std::nullopt);
  // The problem and the notice are cleared, but a missing file stays missing, so for playback the
  // model remembers the dismissal. Otherwise the warning would be back at once.
  EXPECT_TRUE(edit->playbackDismissed());
  edit->dismissWarning();
  EXPECT_TRUE(edit->playbackDismissed()) << "for good";
  // A new problem still shows.
  edit->split();
  EXPECT_EQ(edit->warning(), EditTexts::nothingToSplit);
}

TEST_F(Stage, WithoutOutputTheWarningSaysSo) {
  open(EpisodeTesting::noOutput());
  EXPECT_EQ(edit->warning(), EpisodeTexts::noOutput);
}

TEST_F(Stage, RefusedCommitsSayWhyAndEndThePreview) {
  const Source bed = source("bed", Source::Kind::imported, 10 * second);
  const Clip placed = clip(bed, track(2).id, Anchor::start(0), 10 * second);
  add({bed}, {}, {placed});
  open();
  // Copies are changed here, not the episode, so the edits below each carry one wrong value: a
  // different track kind and a level out of range.
  Track retyped = now().tracks[2];
  retyped.kind = Track::Kind::sound;
  Clip loud = placed;
  loud.level = 99999;
  struct Case {
    Edit edit;
    std::optional<QString> problem;
  };
  // The order counts: the rename to the title the episode already has is refused without a message
  // of its own, so it must still show the text from the setClip before it. The split at offset 0
  // would leave an empty half.
  const std::vector<Case> cases = {
      {Edit::remove({}, {EntityID{"c_gone"}}), EditTexts::missing},
      {Edit::splitClip(placed.id, 0, EntityID::make('c')), EditTexts::outOfRange},
      {Edit::setTrack(retyped), EditTexts::trackKindChanged},
      {Edit::setClip(loud), EditTexts::breaksRule},
      // Nothing changed: the problem before stays.
      {Edit::rename("Talk"), EditTexts::breaksRule},
  };
  for (const Case& c : cases) {
    // Set before each commit so that its end can be seen. Left standing, the preview would go on
    // showing a change the episode did not take.
    episode->preview(now());
    EXPECT_FALSE(edit->commit(c.edit, Change::clip));
    EXPECT_EQ(edit->problem(), c.problem);
    EXPECT_EQ(episode->previewing(), std::nullopt) << "a refusal ends the preview";
  }
  EXPECT_EQ(undoName(), std::nullopt);
  EXPECT_TRUE(edit->commit(Edit::rename("New"), Change::rename));
  EXPECT_EQ(edit->problem(), std::nullopt) << "a commit clears the problem";
  EXPECT_EQ(undoName(), u"Undo Rename"_s);
}

TEST_F(Stage, ChangesAreShownOnTheCanvasWhileItExists) {
  open();
  auto canvas = std::make_unique<FakeCanvas>();
  edit->timeline().setCanvas(canvas.get());
  ASSERT_TRUE(edit->commit(Edit::rename("Shown"), Change::rename));
  ASSERT_EQ(canvas->shown.size(), 1u);
  EXPECT_EQ(canvas->shown.back(), edit->content());
  // A selection is not a commit and enters no history, but it is part of the content, so it is
  // drawn again as well.
  edit->timelineSelect(TimelineSelection::range({0, second}));
  ASSERT_EQ(canvas->shown.size(), 2u);
  EXPECT_EQ(canvas->shown.back().selection, TimelineSelection::range({0, second}));
  // The canvas goes without telling the model, so the timeline must not hold on to a plain
  // pointer; the commit that follows would draw on a destroyed object.
  canvas.reset();
  EXPECT_TRUE(edit->commit(Edit::rename("Gone"), Change::rename)) << "no canvas, no redraw, no harm";
}

TEST_F(Stage, HooksActWhileTheModelLivesAndThenDoNothing) {
  const Source voice = source("voice");
  const Take said = take(voice, 0, 0);
  // Takes raw 1 s to 2 s out, so raw 10 s is heard at 9 s. That is the last number in the
  // re-record target below, while the range in it stays raw.
  start.cuts = {{second, 2 * second}};
  open();
  FakeCanvas canvas;
  edit->timeline().setCanvas(&canvas);
  const EditData::Hooks hooks = edit->hooks();

  const VezuveVor::SpokenWord word{said.id, said.track, "hello", {}, 0, 10 * second, 11 * second, 5 * second};
  hooks.reRecord({10 * second, 12 * second}, u"hello there"_s, word);
  EXPECT_EQ(edit->fix()->target(), (FixData::Target{12 * second, VezuveVor::Cut{10 * second, 12 * second},
                                                    u"hello there"_s, said.track, said.part, 9 * second}));
  edit->fix()->cancel();
  // The hook moves the player and also has the canvas reveal the place; moving the player alone
  // could leave the playhead out of view.
  hooks.seek(3 * second);
  EXPECT_EQ(episode->player()->position(), 3 * second);
  EXPECT_EQ(canvas.revealed, std::vector<std::int64_t>{3 * second});
  hooks.warn(u"Hold on"_s);
  EXPECT_EQ(edit->problem(), u"Hold on"_s);
  EXPECT_TRUE(hooks.commit(Edit::rename("Hooked"), Change::rename));

  // The hooks outlive the model and have to notice that it is gone: commit answers false, the
  // others return without effect, and the title is still the one set before.
  edit.reset();
  EXPECT_FALSE(hooks.commit(Edit::rename("Late"), Change::rename));
  hooks.seek(0);
  hooks.warn(u"late"_s);
  hooks.addSound(word, u"hello"_s);
  hooks.reRecord({0, 1}, u"x"_s, word);
  EXPECT_EQ(now().title, "Hooked");
}

TEST_F(Stage, DragsArePreviewedOutsideTheHistoryAndCommittedAsNamedSteps) {
  const Source bed = source("bed", Source::Kind::imported, 10 * second);
  Clip placed = clip(bed, track(2).id, Anchor::start(0), 10 * second);
  add({bed}, {}, {placed});
  open();
  const Placement::Item item = Placement::Item::clip(placed.id);

  // The preview returns the placements to draw and also puts the changed episode into
  // previewing(), so both show the clip at 1 s while the history stays empty.
  const auto moved = edit->timelinePreview(VezuveVor::Gesture::move(item, second));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->back().start, second);
  ASSERT_TRUE(episode->previewing().has_value());
  EXPECT_EQ(VezuveVor::placements(*episode->previewing()).back().start, second);
  EXPECT_EQ(undoName(), std::nullopt);

  // A drag that cannot be made keeps the last preview.
  const auto kept = *episode->previewing();
  // A move past the time limit gives no placements and leaves the last good preview standing, so
  // the clip rests where it last fitted instead of jumping back.
  EXPECT_EQ(edit->timelinePreview(VezuveVor::Gesture::move(item, VezuveVor::timeLimit * 2)), std::nullopt);
  EXPECT_EQ(episode->previewing(), kept);
  // A drag that changes nothing ends it and gives the episode as it is.
  EXPECT_EQ(edit->timelinePreview(VezuveVor::Gesture::move(item, 0)), VezuveVor::placements(now()));
  EXPECT_EQ(episode->previewing(), std::nullopt);
  edit->timelinePreview(VezuveVor::Gesture::move(item, second));
  edit->timelineCancel();
  EXPECT_EQ(episode->previewing(), std::nullopt);

  struct Case {
    VezuveVor::Gesture gesture;
    QString undo;
  };
  // The cases build on one another in one episode: the clip is moved to 1 s, then shortened from
  // 10 s to 9 s, then faded in. The kind of gesture decides the name of the step.
  const std::vector<Case> cases = {{VezuveVor::Gesture::move(item, second), u"Undo Move"_s},
                                   {VezuveVor::Gesture::trimEnd(item, -second), u"Undo Trim"_s},
                                   {VezuveVor::Gesture::fadeIn(placed.id, second), u"Undo Fade"_s}};
  for (const Case& c : cases) {
    // Previewed first, as in a real drag, so the commit also has to end a preview that is
    // standing.
    edit->timelinePreview(c.gesture);
    edit->timelineCommit(c.gesture);
    EXPECT_EQ(undoName(), c.undo);
    EXPECT_EQ(episode->previewing(), std::nullopt);
  }
}

TEST_F(Stage, SelectingOnTheTimelineClosesThePicker) {
  open();
  edit->openPicker(Track::Kind::music);
  // An empty selection, as from a click on nothing, must not close the picker; choosing something
  // does, even a range of one frame.
  edit->timelineSelect(std::nullopt);
  EXPECT_EQ(edit->picking(), Track::Kind::music) << "clearing the selection leaves it open";
  edit->timelineSelect(TimelineSelection::range({0, 1}));
  EXPECT_EQ(edit->picking(), std::nullopt);
}

TEST_F(Stage, TheTransportFollowsTheTimeline) {
  take(source("voice"), 0, 0);
  open();
  // A drag can run past the left edge, so a negative time is raised to 0 before it reaches the
  // player.
  edit->timelineSeek(-100);
  EXPECT_EQ(episode->player()->position(), 0);
  edit->timelineSeek(2 * second);
  EXPECT_EQ(episode->player()->position(), 2 * second);
  EXPECT_FALSE(edit->timelineIsPlaying());
  edit->timelineTogglePlay();
  EXPECT_TRUE(edit->timelineIsPlaying());
  edit->timelineTogglePlay();
  EXPECT_FALSE(edit->timelineIsPlaying());
}

}  // namespace
