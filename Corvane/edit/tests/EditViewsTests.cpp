// What the edit screen reads of the model: the length tag, the transcript's cleanup buttons,
// "Record here", which parts show and how tall the timeline is, and the hand-offs of the screen.
#include "EditTesting.hpp"
#include "EditTexts.hpp"
#include "TranscriptionJobs.hpp"

#include "AppRouter.hpp"
#include "Desk.hpp"

#include "VezuveVor/timeline/Lanes.hpp"

#include <QTest>

namespace {

using namespace EditTesting;

// Time removed is shown after the length, in tenths while it is below a second and in whole
// seconds from there on. With nothing removed the tag is the length alone.
TEST(EditViewsText, TheLengthTagAddsTheRemovedTime) {
  struct Case {
    std::int64_t removed;
    QString text;
  };
  // The two edges of the tenths: a single frame must still read 0:00.1 and not 0:00.0, and 47999
  // frames, one short of a second, must read 0:00.9 and not be rounded up to a full second.
  for (const Case& c : {Case{0, u"1:05"_s}, Case{1, u"1:05 \u00B7 \u22120:00.1"_s}, Case{47999, u"1:05 \u00B7 \u22120:00.9"_s},
                        Case{48000, u"1:05 \u00B7 \u22120:01"_s}, Case{90 * second, u"1:05 \u00B7 \u22121:30"_s}}) {
    SCOPED_TRACE(c.removed);
    EXPECT_EQ(EditData::lengthText(65 * second, c.removed), c.text);
  }
}

// A stage whose first track holds one voice take from frame 0. The take goes into the starting
// episode, so a test that wants another episode or a transcript has to arrange it before open().
struct Views : Stage {
  Source voice = source("voice");
  Take said;
  Views() { said = take(voice, 0, 0); }
  QVariantMap bar() const { return edit->bar(); }
  // Both maps are fetched anew by each call, so a check after a change sees the model's present
  // values and not a copy kept from before.
  QVariantMap shown() const { return edit->screen(); }
  // Words with hesitations the cleanup marks, on the voice's own frames.
  void speak() {
    // Eleven words start half a second apart from 1 s on, each a third of a second long: "So" at 1
    // s, the hesitations at 1.5, 3 and 4.5 s, and "go." at 6 s. The gaps keep neighbouring words
    // from touching.
    std::vector<VezuveVor::Transcript::Word> words;
    std::int64_t at = second;
    for (const char* text : {"So", "um", "we", "start", "uh", "here.", "And", "um", "then", "we", "go."}) {
      words.push_back({text, at, at + second / 3, VezuveVor::Transcript::Word::Kind::word, 0});
      at += second / 2;
    }
    transcripts[voice.id] = VezuveVor::Transcript("en", words);
  }
};

TEST_F(Views, AnEpisodeWithoutAudioShowsTheEmptyStateAndAShortTimeline) {
  // Replaces the episode in which the constructor has already put the voice, so nothing is left to
  // play although the fixture still holds the take.
  start = Episode::makeNew("Talk", 0, 2);
  open();
  EXPECT_FALSE(shown()[u"hasAudio"_s].toBool());
  EXPECT_FALSE(shown()[u"page"_s].toBool());
  // -1 stands for no fixed height. The empty episode still caps the timeline at 260, while audio
  // without words lifts that cap as well.
  EXPECT_EQ(shown()[u"timelineHeight"_s].toDouble(), -1);
  EXPECT_EQ(shown()[u"timelineMost"_s].toDouble(), 260);
  EXPECT_FALSE(edit->transport()[u"recordHere"_s].toBool());
}

TEST_F(Views, AudioWithoutWordsGivesTheTimelineAllTheRoom) {
  open();
  EXPECT_TRUE(shown()[u"hasAudio"_s].toBool());
  EXPECT_FALSE(shown()[u"page"_s].toBool());
  EXPECT_EQ(shown()[u"timelineHeight"_s].toDouble(), -1);
  EXPECT_EQ(shown()[u"timelineMost"_s].toDouble(), -1);
  EXPECT_FALSE(bar()[u"words"_s].toBool()) << "no transcript items, not even Show cuts";
  EXPECT_TRUE(edit->transport()[u"recordHere"_s].toBool());
}

TEST_F(Views, WordsBringThePageAndAFixedTimeline) {
  speak();
  open();
  EXPECT_TRUE(shown()[u"page"_s].toBool());
  // Two voices, music and sound: the lanes' height and 16 more, at most 300.
  const double lanes = VezuveVor::Lanes::height(VezuveVor::Lanes::layout(now().tracks));
  // The smaller value wins: lanes of 240 would give 256, lanes of 290 would give 300 and not 306.
  EXPECT_EQ(shown()[u"timelineHeight"_s].toDouble(), std::min(lanes + 16, 300.0));
  // Keeps the check above meaningful, since the expected height then lies above 216 and cannot
  // come from an empty layout.
  EXPECT_GT(lanes, 200);
}

// With two people, one track's words are not the transcript while the other's are still being
// heard: the job's progress holds the page's place until every track is heard.
TEST_F(Views, OneTracksWordsWaitForTheOtherTrackToBeHeard) {
  // The guest's take gets no transcript, because speak() stores words for the host voice alone.
  // One track is thus heard and the other is not.
  take(source("guest"), 1, 0);
  speak();
  TranscriptionJob::Seams seams;
  seams.hosted = [] { return false; };
  seams.canHear = [](const std::string&) { return true; };
  seams.hear = [](const TranscriptionJob::Seams::Listen&) { return std::optional<StudioAudio::Dictation::HeardWords>{}; };
  TranscriptionJobs::studio().useSeams(seams);
  open();
  EXPECT_TRUE(shown()[u"page"_s].toBool()) << "before any job, the words there are shown";
  // Starting the job is what closes the page. The words of the first track are still there, but
  // from now on the progress view takes their place, even after stop().
  TranscriptionJobs::studio().of(episode)->transcribeHere();
  EXPECT_FALSE(shown()[u"page"_s].toBool());
  EXPECT_TRUE(shown()[u"transcribing"_s].toBool());
  TranscriptionJobs::studio().of(episode)->stop();
  EXPECT_FALSE(shown()[u"page"_s].toBool()) << "stopped short, the gate says so";
  EXPECT_TRUE(shown()[u"transcribing"_s].toBool());
  TranscriptionJobs::studio().useSeams(std::nullopt);
}

TEST_F(Views, TheLengthTagTurnsToScissorsAfterTheFirstCut) {
  open();
  EXPECT_EQ(bar()[u"lengthIcon"_s], u"sf:clock"_s);
  EXPECT_EQ(bar()[u"lengthTone"_s], u"neutral"_s);
  EXPECT_EQ(bar()[u"length"_s], u"1:00"_s);
  // Cuts from 1 s to 3 s, so 2 s leave the one-minute voice: 0:58 remains and the tag names 0:02
  // as removed.
  ASSERT_TRUE(edit->commit(Edit::cut({second, 3 * second}), Change::cut));
  EXPECT_EQ(bar()[u"lengthIcon"_s], u"sf:scissors"_s);
  EXPECT_EQ(bar()[u"lengthTone"_s], u"accent"_s);
  EXPECT_EQ(bar()[u"length"_s], u"0:58 \u00B7 \u22120:02"_s);
}

TEST_F(Views, MarkedCutsAreRemovedAndUndoneAsOneStepEach) {
  speak();
  open();
  // Taken before any cut is made, because the number of marked cuts is needed later, when none of
  // them is waiting any more.
  const auto waiting = edit->transcript()->pendingCuts();
  ASSERT_FALSE(waiting.empty());
  const qsizetype count = qsizetype(waiting.size());
  EXPECT_TRUE(bar()[u"words"_s].toBool());
  EXPECT_EQ(bar()[u"removeMarked"_s], EditTexts::removeMarked);
  // An empty text means that the button is not offered. The same holds for removeMarked below.
  EXPECT_EQ(bar()[u"undoCuts"_s], QString());

  // One made already: Remove still shows, Undo not.
  const auto first = waiting.front();
  // Makes one marked cut by hand. The check that Remove still shows needs at least one more
  // waiting, so speak() must keep giving several hesitations.
  ASSERT_TRUE(edit->commit(Edit::cut(first), Change::cut));
  EXPECT_EQ(bar()[u"removeMarked"_s], EditTexts::removeMarked);
  EXPECT_EQ(bar()[u"undoCuts"_s], QString());

  // A selection is set just so that removeMarked() has one to clear.
  edit->transcript()->select(TranscriptData::Range{0, 1});
  edit->removeMarked();
  EXPECT_EQ(undoName(), undoTitle(Change::removeMarked));
  EXPECT_EQ(edit->transcript()->selection(), std::nullopt);
  EXPECT_EQ(bar()[u"removeMarked"_s], QString());
  // The count covers the cut made by hand as well as those made by removeMarked(): with three
  // marked at the start, the text says three and not two.
  EXPECT_EQ(bar()[u"undoCuts"_s], count == 1 ? EditTexts::undoTheCut : EditTexts::undoTheCuts.arg(count));
  const int before = commits;
  edit->restoreMarked();
  EXPECT_EQ(commits, before + 1);
  // A single step brings back all the marked cuts, the one made by hand included.
  EXPECT_TRUE(now().cuts.empty());
  EXPECT_EQ(bar()[u"removeMarked"_s], EditTexts::removeMarked);
}

TEST_F(Views, ShowCutsAlternatesAndDropsTheChoice) {
  speak();
  open();
  edit->transcript()->setShowCuts(false);
  EXPECT_EQ(bar()[u"cutsToggle"_s], EditTexts::showCuts);
  edit->transcript()->select(TranscriptData::Range{0, 2});
  EXPECT_TRUE(shown()[u"selection"_s].toBool());
  EXPECT_FALSE(edit->transport()[u"recordHere"_s].toBool()) << "a chosen stretch on the current page";
  edit->toggleShowCuts();
  EXPECT_EQ(bar()[u"cutsToggle"_s], EditTexts::hideCuts);
  EXPECT_EQ(edit->transcript()->selection(), std::nullopt);
  edit->toggleShowCuts();
  EXPECT_EQ(bar()[u"cutsToggle"_s], EditTexts::showCuts);
  edit->transcript()->select(TranscriptData::Range{0, 2});
  // A change that builds the page anew leaves the stretch on the page it was chosen on.
  ASSERT_TRUE(edit->commit(Edit::cut(edit->transcript()->pendingCuts().front()), Change::cut));
  EXPECT_FALSE(shown()[u"selection"_s].toBool()) << "chosen on another page";
  EXPECT_TRUE(edit->transport()[u"recordHere"_s].toBool());
}

TEST_F(Views, RecordHereIsGoneWithoutAVoiceTrackAndWhileTheStripShows) {
  open();
  EXPECT_TRUE(edit->transport()[u"recordHere"_s].toBool());
  // Delays the microphone's permission by 50 ms, so the state is still listening when the next
  // lines look at it without waiting.
  mic->allowedTakes = std::chrono::milliseconds(50);
  edit->recordHere();
  EXPECT_EQ(edit->fix()->state(), FixData::State::listening);
  EXPECT_FALSE(edit->transport()[u"recordHere"_s].toBool());
  EXPECT_TRUE(shown()[u"fixShown"_s].toBool());
  edit->fix()->cancel();
  EXPECT_TRUE(edit->transport()[u"recordHere"_s].toBool());

  // The second voice track goes first and then the sole take, which leaves an episode with a voice
  // track but no audio. That alone must hide the button.
  ASSERT_TRUE(edit->commit(Edit::removeTrack(track(1).id), Change::track));
  ASSERT_TRUE(edit->commit(Edit::remove({said.id}, {}), Change::remove));
  EXPECT_FALSE(edit->transport()[u"recordHere"_s].toBool()) << "no audio";
}

TEST_F(Views, ThePlayButtonAndTheClockFollowThePlayer) {
  open();
  EXPECT_EQ(edit->transport()[u"playLabel"_s], EditTexts::play);
  EXPECT_EQ(edit->transport()[u"length"_s], u"/ 1:00"_s);
  seek(90 * second / 10);
  EXPECT_EQ(edit->clock(), u"0:09.0"_s);
  edit->togglePlay();
  EXPECT_EQ(edit->transport()[u"playIcon"_s], u"sf:pause.fill"_s);
  EXPECT_EQ(edit->transport()[u"playLabel"_s], EditTexts::pause);
  edit->togglePlay();
  EXPECT_EQ(edit->transport()[u"playIcon"_s], u"sf:play.fill"_s);
  EXPECT_EQ(EditData::texts()[u"hint"_s], u"Space plays \u00B7 Backspace cuts the selection \u00B7 Ctrl+Z undoes"_s);
}

TEST_F(Views, ZoomWithoutACanvasDoesNothing) {
  open();
  // The two factors cancel out, 1.6 times 0.625 being 1. The test passes if neither call fails
  // while no canvas is set.
  edit->zoomBy(1.6);
  edit->zoomBy(0.625);
  SUCCEED();
}

TEST_F(Views, TheScreenShowsAHandedTimeOnceAndLeavingPlacesARecording) {
  open();
  Desk desk;
  AppRouter router{Route::to(Route::Kind::home), nullptr, nullptr};
  FakeCanvas canvas;
  edit->timeline().setCanvas(&canvas);
  // The time is handed over before the screen appears, so appear() has to pick it up, clear it in
  // the router and move both player and canvas. The next hand-off comes while the screen is shown
  // and must work without another appear().
  router.setWantsEditAt(5 * second);
  edit->appear(&desk, &router);
  EXPECT_EQ(router.wantsEditAt(), std::nullopt);
  EXPECT_EQ(episode->player()->position(), 5 * second);
  EXPECT_EQ(canvas.revealed, std::vector<std::int64_t>{5 * second});
  router.setWantsEditAt(2 * second);
  EXPECT_EQ(episode->player()->position(), 2 * second) << "a hand-off while shown";

  // One second of frames gives the recorder something to place. With none, stopping would end in
  // idle and the wait for done below would time out.
  mic->rig->state.framesWritten = second;
  edit->fix()->begin({0, std::nullopt, QString(), track(0).id, std::nullopt, 0});
  ASSERT_TRUE(QTest::qWaitFor([this] { return edit->fix()->state() == FixData::State::recording; }));
  EXPECT_TRUE(desk.hasEndings());
  edit->disappear(&desk);
  // Leaving starts the stop but does not wait for it, so the event loop has to run until the take
  // is placed.
  ASSERT_TRUE(QTest::qWaitFor([this] { return edit->fix()->state() == FixData::State::done && !edit->fix()->stopping(); }));
  EXPECT_EQ(undoName(), u"Undo Recording"_s);
  router.setWantsEditAt(9 * second);
  EXPECT_NE(episode->player()->position(), 9 * second) << "gone: no more hand-offs";

  edit->appear(&desk, &router);
  EXPECT_EQ(router.wantsEditAt(), std::nullopt);
  mic->allowedTakes = std::chrono::milliseconds(50);
  // The last field is where the lead-in ends. At 20 s there is something to play before it,
  // whereas the earlier begin at 0 went straight to recording.
  edit->fix()->begin({0, std::nullopt, QString(), track(0).id, std::nullopt, 20 * second});
  EXPECT_EQ(edit->fix()->state(), FixData::State::listening);
  edit->disappear(&desk);
  EXPECT_EQ(edit->fix()->state(), FixData::State::idle) << "leaving during the lead-in cancels it";
  EXPECT_FALSE(episode->player()->isPlaying());
}

}  // namespace
