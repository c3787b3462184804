// The scene video model over packages made in the test: what it derives from the episode, the
// script written by a fake Producer, edits as undo steps, a take recorded through a fake
// microphone and followed by fake live dictation, the excerpt and caption sizes, the preview
// through the engine's fake output, and the video made by the clip renderer (read back by ffprobe).
#include "ScenePackage.hpp"

#include "ClipLayout.hpp"
#include "Desk.hpp"
#include "ClockText.hpp"
#include "MediaProbe.hpp"
#include "SceneTexts.hpp"

#include <VezuveVor/words/Cleanup.hpp>
#include <VezuveVor/words/ProducerReading.hpp>
#include <VezuveVor/words/Spoken.hpp>

#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>

using namespace Corvane;
using namespace SceneTest;
using namespace Qt::StringLiterals;
using VezuveVor::EntityID;
using VezuveVor::Moment;
using Phase = SceneData::Phase;
using Kind = SceneData::Making::Kind;

namespace {

SceneVideo twoLines() { return script({line("Hook", "We start with the news"), line("Closing", "Then the weather")}); }

// Adds a voice of the given length to a copy of the scene. The source is a description and no
// sound file is written here, so tests that play or render the voice replace it with stage.voice.
// Leaving words empty makes a voice in which nothing was heard.
SceneVideo recorded(SceneVideo scene, std::int64_t frames, std::vector<VezuveVor::TimedWord> words = {}) {
  scene.voice = SceneVideo::Voice{
      {EntityID::make('s'), VezuveVor::Source::Kind::recording, "media/voice.caf", 1, frames, "Scene video", std::nullopt},
      std::move(words)};
  return scene;
}

// Runs the Qt event loop until the condition holds, so queued signals and resumed tasks get their
// turn meanwhile. It returns false after ms milliseconds, which is why callers wrap it in
// ASSERT_TRUE.
bool waitFor(const std::function<bool()>& done, int ms = 60000) { return QTest::qWaitFor(done, ms); }

// Builds the same kind of reading useExcerpt takes, from the open episode's document and a copy of
// its transcripts. The reading does not follow later edits, so a test builds it once the stage is
// set up.
VezuveVor::ProducerReading readingOf(const OpenEpisode& open) {
  const auto& document = open.episode();
  VezuveVor::Transcripts transcripts;
  for (const auto& [source, transcript] : open.transcripts()) transcripts.emplace(source, transcript);
  VezuveVor::Spoken spoken(document, transcripts);
  // Must come before the return: Cleanup is built from spoken, and spoken is moved away there.
  VezuveVor::Cleanup cleanup(spoken, document);
  return VezuveVor::ProducerReading(std::move(spoken), std::move(cleanup), document.cuts);
}

// What tesseract reads in the caption column of a vertical frame.
QString readCaptions(const QImage& frame, const fs::path& folder) {
  const ClipLayout layout(Moment::Size::vertical);
  const QString png = QString::fromStdString((folder / "captions.png").string());
  // Cropped to the column's width but kept at full height, so the caption is found wherever it
  // sits vertically and the text recogniser is spared what stands beside the column.
  frame.copy(int(layout.columnX), 0, int(layout.columnWidth), frame.height()).save(png);
  QProcess tesseract;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);  // its threads otherwise cost several times the CPU
  tesseract.setProcessEnvironment(environment);
  // The dash sends the text to standard output, and page mode 6 treats the picture as one uniform
  // block of text.
  tesseract.start(u"tesseract"_s, {png, u"-"_s, u"--psm"_s, u"6"_s});
  // The result is not checked. If tesseract cannot start or runs past the ten minutes, the output
  // is empty or partial and the caller's search for words fails instead. simplified() then turns
  // line breaks into single spaces, so a caption over several rows reads as one string.
  tesseract.waitForFinished(600000);
  return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

}  // namespace

// Walks one stage through successive scenes while keeping the same model, so each expectation also
// shows that the model reads the episode afresh after an edit. The order matters: the photo and
// language parts at the end build on the scene set before them.
TEST(SceneData, WhatItDerivesFromTheEpisode) {
  {
    // The false leaves out the transcript. The scene does have lines, so this fixes the
    // precedence: a lacking transcript is reported ahead of the state of the script.
    Stage untranscribed(twoLines(), false);
    auto data = untranscribed.model();
    EXPECT_EQ(data->empty(), SceneData::Empty::noTranscript) << "even with lines";
    EXPECT_FALSE(data->canWrite());
  }
  Stage stage;
  auto data = stage.model();
  EXPECT_EQ(data->empty(), SceneData::Empty::unwritten);
  EXPECT_EQ(data->lengthTag(), u"About 0 s · vertical"_s);
  EXPECT_FALSE(data->isRecorded());
  EXPECT_FALSE(data->unheard());
  EXPECT_EQ(data->behind(), Moment::Behind::cover);
  EXPECT_TRUE(data->starts().isEmpty());
  EXPECT_EQ(data->shown(), std::nullopt);
  // Without a voice the bars keep the number the vertical layout draws and are all zero, so a view
  // can draw them without a special case for an empty list.
  EXPECT_EQ(data->bars(), std::vector<double>(std::size_t(ClipLayout(Moment::Size::vertical).bars), 0.0));
  EXPECT_FALSE(data->canWrite()) << "no Producer";

  // 30 words without a voice: 576,000 frames, about 12 s.
  std::string thirty;
  // Each word brings its own space, so the text ends in one. The language check at the end of this
  // test depends on that.
  for (int i = 0; i < 30; ++i) thirty += "word ";
  auto scene = script({line("Hook", thirty), line("Closing", "")});
  stage.setScene(scene);
  EXPECT_EQ(data->empty(), std::nullopt);
  // 576,000 frames for 30 words is 19,200 a word, or 0.4 s at 48,000 frames a second. The empty
  // closing line adds no time.
  EXPECT_EQ(data->lengthTag(), u"About 12 s · vertical"_s);
  // Recorded for 10.5 s: 11 s with no "About".
  stage.setScene(recorded(scene, 504000));
  EXPECT_TRUE(data->isRecorded());
  EXPECT_TRUE(data->unheard()) << "no words were heard";
  // 504,000 / 48,000 is 10.5 s, and the half rounds up to 11. With a voice the length is measured
  // and no longer estimated from the words.
  EXPECT_EQ(data->lengthTag(), u"11 s · vertical"_s);
  EXPECT_EQ(data->progress(), 0) << "not playing";

  // Line starts in proportion to the words before them: 30 and 10 words over 10.5 s.
  auto starts = recorded(script({line("Hook", thirty), line("Beat 2", "a b c d e f g h i j"), line("Closing", "k")}), 504000);
  stage.setScene(starts);
  const auto frames = stage.scene()->lineStarts();
  ASSERT_EQ(data->starts().size(), 3);
  // Compared with the scene's own lineStarts(), so this checks that the model formats those frames
  // and keeps their order; the first start is also pinned to 0:00 below.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(data->starts()[i], clockText(frames[std::size_t(i)]));
  EXPECT_EQ(data->starts()[0], u"0:00"_s);
  // Either side of a rounding edge: 360,000 frames are exactly 7.5 s and round up to 8, while one
  // frame less still rounds down to 7.
  EXPECT_EQ(clockText(359999), u"0:07"_s);
  EXPECT_EQ(clockText(360000), u"0:08"_s);
  // 3,599.5 s rounds up to 3,600, so the carry has to run through seconds and minutes into an
  // hours field instead of showing 60:00.
  EXPECT_EQ(clockText(172776000), u"1:00:00"_s);

  // Behind: photo reads cover until the episode has a photo.
  scene.behind = Moment::Behind::photo;
  // The scene stores photo while the model answers cover. The stored choice is left alone, which
  // is why adding a photo below is enough to make the same scene read photo, with no further scene
  // edit.
  stage.setScene(scene);
  EXPECT_EQ(data->behind(), Moment::Behind::cover);
  EXPECT_EQ(data->behinds().size(), 3u);
  auto episode = stage.open->episode();
  episode.packaging.photo = "media/photo.jpg";
  // Changes the packaging through an edit on the episode, not through the model, and the model's
  // answer and its list of choices both follow. The list grows from three to four because photo is
  // now on offer.
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setPackaging(episode.packaging), Change::cover));
  EXPECT_EQ(data->behind(), Moment::Behind::photo);
  EXPECT_EQ(data->behinds().size(), 4u);
  scene.behind = Moment::Behind::video;  // refused by the episode's rules: nothing changes
  EXPECT_FALSE(stage.open->apply(VezuveVor::Edit::setScene(scene), Change::scene));

  // The language dictation listens for: the episode's, else the one the lines are in, else English.
  struct Language {
    std::string episode;
    std::optional<std::string> found;
    std::string heard;
  };
  // Columns: the episode's language, what the detector finds, what dictation should use. The last
  // two rows differ because the detector may answer nothing or answer with an empty string, and
  // both have to fall through to English.
  const Language languages[] = {{"de", "tr", "de"}, {"", "tr", "tr"}, {"", std::nullopt, "en"}, {"", "", "en"}};
  for (const auto& [episodeLanguage, found, heard] : languages) {
    SCOPED_TRACE(episodeLanguage + " / " + found.value_or("none"));
    // The third and fourth rows already find the language empty, so the edit is skipped for them
    // instead of applying one that changes nothing.
    if (stage.open->episode().language != episodeLanguage) {
      ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setLanguage(episodeLanguage), Change::language));
    }
    auto input = stage.input();
    std::vector<std::string> asked;
    // Stands in for language detection and notes each text it is given. The input goes into a
    // model when it is built, so every row needs a model of its own.
    input.language = [&](std::string text) {
      asked.push_back(std::move(text));
      return found;
    };
    SceneData model(stage.open, nullptr, std::move(input));
    EXPECT_EQ(model.language(), heard);
    if (episodeLanguage.empty()) {
      // One call with one text. The lines are the 30 words, ending in a space, and an empty
      // closing line; joining them adds one more space, so the text ends in two.
      EXPECT_EQ(asked, std::vector<std::string>{thirty + " "}) << "the lines joined by a space";
    }
  }
}

TEST(SceneData, CaptionShownWhileRecordingAndFromTheVoice) {
  Stage stage(script({line("Hook", "one two three four five six seven eight nine"), line("Closing", "ten eleven")}));
  auto data = stage.model();
  // Off without a voice: the first line's first seven words, one lit.
  auto shown = data->shown();
  ASSERT_TRUE(shown);
  // The first line has nine words, so the cut at seven shows: "eight" and "nine" are left out.
  EXPECT_EQ(shown->words.size(), 7u);
  EXPECT_EQ(shown->words.front(), "one");
  EXPECT_EQ(shown->lit, 1u);
  data->choose(Moment::Captions::line);
  EXPECT_EQ(data->shown()->lit, 7u) << "a full line lights every word";
  EXPECT_EQ(stage.undoName(), u"Undo Scene Video"_s);
  data->choose(Moment::Captions::none);
  EXPECT_EQ(data->shown(), std::nullopt);
  data->choose(Moment::Captions::word);

  // With a voice whose words were heard: the caption pages of the voice.
  auto scene = *stage.scene();
  // The words' times are frames: "Hello" runs from 0.1 s to 0.4 s. Both fit on one page, and that
  // page replaces the script's words even though the script says something else.
  stage.setScene(recorded(scene, 2 * second, {{"Hello", 4800, 19200}, {"there", 24000, 40000}}));
  shown = data->shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->words, (std::vector<std::string>{"Hello", "there"}));
  EXPECT_EQ(shown->lit, 1u);
  // The pages are built once per voice, not per read.
  const auto* pages = &*data->voiceWords();
  EXPECT_EQ(&*data->voiceWords(), pages);

  // While recording: the line being read, at most seven of its words, one lit, even with a voice.
  CorvaneTesting::finished(data->record());
  ASSERT_EQ(data->phase(), Phase::recording);
  EXPECT_EQ(data->shown(), (SceneData::Shown{{"one", "two", "three", "four", "five", "six", "seven"}, 1}));
  // Each list pushed here holds everything heard so far, not just the new words. The first nine
  // match the whole first line, and "ten" is the word that moves the reading to the second.
  stage.heard->lists.push_back({{"one", 1000}, {"two", 2000}, {"three", 3000}, {"four", 4000}, {"five", 5000},
                                {"six", 6000}, {"seven", 7000}, {"eight", 8000}, {"nine", 9000}, {"ten", 10000}});
  ASSERT_TRUE(waitFor([&] { return data->current() == 1u; }, 10000));
  EXPECT_EQ(data->shown(), (SceneData::Shown{{"ten", "eleven"}, 1}));
  data->cancel();
}

// The fake Producer ends a turn when the test tells it to, so write() is started, held as a task
// and finished after endTurn(). Waiting for it any earlier would wait for a turn that is still
// open.
TEST(SceneData, WritingAsksTheProducerAndNotesWhatDidNotChange) {
  Producing producing;
  Stage stage;
  auto data = stage.model(producing.producer.get());
  EXPECT_TRUE(data->canWrite());

  // Nothing written: the note that the script could not be written.
  auto writing = data->write();
  ASSERT_TRUE(waitFor([&] { return producing.producer->working().has_value(); }, 10000));
  EXPECT_TRUE(data->writing());
  EXPECT_FALSE(data->canWrite());
  // This call can be waited for at once although the first turn is still open: it returns without
  // joining that turn or queueing another, as the single entry in turns shows.
  CorvaneTesting::finished(data->write());  // a second press while the turn runs does nothing
  EXPECT_EQ(producing.turns.size(), 1u);
  EXPECT_TRUE(producing.turns[0].prompt.contains(SceneTexts::askedFirst + u"\n\n"_s + SceneTexts::prompt +
                                                 SceneTexts::promptEnd))
      << producing.turns[0].prompt.toStdString();
  EXPECT_EQ(producing.turns[0].job, ProducerJob::scene);
  // The turn ends with the scene untouched. There was no script before it, so the outcome is noted
  // as unwritten; the last part of this test ends a turn the same way with a script in place and
  // gets a different note.
  producing.endTurn();
  CorvaneTesting::finished(std::move(writing));
  EXPECT_EQ(producing.lastNote(*stage.open), ProducerNote::Kind::sceneUnwritten);

  // Written: no note.
  writing = data->write();
  // The scene is changed inside the turn, as a Producer's edit would be, so write() sees a
  // difference when the turn ends. The note from the failed turn no longer stands afterwards.
  producing.endTurn([&] { stage.setScene(twoLines()); });
  CorvaneTesting::finished(std::move(writing));
  EXPECT_EQ(producing.lastNote(*stage.open), std::nullopt);
  EXPECT_EQ(data->empty(), std::nullopt);

  // Another angle that changes nothing: the note that the current script stays.
  writing = data->write();
  // Three turns for three writes: the press that was ignored earlier added none. The wording now
  // differs because a script exists, with askedAgain in front and promptAgain before the end.
  ASSERT_TRUE(waitFor([&] { return producing.turns.size() == 3; }, 10000));
  EXPECT_TRUE(producing.turns[2].prompt.contains(SceneTexts::askedAgain + u"\n\n"_s + SceneTexts::prompt +
                                                 SceneTexts::promptAgain + SceneTexts::promptEnd));
  producing.endTurn();
  CorvaneTesting::finished(std::move(writing));
  EXPECT_EQ(producing.lastNote(*stage.open), ProducerNote::Kind::sceneUnfinished);
}

TEST(SceneData, EditsAreOneUndoStepEach) {
  Stage stage(twoLines());
  auto data = stage.model();
  const auto first = stage.scene()->lines[0].id;
  // The undo step serves as an identity for the state of the history: the same value means no edit
  // was recorded, and an undo has to bring back exactly the value from before it.
  const auto steps = [&] { return stage.open->history().undoStep(); };
  const auto before = steps();
  // Three calls that have nothing to change: equal text, an id no line has, and the choice already
  // in force. Any step recorded here would give the user an undo that does nothing visible.
  data->set(first, "We start with the news");  // the same text
  data->set(EntityID::make('l'), "Unknown");
  data->choose(Moment::Behind::cover);  // already
  EXPECT_EQ(steps(), before);
  data->set(first, "  New words ");
  EXPECT_EQ(stage.scene()->lines[0].text, "  New words ") << "stored as given";
  const auto edited = steps();
  data->choose(Moment::Behind::waveform);
  EXPECT_EQ(stage.scene()->behind, Moment::Behind::waveform);
  EXPECT_EQ(stage.undoName(), u"Undo Scene Video"_s);
  // Undone one at a time in reverse order. The first undo restores the background and leaves the
  // new text, which shows the two edits were not merged into one step.
  stage.open->undo();
  EXPECT_EQ(data->behind(), Moment::Behind::cover);
  EXPECT_EQ(steps(), edited);
  stage.open->undo();
  EXPECT_EQ(steps(), before);
  EXPECT_EQ(stage.scene()->lines[0].text, "We start with the news");
}

TEST(SceneData, ExcerptAndCaptionSizes) {
  struct Case {
    const char* what;
    QString said;
    std::vector<std::pair<std::string, std::string>> lines;  // beat, text
  };
  const Case cases[] = {
      {"four sentences", u"One two. Three four! Five six? Seven eight"_s,
       {{"Hook", "One two"}, {"Beat 2", "Three four"}, {"Beat 3", "Five six"}, {"Closing", "Seven eight"}}},
      {"no marks", u"Just some words here"_s, {{"Hook", "Just some words here"}}},
      {"nine sentences", u"A. B. C. D. E. F. G. H. I."_s,
       {{"Hook", "A"}, {"Beat 2", "B"}, {"Beat 3", "C"}, {"Beat 4", "D"}, {"Beat 5", "E"}, {"Closing", "F"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with a recorded scene, so that the test can see the voice disappear along with the
    // lines it was read from.
    Stage stage(recorded(twoLines(), 2 * second), true, c.said);
    auto data = stage.model();
    const auto reading = readingOf(*stage.open);
    // Runs from frame 0 to the end of the voice, so every word said falls inside the moment.
    const Moment moment{EntityID::make('v'), 0, stage.voice.frames, "Top", 90, false, Moment::Behind::cover,
                        Moment::Captions::word, {Moment::Size::vertical}};
    const auto steps = stage.open->history().undoStep();
    data->useExcerpt(moment, reading);
    ASSERT_TRUE(stage.scene());
    std::vector<std::pair<std::string, std::string>> made;
    for (const auto& each : stage.scene()->lines) {
      made.emplace_back(each.beat, each.text);
      EXPECT_TRUE(each.id.value.starts_with("l_")) << each.id.value;
    }
    EXPECT_EQ(made, c.lines);
    EXPECT_FALSE(stage.scene()->voice) << "the old reading goes with the old script";
    EXPECT_NE(stage.open->history().undoStep(), steps);
    const auto excerpt = stage.open->history().undoStep();
    // A moment whose words cannot be read changes nothing.
    data->useExcerpt({EntityID::make('v'), 0, 10, "None", 1, false, Moment::Behind::cover, Moment::Captions::word,
                      {Moment::Size::vertical}},
                     reading);
    EXPECT_EQ(stage.open->history().undoStep(), excerpt);
    stage.open->undo();
    EXPECT_EQ(stage.open->history().undoStep(), steps) << "one step";
  }

  // Sizes: what each stores, which chip a stored scale selects, and no step for the same size.
  Stage stage(twoLines());
  auto data = stage.model();
  const auto steps = [&] { return stage.open->history().undoStep(); };
  const auto start = steps();
  // A scene with no stored scale already counts as standard, so this records no step.
  data->chooseCaptionSize(SceneData::CaptionSize::standard);
  EXPECT_EQ(steps(), start);
  data->chooseCaptionSize(SceneData::CaptionSize::large);
  EXPECT_EQ(stage.scene()->captionScale, 1.2);
  const auto large = steps();
  data->chooseCaptionSize(SceneData::CaptionSize::large);
  EXPECT_EQ(steps(), large);
  data->chooseCaptionSize(SceneData::CaptionSize::compact);
  EXPECT_EQ(stage.scene()->captionScale, 0.85);
  auto scene = *stage.scene();
  scene.captionScale = 1.0;
  stage.setScene(scene);
  // Unlike the first choice of standard, this one does edit: the chip looks the same for 1.0 and
  // for no scale, but the stored form differs and is brought back to none.
  data->chooseCaptionSize(SceneData::CaptionSize::standard);
  EXPECT_EQ(stage.scene()->captionScale, std::nullopt) << "1.0 stored is removed";
  // Shows where the chips change: compact still holds at 0.9 and standard begins by 0.92; standard
  // still holds at 1.1 and large begins by 1.15. It is not the nearest size that wins: 0.92 is
  // closer to 0.85 than to 1.0 and yet selects standard.
  const std::pair<std::optional<double>, SceneData::CaptionSize> chips[] = {
      {std::nullopt, SceneData::CaptionSize::standard}, {0.9, SceneData::CaptionSize::compact},
      {1.15, SceneData::CaptionSize::large}, {1.1, SceneData::CaptionSize::standard},
      {0.92, SceneData::CaptionSize::standard}};
  for (const auto& [scale, chip] : chips) EXPECT_EQ(SceneData::chosenSize(scale), chip) << scale.value_or(-1);
  // captionSize() wants an exact stored value, where chosenSize() accepts a range: 0.9 is no size
  // of its own here but selects the compact chip above.
  EXPECT_EQ(SceneData::captionSize(0.85), SceneData::CaptionSize::compact);
  EXPECT_EQ(SceneData::captionSize(0.9), std::nullopt);
}

// Each row breaks a different stage of starting a take: permission, finding a microphone, opening
// the device. All have to end alike, with the phase off, a message for the user and an empty takes
// folder.
TEST(SceneData, RefusedTakesLeaveNothing) {
  struct Case {
    const char* what;
    std::function<void(Stage&)> set;
    QString problem;
  };
  const Case cases[] = {
      {"permission refused", [](Stage& s) { s.allowed = false; },
       u"Corvane can't use the microphone. Allow it in your system's sound settings."_s},
      {"no microphone", [](Stage& s) { s.microphone = false; }, SceneTexts::noMicrophone},
      {"the device fails", [](Stage& s) { s.refused = AudioCore::AudioError::device; },
       u"The microphone isn't available. Check that it's connected."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage(twoLines());
    // Set before the model is made, so the fault is in place from its first call.
    c.set(stage);
    auto data = stage.model();
    CorvaneTesting::finished(data->record());
    EXPECT_EQ(data->phase(), Phase::off);
    EXPECT_EQ(data->problem(), c.problem);
    EXPECT_TRUE(stage.files(stage.package.takes()).empty());
  }
  // Without lines nothing is asked at all.
  Stage empty;
  auto data = empty.model();
  CorvaneTesting::finished(data->record());
  EXPECT_EQ(empty.captures, 0);
}

TEST(SceneData, AShortTakeIsDiscardedAndAKeptOneBecomesTheVoice) {
  Stage stage(twoLines());
  auto data = stage.model();
  CorvaneTesting::finished(data->record());
  ASSERT_EQ(data->phase(), Phase::recording);
  EXPECT_EQ(data->current(), 0u);
  // Well under the one second a take needs to be kept, but long enough for some sound to arrive.
  QTest::qWait(200);
  CorvaneTesting::finished(data->done());
  EXPECT_EQ(data->phase(), Phase::off);
  EXPECT_EQ(data->problem(), SceneTexts::tooShort);
  EXPECT_TRUE(stage.takeFiles().empty());
  EXPECT_FALSE(stage.scene()->voice);

  // A take over one second: kept with its source and the dictated words, as one undo step.
  CorvaneTesting::finished(data->record());
  EXPECT_EQ(data->problem(), std::nullopt) << "cleared by the next take";
  // The follower lights the line being read: the first line's words keep it, the second's move on.
  std::vector<std::optional<std::size_t>> lit;
  // Connected once the take is running, when current() is already 0. It notes the lit line at each
  // change signal and skips repeats.
  QObject::connect(data.get(), &SceneData::changed, [&] {
    if (lit.empty() || lit.back() != data->current()) lit.push_back(data->current());
  });
  stage.heard->lists.push_back({{"we", 1000}, {"start", 2000}});
  // An empty queue shows that the follower has taken the list. The short wait after it lets the
  // event loop deliver any change, since the next check is that nothing moved.
  ASSERT_TRUE(waitFor([&] { return stage.heard->lists.empty(); }, 10000));
  QTest::qWait(50);
  EXPECT_EQ(data->current(), 0u);
  // The list repeats the words already heard and goes on. Five words cover the first line, and the
  // three after them belong to the second, so the lit line moves from 0 to 1.
  stage.heard->lists.push_back({{"we", 1000}, {"start", 2000}, {"with", 3000}, {"the", 4000}, {"news", 5000},
                                {"then", 6000}, {"the", 7000}, {"weather", 8000}});
  ASSERT_TRUE(waitFor([&] { return data->current() == 1u; }, 10000));
  EXPECT_EQ(lit, (std::vector<std::optional<std::size_t>>{1u}));
  EXPECT_FALSE(data->lineRows()[0].toMap()[u"lit"_s].toBool());
  EXPECT_TRUE(data->lineRows()[0].toMap()[u"dimmed"_s].toBool());
  EXPECT_TRUE(data->lineRows()[1].toMap()[u"lit"_s].toBool());
  // A line cannot be edited during a take, even the one being read, because the voice has to match
  // the script it was read from.
  EXPECT_TRUE(data->lineRows()[1].toMap()[u"locked"_s].toBool());
  // Carries the take past the one-second minimum however quickly the waits above were over.
  QTest::qWait(1500);
  const auto steps = stage.open->history().undoStep();
  const auto before = *stage.scene();
  CorvaneTesting::finished(data->done());
  EXPECT_EQ(data->phase(), Phase::off);
  EXPECT_EQ(data->current(), std::nullopt);
  ASSERT_TRUE(stage.scene()->voice);
  const auto& source = stage.scene()->voice->source;
  EXPECT_TRUE(source.id.value.starts_with("s_"));
  EXPECT_EQ(source.kind, VezuveVor::Source::Kind::recording);
  // The path is relative to the package and named after the source's id, so a new take gets a file
  // of its own. The peaks file checked below uses the same id.
  EXPECT_EQ(source.file, "takes/" + source.id.value + ".caf");
  EXPECT_EQ(source.channels, 1);
  EXPECT_GE(source.frames, second);
  EXPECT_EQ(source.name, "Scene video");
  EXPECT_EQ(stage.scene()->voice->words, *stage.dictated);
  // One entry although done() was called for two takes: the short one was dropped before
  // dictation. English comes from the fallback.
  EXPECT_EQ(stage.languages, std::vector<std::string>{"en"});
  EXPECT_TRUE(fs::exists(stage.package.takes() / (source.id.value + ".caf")));
  EXPECT_TRUE(fs::exists(stage.package.peaks() / (source.id.value + ".peaks")));
  EXPECT_TRUE(stage.open->episode().sources.size() == 1u) << "the voice is kept only in the scene";
  EXPECT_EQ(data->lengthTag().startsWith(u"About"_s), false);
  stage.open->undo();
  EXPECT_EQ(stage.open->history().undoStep(), steps) << "one step";
  // The whole scene is compared, so undo has to remove the voice and its words together and leave
  // the lines unchanged.
  EXPECT_EQ(*stage.scene(), before);
}

TEST(SceneData, CancelRemovesATakeButNotOneBeingStored) {
  Stage stage(twoLines());
  auto data = stage.model();
  CorvaneTesting::finished(data->record());
  ASSERT_EQ(data->phase(), Phase::recording);
  QTest::qWait(100);
  ASSERT_FALSE(stage.takeFiles().empty());
  data->cancel();
  EXPECT_EQ(data->phase(), Phase::off) << "at once";
  // The phase changes inside cancel(), but the file goes later, after the capture has shut down,
  // so this has to wait where the phase check does not.
  ASSERT_TRUE(waitFor([&] { return stage.takeFiles().empty(); }));

  // Leaving the tab while the finished take is dictated keeps it.
  stage.dictating = 300ms;
  CorvaneTesting::finished(data->record());
  QTest::qWait(1300);
  auto storing = data->done();
  EXPECT_EQ(data->phase(), Phase::hearing);
  // The same call that discards a running take must not touch one that is finished: by now the
  // recording is complete and only its words are still to come.
  data->cancel();
  CorvaneTesting::finished(std::move(storing));
  ASSERT_TRUE(stage.scene()->voice);
  EXPECT_TRUE(fs::exists(stage.package.url / stage.scene()->voice->source.file));

  // A second press while the first still asks for permission starts one capture.
  stage.asking = 200ms;
  const int before = stage.captures;
  // Both tasks are started before either is waited for, so the second call arrives while the first
  // is still waiting for its permission answer and the phase does not yet say recording.
  auto first = data->record();
  auto second = data->record();
  CorvaneTesting::finished(std::move(second));
  CorvaneTesting::finished(std::move(first));
  EXPECT_EQ(stage.captures, before + 1);
  EXPECT_EQ(data->phase(), Phase::recording);
  // Cancelled while asking: no capture at all.
  data->cancel();
  auto asked = data->record();
  // Permission is granted after this point, so record() has to check again when the answer comes;
  // otherwise the microphone would open for a take the user has already left.
  data->cancel();
  CorvaneTesting::finished(std::move(asked));
  EXPECT_EQ(stage.captures, before + 1);
  EXPECT_EQ(data->phase(), Phase::off);
}

TEST(SceneData, DictationThatHearsNothingKeepsTheVoiceWithoutWords) {
  Stage stage(twoLines());
  // No result from dictation, as opposed to a list of words. The recording is worth keeping all
  // the same, so it is stored with an empty word list.
  stage.dictated = std::nullopt;
  auto data = stage.model();
  CorvaneTesting::finished(data->record());
  QTest::qWait(1300);
  CorvaneTesting::finished(data->done());
  ASSERT_TRUE(stage.scene()->voice);
  EXPECT_TRUE(stage.scene()->voice->words.empty());
  EXPECT_TRUE(data->unheard());
  EXPECT_EQ(data->note(), SceneTexts::unheard);
  // The note is about captions that lack words. With captions turned off it has no bearing, though
  // the voice still has none.
  data->choose(Moment::Captions::none);
  EXPECT_EQ(data->note(), QString()) << "no captions, no dictation note";
}

TEST(SceneData, PreviewPlaysTheVoiceThroughThePlayerAndStopsAtItsEnd) {
  Stage stage(twoLines());
  auto data = stage.model();
  data->togglePreview();
  EXPECT_FALSE(data->playing()) << "no voice";
  auto scene = recorded(twoLines(), stage.voice.frames, {{"We", 4800, 9600}, {"start", 12000, 20000}});
  // Replaces the made-up source with the stage's own, so that there is sound to read and play.
  scene.voice->source = stage.voice;
  stage.setScene(scene);
  CorvaneTesting::finished(data->readSound());
  ASSERT_TRUE(data->sound());
  // The address is kept to tell reading once from reading twice, which would give equal contents.
  const auto* read = &*data->sound();
  CorvaneTesting::finished(data->readSound());
  EXPECT_EQ(&*data->sound(), read) << "read once per voice";
  EXPECT_NE(data->bars(), std::vector<double>(data->bars().size(), 0.0)) << "the voice's bars";

  data->togglePreview();
  EXPECT_TRUE(data->playing());
  EXPECT_TRUE(stage.open->previewing());
  // Moves the fake output on by one second of frames. The position reaches the model through the
  // event loop, hence the wait.
  stage.play(second);
  ASSERT_TRUE(waitFor([&] { return data->playedAt() > 0; }, 20000));
  EXPECT_GT(data->progress(), 0);
  // Asks for more frames than the voice has left, so the end is certainly passed. The preview then
  // stops, returns to 0 and gives up the episode's previewing state without another call.
  stage.play(stage.voice.frames + second);
  ASSERT_TRUE(waitFor([&] { return !data->playing(); }, 60000)) << "stops by itself at the end";
  EXPECT_EQ(data->playedAt(), 0);
  EXPECT_FALSE(stage.open->previewing());

  data->togglePreview();
  EXPECT_TRUE(data->playing());
  data->togglePreview();
  EXPECT_FALSE(data->playing());
  EXPECT_FALSE(stage.open->player()->isPlaying());
}

TEST(SceneData, MakingRendersTheVerticalVideoAndSavedFollowsTheScene) {
  Stage stage(twoLines());
  Desk desk;
  auto data = stage.model(nullptr, &desk);
  const fs::path folder = stage.root / "Movies" / "Talk";
  data->make({}, folder);
  EXPECT_EQ(data->making().kind, Kind::idle) << "nothing without a voice";

  // The times are frames: the four words run from 0.1 s to 1.2 s with short gaps. The picture read
  // back further down is taken just after the last of them.
  auto scene = recorded(twoLines(), stage.voice.frames,
                        {{"We", 4800, 14400}, {"start", 19200, 28800}, {"with", 33600, 43200}, {"news", 48000, 57600}});
  scene.voice->source = stage.voice;
  stage.setScene(scene);
  ClipRender::Look look;
  look.title = u"Talk"_s;
  data->make(look, folder);
  // Checked without running the event loop: make() is in its working state when it returns, and
  // from then on another make and the Producer are both locked out.
  EXPECT_EQ(data->making().kind, Kind::working);
  EXPECT_FALSE(data->canMake());
  EXPECT_FALSE(data->canWrite());
  data->make(look, folder);  // while working: nothing more
  // Four minutes, because this is a real render and not a fake.
  ASSERT_TRUE(waitFor([&] { return data->making().kind != Kind::working; }, 240000));
  ASSERT_EQ(data->making().kind, Kind::saved);
  const fs::path file = folder / "Scene video (9x16).mp4";
  EXPECT_EQ(data->making().file, file);
  ASSERT_TRUE(data->saved());
  EXPECT_EQ(data->saved()->bytes, std::int64_t(fs::file_size(file)));
  EXPECT_TRUE(data->savedText().startsWith(u"Scene video saved in "_s));
  EXPECT_TRUE(data->savedText().endsWith(u", with captions burned in."_s));
  const QString path = QString::fromStdString(file.string());
  const QJsonObject video = MediaProbe::stream(path, "video");
  EXPECT_EQ(video.value("width").toInt(), 1080) << "ffprobe reads the video";
  EXPECT_EQ(video.value("height").toInt(), 1920);
  // The tolerance is there because the length is made up of whole video and audio frames and need
  // not match the voice exactly.
  EXPECT_NEAR(video.value("duration").toString().toDouble(), double(stage.voice.frames) / second, 0.15);
  EXPECT_EQ(MediaProbe::stream(path, "audio").value("codec_name").toString(), "aac");
  // The dictated words are the captions: at 1.3 s the page of all four is lit in the caption column.
  const auto frames = MediaProbe::frames(path, 1080, 1920, {39});
  ASSERT_EQ(frames.size(), 1u);
  const QString read = readCaptions(frames[0], stage.root).toLower();
  for (const char* word : {"start", "with", "news"}) EXPECT_TRUE(read.contains(word)) << word << " in " << read.toStdString();
  EXPECT_FALSE(desk.hasEndings()) << "the ending goes with the render";
  std::vector<fs::path> working;
  for (const auto& name : stage.files(folder))
    if (name != "Scene video (9x16).mp4") working.push_back(name);
  // Safe with an empty list: gtest evaluates the streamed message when the check fails, and then
  // there is a first element.
  EXPECT_TRUE(working.empty()) << working.front();

  // An edited line takes the saved row away; undo brings it back.
  data->set(stage.scene()->lines[0].id, "Another hook");
  EXPECT_FALSE(data->saved());
  EXPECT_EQ(data->making().kind, Kind::saved);
  EXPECT_TRUE(data->canMake());
  stage.open->undo();
  EXPECT_TRUE(data->saved());

  // The button says what the file manager answered, once it has; a new make sets it back.
  std::vector<Reveal::Done> answers;
  // Holds the answer back, so the test can look at the title between the request and the reply,
  // and then give a refusal and a success in turn.
  data->setReveal([&](const QList<QUrl>&, Reveal::Done done) { answers.push_back(std::move(done)); });
  EXPECT_EQ(data->showSavedTitle(), u"Show in Files"_s);
  data->showInFileManager();
  EXPECT_EQ(data->showSavedTitle(), u"Show in Files"_s) << "before the answer";
  ASSERT_EQ(answers.size(), 1u);
  answers[0](false);
  EXPECT_EQ(data->showSavedTitle(), u"Files didn\u2019t open"_s);
  data->showInFileManager();
  ASSERT_EQ(answers.size(), 2u);
  answers[1](true);
  EXPECT_EQ(data->showSavedTitle(), u"Opened in Files"_s);
  EXPECT_TRUE(data->shownInFileManager());

  // Quitting stops a render and leaves no working file.
  data->make(look, folder);
  EXPECT_FALSE(data->shownInFileManager());
  // A render in progress registers an ending with the desk; quitting goes through it. The result
  // is idle, not failed, and the video saved by the earlier render is left in place.
  ASSERT_TRUE(desk.hasEndings());
  CorvaneTesting::finished(desk.finishForQuit());
  EXPECT_EQ(data->making().kind, Kind::idle);
  for (const auto& name : stage.files(folder)) EXPECT_EQ(name, "Scene video (9x16).mp4");
}

TEST(SceneData, ARendererFailureEndsFailed) {
  Stage stage(recorded(twoLines(), 2 * second));
  auto data = stage.model();
  // Reports success with an empty list, which is a different path from returning a Failure. The
  // checks inside also fix what a scene hands to the renderer: a constant moment id, the vertical
  // size alone and the name the file is built from.
  data->setRenderer([](const ClipRender::Clip& clip, const ClipRender::Played&, const ClipRender::Look&, const fs::path&,
                       std::stop_token) -> std::expected<std::vector<fs::path>, ClipRender::Failure> {
    EXPECT_EQ(clip.moment.id.value, "v_scene");
    EXPECT_EQ(clip.moment.sizes, std::vector{Moment::Size::vertical});
    EXPECT_EQ(clip.name, u"Scene video"_s);
    return std::vector<fs::path>{};
  });
  data->make({}, stage.root / "Movies");
  ASSERT_TRUE(waitFor([&] { return data->making().kind != Kind::working; }));
  EXPECT_EQ(data->making().kind, Kind::failed) << "no file written counts as a failure";
  EXPECT_FALSE(data->saved());
}
