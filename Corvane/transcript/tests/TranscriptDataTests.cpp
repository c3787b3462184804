// The transcript model over an open episode: versions, selection, and every edit as one undo
// step that undo takes back to the same written document.
#include "TranscriptTesting.hpp"

#include "VezuveVor/document/Clip.hpp"
#include "VezuveVor/document/Fade.hpp"
#include "VezuveVor/document/Mark.hpp"

#include <gtest/gtest.h>

namespace {

using namespace TranscriptTesting;
using Kind = VezuveVor::Cleanup::Kind;
using VezuveVor::Anchor;
using VezuveVor::Clip;
using VezuveVor::Fade;

// The id is made inside the call, so one source can be placed several times, as the riser and the
// bell are below. The initialisers are positional and must keep to the order of Clip's own
// members.
Clip clipOf(const Source& source, const EntityID& track, Anchor anchor) {
  return Clip{EntityID::make('c'), source.id, track,        0,  second,     std::move(anchor), std::nullopt, false,
              std::nullopt,       std::nullopt, 0,  {}, Fade::none, Fade::none,       -1200};
}

// Three paragraphs: "So, um, we start." at 0 s, "We start again here." at 3 s (a retake of the
// first two words would need a repeat; none here), "Last words." at 6 s, with a cough.
std::vector<Word> talk() {
  // Words in a sentence start half a second apart and last 0.4 s, so "it's" runs from 3.5 to 3.9 s
  // and "today." ends at 4.9 s. Counted over the whole talk "(Well," is word 4, "it's" 5 and
  // "fine" 6, the numbers that spokenCut() is given.
  return joined({sentence("So, um, we start.", 0), sentence("(Well, it's fine today.", 3 * second),
                 {word("[cough]", 5 * second, 5 * second + 9600)}, sentence("Last words.", 7 * second)});
}

// The words are put into the episode before start(), so the first reading already holds them and
// each test begins with a filled page at version 0.
struct TranscriptModel : Model {
  void SetUp() override {
    voice(0, talk());
    start();
  }
  // Takes indexes of spoken words, not of page pieces as choose() does; the two drift apart once a
  // pause or a sign stands between words. The result is dereferenced unchecked, so the words named
  // must yield a cut.
  Cut spokenCut(std::vector<std::size_t> words) const { return *data->spoken().cut(words); }
};

TEST_F(TranscriptModel, ReadsTheStoredTranscriptIntoPages) {
  // These two are assertions rather than expectations because the paragraph is indexed below.
  ASSERT_EQ(page().paragraphs.size(), data->spoken().paragraphs.size());
  ASSERT_GE(page().paragraphs.size(), 2u);
  EXPECT_EQ(version(), 0);
  EXPECT_EQ(page().paragraphs[0].pieces[1].marked, Kind::filler);
  // Nothing has been cut yet, so every cut that the cleanup proposes is still pending.
  EXPECT_EQ(data->pendingCount(), int(data->cleanup().cuts().size()));
  EXPECT_EQ(data->marksHeading(), "Marked");
}

TEST_F(TranscriptModel, VersionsAndSelectionAcrossEdits) {
  // Ranges are half open: the end is one past the last chosen piece, hence the + 1.
  choose(at("we"), at("start.") + 1);
  ASSERT_TRUE(data->hasSelection());
  EXPECT_EQ(data->quote(), "we start");
  // A level change rebuilds the reading but gives an equal page: the version and selection stay.
  Track track = now().tracks[0];
  track.level = -600;
  ASSERT_TRUE(open->apply(Edit::setTrack(track), Change::level).has_value());
  // The version counts changes of the page, not edits: the level edit went through and it is still
  // 0.
  EXPECT_EQ(version(), 0);
  EXPECT_TRUE(data->hasSelection());
  // A cut changes the page: the selection goes stale.
  ASSERT_TRUE(open->apply(Edit::cut(Cut{0, 1000}), Change::cut).has_value());
  // The cut above takes 1000 frames from the start of "So,", short of the word's middle, so the
  // page stays equal. This one reaches 0.5 s and takes in the whole word, which ends at 0.4 s.
  // That is why two cuts move the version only from 0 to 1.
  ASSERT_TRUE(open->apply(Edit::cut(Cut{0, second / 2}), Change::cut).has_value());
  EXPECT_EQ(version(), 1);
  EXPECT_FALSE(data->hasSelection());
  EXPECT_EQ(data->quote(), "");
}

TEST_F(TranscriptModel, SelectingSeeksToTheFirstWordInEditedTime) {
  ASSERT_TRUE(open->apply(Edit::cut(Cut{0, second}), Change::cut).has_value());
  choose(at("(Well,"), at("it's") + 1);
  // "(Well," lies at 3 s in the recording; the second cut before it brings it to 2 s as the
  // listener hears it.
  EXPECT_EQ(seeks, (std::vector<std::int64_t>{2 * second}));
  // A range past the last piece reads as empty and seeks nowhere.
  data->select(TranscriptData::Range{0, page().pieceCount() + 1});
  // An end equal to pieceCount() is still a valid range; one more is the first that is not.
  EXPECT_FALSE(data->hasSelection());
  EXPECT_EQ(seeks.size(), 1u);
}

TEST_F(TranscriptModel, FilterAndShowCutsClearTheSelection) {
  choose(0, 1);
  // No filter was set, so the page stays as it is, yet the call still clears the selection.
  // Clearing hangs on the call, not on a changed page, as the version of 0 further down confirms.
  data->setFilter(std::nullopt);
  EXPECT_FALSE(data->hasSelection());
  choose(0, 1);
  data->setShowCuts(true);
  EXPECT_FALSE(data->hasSelection());
  EXPECT_EQ(version(), 0);
  data->setFilter(Kind::cough);
  // Only the paragraph with the cough is left.
  EXPECT_EQ(page().paragraphs.size(), 1u);
  EXPECT_EQ(data->banner(), "Showing coughs only");
  // Toggling the kind that is already the filter takes the filter off.
  data->toggleFilter("cough");
  EXPECT_FALSE(data->filter());
}

TEST_F(TranscriptModel, CutAndRestoreWordsAreStepsThatUndoBack) {
  const std::string before = written();
  choose(at("(Well,"), at("fine") + 1);
  // Read before the cut, because cutting clears the selection.
  const std::int64_t length = data->selectionLength();
  data->cutSelection();
  EXPECT_EQ(open->undoTitle(), "Undo Cut");
  ASSERT_EQ(now().cuts.size(), 1u);
  // The words' own cut, which closes up half the silence either side.
  EXPECT_EQ(now().cuts[0], spokenCut({4, 5, 6}));
  // From the start of "(Well," at 3.0 s to the end of "fine" at 4.4 s, which is 1.4 s. The length
  // covers the words alone, without the silence that their cut closes up.
  EXPECT_EQ(length, second + second * 4 / 10);
  EXPECT_FALSE(data->hasSelection());

  // The cut words, chosen again, are restored.
  choose(at("(Well,"), at("fine") + 1);
  // The cut words are still pieces of the page and can be chosen; with all of them cut, the same
  // cutSelection() restores instead of cutting.
  EXPECT_TRUE(data->selectionIsCut());
  data->cutSelection();
  EXPECT_EQ(open->undoTitle(), "Undo Restore");
  EXPECT_TRUE(now().cuts.empty());
  // One undo for the restore and one for the cut.
  open->undo();
  open->undo();
  EXPECT_EQ(written(), before);
}

TEST_F(TranscriptModel, MixedSelectionIsCutAsOneSpan) {
  // From 3.5 to 3.9 s, which is "it's" alone, so the selection below has one cut word between two
  // kept ones.
  ASSERT_TRUE(open->apply(Edit::cut(Cut{3 * second + second / 2, 3 * second + second * 9 / 10}), Change::cut));
  choose(at("(Well,"), at("fine") + 1);
  EXPECT_FALSE(data->selectionIsCut());
  data->cutSelection();
  EXPECT_EQ(open->undoTitle(), "Undo Cut");
  // The earlier cut is absorbed: a single span is left, the same as if the three words had been
  // cut from the start.
  EXPECT_EQ(now().cuts, (std::vector<Cut>{spokenCut({4, 5, 6})}));
}

TEST_F(TranscriptModel, RefusedCommitKeepsTheSelection) {
  // From here on commits are refused. Neither a refused cut nor a refused clip may clear the
  // selection, since nothing was done with it.
  refuse = true;
  choose(0, 2);
  data->cutSelection();
  EXPECT_TRUE(data->hasSelection());
  EXPECT_FALSE(data->makeClip());
  EXPECT_TRUE(data->hasSelection());
}

TEST_F(TranscriptModel, PauseIsCutAndRestoredAlone) {
  const std::string before = written();
  const auto& pieces = page().paragraphs[0].pieces;
  ASSERT_EQ(pieces.back().type, TranscriptPage::Piece::Type::pause);
  // An index within the first paragraph is also an index into the page, as no pieces come before
  // it. It stays valid after the cut because the cut pause remains on the page as a piece.
  const std::size_t pause = pieces.size() - 1;
  choose(pause, pause + 1);
  // The length is measured over words, and a pause chosen alone has none.
  EXPECT_EQ(data->selectionLength(), 0);
  data->cutSelection();
  EXPECT_EQ(open->undoTitle(), "Undo Cut");
  ASSERT_EQ(now().cuts.size(), 1u);
  // The pause carries the cut that would remove it, and exactly that one is applied.
  EXPECT_EQ(now().cuts[0], *pieces.back().removal);
  choose(pause, pause + 1);
  EXPECT_TRUE(data->selectionIsCut());
  data->cutSelection();
  EXPECT_EQ(open->undoTitle(), "Undo Restore");
  open->undo();
  open->undo();
  EXPECT_EQ(written(), before);
}

TEST_F(TranscriptModel, RemoveMarkedIgnoresTheFilter) {
  const std::string before = written();
  // Taken before the filter is set, so it counts the marks of all kinds.
  const std::vector<Cut> marked = data->pendingCuts();
  ASSERT_GE(marked.size(), 3u);  // the filler, the cough and the pauses
  data->setFilter(Kind::cough);
  data->removeMarked();
  EXPECT_EQ(open->undoTitle(), "Undo Remove Marked");
  EXPECT_TRUE(data->pendingCuts().empty());
  // All of the marks are cut although the filter shows coughs only, and they go in as a single
  // step: one undo takes the whole removal back.
  EXPECT_EQ(data->appliedCuts().size(), marked.size());
  EXPECT_EQ(data->marksHeading(), "Removed");
  data->restoreMarked();
  EXPECT_EQ(open->undoTitle(), "Undo Restore");
  EXPECT_EQ(data->marksHeading(), "Marked");
  open->undo();
  open->undo();
  EXPECT_EQ(written(), before);
}

// The chip's count of a kind, as the marks bar shows it.
QString chipOf(const TranscriptData& data, Kind kind) {
  // A kind without a chip falls through to an empty label, which matches no expected text, so a
  // missing chip fails the test instead of passing unseen.
  for (const QVariant& chip : data.chips()) {
    const QVariantMap map = chip.toMap();
    if (map.value(QStringLiteral("kind")).toString() == QString::fromUtf8(VezuveVor::toString(kind).data()))
      return map.value(QStringLiteral("label")).toString();
  }
  return {};
}

TEST_F(TranscriptModel, TheFillerCountFollowsACut) {
  // The filler is "um,".
  ASSERT_EQ(chipOf(*data, Kind::filler), "1 filler");
  const std::vector<VezuveVor::Cleanup::Mark> fillers = data->cleanup().marksOf(Kind::filler);
  ASSERT_EQ(fillers.size(), 1u);
  // Applied straight to the episode and not through the model, so the chip has to follow an edit
  // made elsewhere.
  ASSERT_TRUE(open->apply(Edit::cut(*fillers[0].cut), Change::cut).has_value());
  // A kind with nothing left keeps its chip and counts zero. The cough and the pauses are still
  // pending, so the chips go on counting what remains to be removed.
  EXPECT_EQ(chipOf(*data, Kind::filler), "0 fillers");
  open->undo();
  EXPECT_EQ(chipOf(*data, Kind::filler), "1 filler");
  // Once every mark is removed the bar says so, counting what it removed.
  data->removeMarked();
  ASSERT_EQ(data->marksHeading(), "Removed");
  EXPECT_EQ(chipOf(*data, Kind::filler), "1 filler");
}

TEST_F(TranscriptModel, QuoteTrimsOnlyTheEnds) {
  choose(at("(Well,"), at("today.") + 1);
  // The opening bracket and the closing full stop go; the comma after "Well" and the apostrophe
  // stay because they lie inside.
  EXPECT_EQ(data->quote(), "Well, it's fine today");
  EXPECT_EQ(data->quotation(), "\u201CWell, it's fine today\u201D");
}

TEST(TranscriptClip, ThreeMinutesAtMost) {
  struct Case {
    std::int64_t end;
    bool made;
  };
  // The limit itself is allowed, and a clip one frame longer is refused.
  for (const Case c : {Case{VezuveVor::Moment::longest, true}, Case{VezuveVor::Moment::longest + 1, false}}) {
    // A fixture made by hand, so that each case gets a fresh episode. GoogleTest leaves TestBody
    // pure virtual, hence the empty override; SetUp does not run on such an object, which is why
    // voice() and start() are called here.
    struct Clipping : Model {
      void TestBody() override {}
    } model;
    model.voice(0, {word("Start", 0, 10000), word("end.", c.end - 10000, c.end)}, 0, 200);
    model.start();
    const std::string before = model.written();
    model.choose(0, model.page().pieceCount());
    const auto made = model.data->makeClip();
    EXPECT_EQ(made.has_value(), c.made) << c.end;
    if (!made) {
      // A refused clip leaves no moment behind.
      EXPECT_TRUE(model.now().moments.empty());
      continue;
    }
    ASSERT_EQ(model.now().moments.size(), 1u);
    const VezuveVor::Moment& moment = model.now().moments[0];
    EXPECT_EQ(moment.id, *made);
    EXPECT_EQ(moment.id.value.front(), 'v');
    EXPECT_EQ(moment.start, 0);
    EXPECT_EQ(moment.end, c.end);
    // The title is trimmed as the quote is: the full stop after "end" is gone.
    EXPECT_EQ(moment.title, "Start end");
    EXPECT_TRUE(moment.picked);
    EXPECT_FALSE(moment.score);
    EXPECT_EQ(moment.sizes, (std::vector<VezuveVor::Moment::Size>(VezuveVor::Moment::allSizes.begin(),
                                                                    VezuveVor::Moment::allSizes.end())));
    EXPECT_EQ(model.open->undoTitle(), "Undo New Clip");
    EXPECT_FALSE(model.data->hasSelection());
    model.open->undo();
    EXPECT_EQ(model.written(), before);
  }
}

TEST_F(TranscriptModel, ClipTitleAndPlaceAndCutWordsLeftOut) {
  ASSERT_TRUE(open->apply(Edit::setMoments({VezuveVor::Moment{EntityID::make('v'), 0, second, "Old", std::nullopt,
                                                              true, VezuveVor::Moment::Behind::cover,
                                                              VezuveVor::Moment::Captions::word,
                                                              {VezuveVor::Moment::Size::wide}}}),
                          Change::newClip));
  // "So," cut: the clip starts at "um,".
  ASSERT_TRUE(open->apply(Edit::cut(Cut{0, second / 2}), Change::cut));
  // The range begins at the first piece, so it takes in the cut "So,".
  choose(0, at("fine") + 1);
  const auto made = data->makeClip();
  ASSERT_TRUE(made);
  ASSERT_EQ(now().moments.size(), 2u);
  // The new clip goes in front of "Old" although it starts later, at 0.5 s against 0, so the list
  // is not kept in order of start.
  EXPECT_EQ(now().moments[0].id, *made);
  EXPECT_EQ(now().moments[1].title, "Old");
  EXPECT_EQ(now().moments[0].start, second / 2);
  // Nine words quoted, six in the title.
  EXPECT_EQ(now().moments[0].title, "So, um, we start. (Well, it's");
}

TEST_F(TranscriptModel, SelectionLengthSpansCutMaterial) {
  choose(at("(Well,"), at("today.") + 1);
  // "(Well," starts at 3.0 s and "today." ends at 4.9 s, which makes 1.9 s.
  EXPECT_EQ(data->selectionLength(), second * 3 / 2 + second * 4 / 10);
  ASSERT_TRUE(open->apply(Edit::cut(Cut{3 * second + second / 2, 4 * second}), Change::cut));
  choose(at("(Well,"), at("today.") + 1);
  EXPECT_EQ(data->selectionLength(), second * 3 / 2 + second * 4 / 10);
  // 1.9 s is rounded to the nearest whole second, while the 0.4 s of a single word below is given
  // in tenths.
  EXPECT_EQ(data->lengthText(), "0:02");
  choose(at("(Well,"), at("(Well,") + 1);
  EXPECT_EQ(data->lengthText(), "0:00.4");
}

TEST_F(TranscriptModel, RedoAndSoundHooks) {
  std::vector<std::pair<Cut, QString>> redos;
  std::vector<QString> sounds;
  data->setReRecord([&](const Cut& cut, const QString& quote, const VezuveVor::SpokenWord&) {
    EXPECT_FALSE(data->hasSelection());  // cleared before the hook runs
    redos.push_back({cut, quote});
  });
  // The hook gets the first chosen word as it was transcribed, bracket included, beside the
  // trimmed quote.
  data->setAddSound([&](const VezuveVor::SpokenWord& word, const QString& quote) {
    EXPECT_EQ(word.text, "(Well,");
    sounds.push_back(quote);
  });
  choose(at("(Well,"), at("it's") + 1);
  data->addSoundHere();
  EXPECT_EQ(sounds, (std::vector<QString>{"Well, it's"}));
  // Adding a sound leaves the selection standing, so the re-record below can use it without
  // choosing again; that one does clear it.
  EXPECT_TRUE(data->hasSelection());
  data->reRecordSelection();
  ASSERT_EQ(redos.size(), 1u);
  EXPECT_EQ(redos[0].first, spokenCut({4, 5}));
  EXPECT_EQ(redos[0].second, "Well, it's");
}

TEST(TranscriptPlaced, LabelsOfPinnedSounds) {
  struct Placing : Model {
    void TestBody() override {}
  } model;
  const Take take = model.voice(0, sentence("One two three four.", 0), 0, 10);
  // The three sources cover the three ways to a label: a library sound that is known by its
  // starter, a library sound that is not and falls back to "Sound", and an imported one that shows
  // its own name.
  const Source riser{EntityID::make('s'), Source::Kind::library, "sound/riser.caf", 1, second, "riser", std::nullopt};
  const Source odd{EntityID::make('s'), Source::Kind::library, "sound/odd.caf", 1, second, "odd", std::nullopt};
  const Source mine{EntityID::make('s'), Source::Kind::imported, "media/bell.caf", 1, second, "Bell", std::nullopt};
  const EntityID sounds = model.track(3).id;
  // "One" starts at 0, "two" at 0.5 s and "four." at 1.5 s. A pin at exactly 0.5 s belongs to
  // "two"; a pin at frame 1 has just missed "One" and moves on to "two" as well; a pin one frame
  // after 1.5 s finds no later word.
  model.apply(Edit::insert({riser, odd, mine},
                           {},
                           {clipOf(riser, sounds, Anchor::voice(take.id, second / 2, "two", 100)),
                            clipOf(odd, sounds, Anchor::raw(second / 2, 0)),
                            clipOf(mine, sounds, Anchor::raw(1, 0)),
                            clipOf(mine, sounds, Anchor::raw(second * 3 / 2 + 1, 0)),
                            clipOf(riser, sounds, Anchor::start(0))}));
  model.start();
  const auto placed = model.data->placed(model.data->spoken());
  // Pinned at "two": by a voice anchor (its offset plays no part), by raw frames, and at frame 1
  // (the next word that starts). One pinned after the last word's start and one at the start of
  // the episode place nothing.
  EXPECT_EQ(placed, (TranscriptPage::Placed{{1, {"Riser", "Sound", "Bell"}}}));
}

TEST(TranscriptChips, CountsAndLabels) {
  EXPECT_EQ(TranscriptData::chipLabel(Kind::retake, 3), "3 retakes");
  // Zero takes the plural.
  EXPECT_EQ(TranscriptData::chipLabel(Kind::pause, 0), "0 long pauses");
  // One of a kind is said in the singular.
  const std::pair<Kind, const char*> ones[] = {{Kind::retake, "1 retake"},
                                               {Kind::cough, "1 cough"},
                                               {Kind::pause, "1 long pause"},
                                               {Kind::filler, "1 filler"},
                                               {Kind::marker, "1 marker"}};
  for (const auto& [kind, text] : ones) EXPECT_EQ(TranscriptData::chipLabel(kind, 1), text);
  // 11 ends in a one and still takes the plural: the singular is for a count of exactly one.
  EXPECT_EQ(TranscriptData::chipLabel(Kind::filler, 11), "11 fillers");
}

}  // namespace
