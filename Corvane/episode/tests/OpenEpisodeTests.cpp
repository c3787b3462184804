// The open episode over a package in a temporary library: one object per package, changes as
// named undo steps, saves chained per package, notices of failed saves and of recordings put
// back, the rest of a take's words heard when its hearing was cut short, transcripts, and the
// quit's wait for saves.
#include "EpisodeTesting.hpp"
#include "OpenEpisode.hpp"
#include "RecordingSupport.hpp"

#include "Hearings.hpp"

#include "AudioCore/Decoder.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"
#include "StudioAudio/recording/Recovery.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

#include "EpisodesFolder.hpp"
#include "Finished.hpp"

#include <QCoroTask>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using namespace EpisodeTesting;
using VezuveVor::Edit;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;

// Fixture for one package in a temporary library. The members build on each other in declaration
// order: dir, then package inside it, then url from package. Since dir is a member, its folder
// outlasts the destructor body, where episode work is ended.
struct Opening : testing::Test {
  StudioTest::TempDir dir;
  EpisodePackage package{dir.path / "Corvane" / "e.corvane"};
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(package.url.string()));
  std::vector<std::string> heard;  // titles the change callback was given

  Opening() {
    // The engines are set for the whole class, not for one episode, so this has to come before the
    // first open for its player to get the fake output.
    OpenEpisode::useEngines(fakeOutput());
    make(Episode::makeNew("Talk", 100, 1));
  }
  ~Opening() override {
    CorvaneTesting::episodeWorkEnded();
    // The replaced file calls are static too. Without this reset, a test that fills the disk would
    // make the saves of the next test fail.
    OpenEpisode::useFileCalls(std::nullopt);
  }
  // Tests call this again to put another episode in place of the constructor's, which they must do
  // before opening. The assertion returns from this function only, so a failed create does not
  // stop the calling test by itself.
  void make(const Episode& episode) { ASSERT_TRUE(EpisodePackage::create(package.url, episode).has_value()); }
  OpenEpisode::Opened open() {
    // The callback keeps a pointer to the fixture and records the title after each change, undo
    // and redo included, so heard can be compared with the edits made.
    return CorvaneTesting::finished(OpenEpisode::open(url, [this](const Episode& e) { heard.push_back(e.title); }));
  }
  std::shared_ptr<OpenEpisode> opened() {
    auto result = open();
    EXPECT_TRUE(result) << (result ? "" : result.error->description());
    return result.episode;
  }
  // Reads the document through the package and not through the open object, so it shows what has
  // landed, not what is in memory. A failed read becomes text that matches no expected title, and
  // the assertion then prints the reason.
  std::string onDisk() {
    auto episode = package.read();
    return episode ? episode->title : "unreadable: " + episode.error().description();
  }
  // Waits for this package's saves. The answer is false when the last one failed, and true when
  // none was started.
  bool written() { return CorvaneTesting::finished(OpenEpisode::written(url)); }
};

TEST_F(Opening, OnePackageOneObjectWhileItLives) {
  auto first = opened();
  auto again =
      CorvaneTesting::finished(OpenEpisode::open(url, [](const Episode&) { FAIL() << "the second callback"; }));
  ASSERT_TRUE(again);
  EXPECT_EQ(again.episode, first);
  first->setNotice(EpisodeNotice::notSaved);
  ASSERT_TRUE(first->apply(Edit::rename("Renamed"), Change::rename));
  EXPECT_EQ(heard, std::vector<std::string>{"Renamed"}) << "the first opener's callback";
  EXPECT_TRUE(written());
  // Both pointers share one object, so both must go before an opening can build a new one. The
  // wait above comes first, so the document already says "Renamed" when it is read again.
  again.episode.reset();
  first.reset();
  auto fresh = opened();
  EXPECT_EQ(fresh->episode().title, "Renamed") << "read anew";
}

TEST_F(Opening, AnUnreadableDocumentFailsAsDamaged) {
  std::filesystem::remove(package.document());
  auto result = open();
  ASSERT_FALSE(result);
  // errno 2 is ENOENT: the document was removed, and a missing file counts as damage.
  EXPECT_EQ(result.error, VezuveVor::DocumentError::damaged("read failed: errno 2"));
  // The stream is a temporary that closes at the end of this statement, so the text is on the disk
  // before the next open. A format number that is too high is reported as such, with the number,
  // and not as damage.
  std::ofstream(package.document()) << "{\"format\": 99}";
  result = open();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error, VezuveVor::DocumentError::newerFormat(99));
}

TEST_F(Opening, EveryKindOfChangeIsOneStepWithItsTitles) {
  auto episode = opened();
  QSignalSpy steps(episode.get(), &OpenEpisode::historyChanged);
  for (const Change change : allChanges()) {
    // Each step renames to its own case name because an edit that changes nothing is refused; one
    // shared title would fail from the second step on.
    ASSERT_TRUE(episode->apply(Edit::rename(caseName(change).toStdString()), change));
    EXPECT_EQ(episode->undoTitle(), undoTitle(change));
  }
  EXPECT_EQ(heard.size(), std::size_t{changeCount});
  EXPECT_EQ(heard.back(), "transcribeAgain");
  // Undo takes back the latest change first, so the list is walked from its end and each redo
  // title must belong to the change just undone.
  for (auto change = allChanges().rbegin(); change != allChanges().rend(); ++change) {
    episode->undo();
    EXPECT_EQ(episode->redoTitle(), redoTitle(*change));
  }
  EXPECT_EQ(episode->episode().title, "Talk");
  EXPECT_FALSE(episode->canUndo());
  episode->redo();
  // With everything undone, one redo brings back the oldest change, which is the first case in the
  // list.
  EXPECT_EQ(episode->episode().title, "rename");
  // One signal for each apply, one for each undo and one for the single redo: with 10 cases that
  // would be 10 + 10 + 1 = 21.
  EXPECT_EQ(steps.count(), 2 * changeCount + 1);
  EXPECT_TRUE(written());
  EXPECT_EQ(onDisk(), "rename");
}

TEST_F(Opening, ARefusedEditOrAnEmptyUndoDoesNothing) {
  auto episode = opened();
  QSignalSpy steps(episode.get(), &OpenEpisode::historyChanged);
  // The episode is already called "Talk", so this edit changes nothing and is refused before any
  // step, callback or save.
  const auto refused = episode->apply(Edit::rename("Talk"), Change::rename);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, VezuveVor::EditError::Kind::nothingChanged);
  episode->undo();
  episode->redo();
  EXPECT_EQ(steps.count(), 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(written()) << "no save was started";
}

TEST_F(Opening, QuickCommitsAreWrittenInOrderAndTheLastStays) {
  std::vector<std::string> landed;
  auto calls = VezuveVor::FileCalls::system();
  // Does the real rename and then reads the document back, so landed gets the title each save put
  // in place, in the order the saves finished. The hook holds a reference to landed, so the saves
  // must be over before the test returns; written() below waits for them.
  calls.rename = [this, &landed](int dir, const char* from, const char* to) {
    const int result = ::renameat(dir, from, dir, to);
    landed.push_back(onDisk());
    return result;
  };
  OpenEpisode::useFileCalls(calls);
  auto episode = opened();
  for (const char* title : {"One", "Two", "Three"}) ASSERT_TRUE(episode->apply(Edit::rename(title), Change::rename));
  EXPECT_TRUE(written());
  // Three entries also show that no commit was folded into a later one: each gets a save of its
  // own.
  EXPECT_EQ(landed, (std::vector<std::string>{"One", "Two", "Three"})) << "never overlapping, in commit order";
  EXPECT_EQ(onDisk(), "Three");
}

TEST_F(Opening, AFailedSaveIsNoticedUntilALaterOneLands) {
  auto episode = opened();
  // Set after the opening, so only saves from here on fail. The package keeps its earlier
  // document.
  OpenEpisode::useFileCalls(fullDisk());
  ASSERT_TRUE(episode->apply(Edit::rename("Lost"), Change::rename));
  EXPECT_FALSE(written());
  EXPECT_EQ(episode->notice(), EpisodeNotice::notSaved);
  EXPECT_EQ(episode->noticeText(), "The last change couldn't be saved. Check that the disk has room.");
  EXPECT_EQ(episode->episode().title, "Lost") << "the change stays in memory";
  OpenEpisode::useFileCalls(std::nullopt);
  // The new save carries the whole episode, so it makes up for the lost one, and its landing
  // clears the notice.
  ASSERT_TRUE(episode->apply(Edit::rename("Kept"), Change::rename));
  EXPECT_TRUE(written());
  EXPECT_EQ(episode->notice(), std::nullopt);
  EXPECT_EQ(onDisk(), "Kept");
}

// At quit a failed last save is tried once more; what still fails is named, never dropped.
TEST_F(Opening, QuitTriesAFailedSaveOnceMoreAndSaysWhenItStillFails) {
  auto episode = opened();
  int attempts = 0;
  OpenEpisode::useFileCalls(fullDisk(&attempts));
  ASSERT_TRUE(episode->apply(Edit::rename("Last words"), Change::rename));
  // Nothing waits for the first save before this, so the retry itself has to let that save fail
  // before trying again.
  const QStringList still = CorvaneTesting::finished(OpenEpisode::retryFailedSaves());
  // One attempt by the commit's own save and one by the retry. The fake fails at the first write,
  // so each save counts once.
  EXPECT_EQ(attempts, 2);
  ASSERT_EQ(still.size(), 1);
  EXPECT_EQ(OpenEpisode::unsavedText(still),
            "The last change to e.corvane couldn't be saved. Check that the disk has room, then quit again.");
  OpenEpisode::useFileCalls(std::nullopt);
  // The retry needs no new edit: it writes the change that stayed in memory, and the notice goes
  // once it lands.
  EXPECT_TRUE(CorvaneTesting::finished(OpenEpisode::retryFailedSaves()).isEmpty());
  EXPECT_EQ(onDisk(), "Last words");
  EXPECT_EQ(episode->notice(), std::nullopt);
  EXPECT_TRUE(CorvaneTesting::finished(OpenEpisode::retryFailedSaves()).isEmpty()) << "nothing left to retry";
  EXPECT_EQ(OpenEpisode::unsavedText({}), QString());
}

TEST_F(Opening, AllWrittenWaitsForSavesStartedWhileItWaits) {
  CorvaneTesting::finished(OpenEpisode::allWritten());  // none was ever started
  auto episode = opened();
  ASSERT_TRUE(episode->apply(Edit::rename("Before"), Change::rename));
  bool done = false;
  auto waiting = [&]() -> QCoro::Task<> {
    co_await OpenEpisode::allWritten();
    done = true;
  }();
  // Committed after the wait has begun. A wait that covered only the saves known at its start
  // could end with "Before" still on the disk.
  ASSERT_TRUE(episode->apply(Edit::rename("While waiting"), Change::rename));
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_EQ(onDisk(), "While waiting");
}

// Killed right after committing, the document on the disk is one whole episode.
TEST_F(Opening, AKillRightAfterACommitLeavesAWholeDocument) {
  // The kill falls at a different point of a save each time, so several runs cover more of them.
  // The runs share one package, and a later run starts from whatever title the one before left.
  for (int run = 0; run < 5; ++run) {
    QProcess child;
    child.start(QStringLiteral(CORVANE_COMMIT_KILL), {QString::fromStdString(package.url.string())});
    ASSERT_TRUE(child.waitForStarted());
    // The child prints its line after its first commit, so output arriving means that saving has
    // begun.
    ASSERT_TRUE(child.waitForReadyRead(10000));
    child.kill();
    child.waitForFinished();
    auto bytes = package.readFile(package.document());
    ASSERT_TRUE(bytes.has_value());
    auto episode = VezuveVor::EpisodeCoding::decode(*bytes);
    ASSERT_TRUE(episode.has_value()) << episode.error().description();
    // "Talk" is right when no save landed before the kill, a "Commit" title when one did. A
    // half-written document would already have failed to decode above.
    EXPECT_TRUE(episode->title == "Talk" || episode->title.starts_with("Commit ")) << episode->title;
  }
}

struct Recovering : Opening {
  // A note and its interrupted take of `frames` frames on the track (no take file for -1).
  VezuveVor::RecordingNote interrupted(const EntityID& track, std::int64_t frames) {
    auto note = StudioTest::note(track);
    StudioTest::writeNote(package, note);
    // The take goes where the note's source says its file is, which is how recovery can match the
    // two.
    if (frames >= 0) StudioTest::interruptedTake(package.url / note.source.file, static_cast<std::uint32_t>(frames));
    return note;
  }
  bool noted(const VezuveVor::RecordingNote& note) {
    // A note still on the disk means its recording is still waiting to be settled in a saved
    // document.
    return std::filesystem::exists(*package.recordingNote(note.source.id));
  }
};

TEST_F(Recovering, ARecordingCutShortIsPutBackAndSaved) {
  const auto note = interrupted(package.read()->tracks[0].id, 4800);
  auto episode = opened();
  EXPECT_EQ(episode->notice(), EpisodeNotice::recordingRecovered);
  EXPECT_NE(episode->episode().source(note.source.id), nullptr);
  // Read with no wait for saves first, so the opening must have finished its own rewrite before it
  // returned.
  EXPECT_NE(package.read()->source(note.source.id), nullptr) << "episode.json rewritten";
  EXPECT_FALSE(noted(note));
  EXPECT_FALSE(episode->canUndo()) << "no undo step";
}

TEST_F(Recovering, WithoutAVoiceTrackANewUnnamedOneGoesFirst) {
  const VezuveVor::Track music{EntityID::make('t'), VezuveVor::Track::Kind::music, "Music", 1, 0, false, false};
  make(Episode::init(EntityID::make('e'), "No voices", 100, {music}));
  // The note names a track the episode does not have, and the only track there is music, so
  // recovery has to make a voice track for the take.
  const auto note = interrupted(EntityID::make('t'), 4800);
  auto episode = opened();
  const Episode& e = episode->episode();
  ASSERT_EQ(e.tracks.size(), 2u);
  EXPECT_EQ(e.tracks[0].kind, VezuveVor::Track::Kind::voice);
  EXPECT_EQ(e.tracks[0].name, "");
  ASSERT_EQ(e.takes.size(), 1u);
  EXPECT_EQ(e.takes[0].track, e.tracks[0].id);
  EXPECT_FALSE(noted(note));
  EXPECT_EQ(episode->notice(), EpisodeNotice::recordingRecovered);
  EXPECT_EQ(episode->noticeText(), "A recording that was cut short is back in the episode, up to its last second.");
}

TEST_F(Recovering, AnUnreadableRecordingIsToldBeforeOneAdopted) {
  const auto voice = package.read()->tracks[0].id;
  const auto good = interrupted(voice, 4800);
  const auto bad = interrupted(voice, -1);
  // A folder stands at the take's path: something is there, but it cannot be opened as audio.
  std::filesystem::create_directories(package.url / bad.source.file);  // a take that cannot be opened
  auto episode = opened();
  EXPECT_NE(episode->episode().source(good.source.id), nullptr);
  // Both outcomes happen in one opening but only one notice can stand, and the unreadable
  // recording wins. The good one is adopted all the same, and its note goes.
  EXPECT_EQ(episode->notice(), EpisodeNotice::recordingUnreadable);
  EXPECT_TRUE(noted(bad)) << "kept for next time";
  EXPECT_FALSE(noted(good));
}

// The recovery write fails: the recording is in the open episode and its note waits for the
// first save that lands; a later opening neither adds the take twice nor says anything.
TEST_F(Recovering, NotesWaitForTheFirstSaveThatLands) {
  const auto note = interrupted(package.read()->tracks[0].id, 4800);
  // Set before the opening, so the write that recovery itself makes is the first to fail.
  OpenEpisode::useFileCalls(fullDisk());
  auto episode = opened();
  EXPECT_EQ(episode->notice(), EpisodeNotice::notSaved);
  EXPECT_NE(episode->episode().source(note.source.id), nullptr);
  EXPECT_TRUE(noted(note));
  ASSERT_TRUE(episode->apply(Edit::rename("Still full"), Change::rename));
  EXPECT_FALSE(written());
  // The document on the disk still lacks the take, so losing the note now would lose the recording
  // if the episode were closed.
  EXPECT_TRUE(noted(note));
  OpenEpisode::useFileCalls(std::nullopt);
  ASSERT_TRUE(episode->apply(Edit::rename("Room again"), Change::rename));
  EXPECT_TRUE(written());
  EXPECT_FALSE(noted(note));
  // Lets the object go, so the next opening reads the document and looks for notes again instead
  // of sharing this one.
  episode.reset();
  auto again = opened();
  EXPECT_EQ(again->notice(), std::nullopt);
  EXPECT_EQ(again->episode().takes.size(), 1u);
}

// The samples of a mono file, decoded whole.
std::vector<float> decoded(const std::filesystem::path& file) {
  std::vector<float> samples, block(8192);
  auto decoder = AudioCore::Decoder::open(file);
  // A file that cannot be opened or is not mono gives no samples, which the length check in SetUp
  // then catches.
  if (!decoder || decoder->channels != 1) return {};
  // The loop ends on a read error as well as on zero frames, the end of the file. With one
  // channel, frames and samples are the same count.
  while (const auto n = decoder->read(block.data(), 8192)) {
    if (*n == 0) break;
    samples.insert(samples.end(), block.begin(), block.begin() + *n);
  }
  return samples;
}

// Takes whose hearing was cut short, in packages of their own: festival's voice says two sentences
// a second apart, and the words heard before the cut (one made-up word) end in that pause.
struct CutShort : Recovering {
  std::vector<float> said;
  std::int64_t pause = 0;
  // Read when the fixture is built, before SetUp changes it; null when the variable was not set at
  // all.
  QByteArray dataHome = qgetenv("XDG_DATA_HOME");

  void SetUp() override {
    if (!StudioAudio::Dictation::prepare("en")) GTEST_SKIP() << "pocketsphinx's English model is not installed";
    const auto first = dir.path / "first.wav", second = dir.path / "second.wav";
    if (!StudioTest::speakHeard("welcome back to the show", first, 0.3) ||
        !StudioTest::speakHeard("today we talk about making radio at home", second, 0.3))
      GTEST_SKIP() << "festival's voice or sox is missing";
    said = decoded(first);
    // The cut lies in the middle of the silence. If the first sentence had 60000 samples, pause
    // would be 84000 and the second sentence would start at 108000, so each sentence is 24000
    // samples from the cut and none is split by it.
    pause = std::int64_t(said.size()) + 24000;
    said.resize(said.size() + 48000, 0.0f);
    const auto rest = decoded(second);
    said.insert(said.end(), rest.begin(), rest.end());
    // The silence alone is 48000 samples, so this fails when the two sentences together bring no
    // more than another 48000, as when neither could be decoded.
    ASSERT_GT(said.size(), 96000u);
    // No Whisper model where the studio looks: the built-in recogniser hears the rest.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir.path / "data").string()));
  }
  void TearDown() override {
    // Null and empty differ here: a variable that was unset is unset again, not left set to
    // nothing. This runs after a skipped SetUp too.
    if (dataHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);
  }

  // A package whose take was killed while it recorded (its note and take left), or put back by an
  // earlier opening that was closed before the rest of its words were heard (no note left).
  std::pair<EpisodePackage, EntityID> cutShort(const std::string& name, bool putBackEarlier) {
    const EpisodePackage take{dir.path / "Corvane" / (name + ".corvane")};
    EXPECT_TRUE(EpisodePackage::create(take.url, Episode::makeNew("Talk", 100, 1)).has_value());
    const auto note = StudioTest::note(take.read()->tracks[0].id);
    StudioTest::writeNote(take, note);
    AudioCoreTesting::writeInterruptedTake(take.url / note.source.file, std::uint32_t(said.size()),
                                           [this](std::uint32_t i) { return said[i]; });
    // "Kept." stands in for the first sentence and is never spoken in the take. A transcript with
    // "welcome" in it would therefore prove that the part before the cut was heard a second time.
    const StudioAudio::TakeHearing::Heard kept{"en", pause, pause, {{"Kept.", 4800, 24000}}};
    StudioTest::writeText(*take.heardWords(note.source.id), kept.encoded());
    if (putBackEarlier) {
      auto episode = *take.read();
      const auto pending = StudioAudio::Recovery::pending(take, episode);
      EXPECT_EQ(pending.found.size(), 1u);
      episode = *episode.applying(pending.found.at(0).edit);
      // The document with the take is written before finish settles the note, the order a real
      // opening keeps. The kept words are left beside the take, so they alone tell the next
      // opening that there is more to hear.
      EXPECT_TRUE(take.write(episode));
      StudioAudio::Recovery::finish(note.source.id, take);
    }
    return {take, note.source.id};
  }
  static std::shared_ptr<OpenEpisode> openAt(const EpisodePackage& take) {
    auto opened = CorvaneTesting::finished(
        OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(take.url.string())), {}));
    EXPECT_TRUE(opened);
    return opened.episode;
  }
  // The transcript opens with the kept words and goes on with the rest, heard once.
  static void heardWhole(const EpisodePackage& take, const OpenEpisode& episode, const EntityID& source) {
    ASSERT_TRUE(episode.transcripts().contains(source)) << "no transcript came";
    const auto& words = episode.transcripts().at(source).words;
    ASSERT_FALSE(words.empty());
    // These checks read the open episode first, then the package, because the result must be both
    // shown and stored.
    EXPECT_EQ(words.front().text, "Kept.") << "the words kept beside the take open it";
    std::string text;
    for (const auto& word : words) text += word.text + " ";
    EXPECT_NE(text.find("radio"), std::string::npos) << "the rest heard: " << text;
    EXPECT_EQ(text.find("welcome"), std::string::npos) << "what was heard is not heard again: " << text;
    EXPECT_TRUE(take.readTranscripts({source}).contains(source)) << "stored in the package";
    EXPECT_FALSE(std::filesystem::exists(*take.heardWords(source))) << "nothing left beside the take";
  }
};

// The opening hears the rest on the thread pool while the episode says it is being heard.
TEST_F(CutShort, TheRestOfATakeCutShortWhileItWasHeardIsHeardAtTheOpening) {
  for (const bool putBackEarlier : {false, true}) {
    SCOPED_TRACE(putBackEarlier ? "put back by an earlier opening" : "killed while it recorded");
    const auto [take, source] = cutShort(putBackEarlier ? "earlier" : "killed", putBackEarlier);
    const QString folder = QString::fromStdString(take.url.string());
    std::vector<bool> told;
    // Connected before the opening, since the hearing starts during it and the first change would
    // be missed. Hearings is shared by the process and the lambda refers to told, so the
    // connection is cut by hand before told goes out of scope.
    const auto telling = QObject::connect(&Hearings::shared(), &Hearings::changed,
                                          [&] { told.push_back(Hearings::shared().heard(folder)); });
    const auto episode = openAt(take);
    ASSERT_TRUE(episode);
    ASSERT_NE(episode->episode().source(source), nullptr);
    EXPECT_TRUE(episode->hearing().contains(source)) << "heard on its own";
    // Speech recognition can take far longer than the five seconds until() allows by default.
    ASSERT_TRUE(until([&] { return episode->hearing().empty(); }, std::chrono::seconds(120)))
        << "the rest was never heard";
    QObject::disconnect(telling);
    heardWhole(take, *episode, source);
    // Exactly one change when the hearing starts and one when it ends; a repeated signal would add
    // an entry and fail.
    EXPECT_EQ(told, (std::vector<bool>{true, false})) << "the sidebar and home said it was being heard";
  }
}

// A quit while the rest is heard stores nothing and keeps the words beside the take, so the next
// opening hears it whole.
TEST_F(CutShort, AQuitWhileTheRestIsHeardKeepsTheWordsForTheNextOpening) {
  const auto [take, source] = cutShort("quit", false);
  {
    // The inner scope releases the episode, so the opening further down builds a new object and
    // has to start the hearing again.
    const auto episode = openAt(take);
    ASSERT_TRUE(episode);
    ASSERT_TRUE(episode->hearing().contains(source));
    // Emits the application's quit signal without ending the process. The direct connection runs
    // its handlers before the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // An empty set says only that the hearing has ended, not that it succeeded, so the checks
    // below look at the package.
    ASSERT_TRUE(until([&] { return episode->hearing().empty(); }, std::chrono::seconds(120)));
    EXPECT_FALSE(take.readTranscripts({source}).contains(source)) << "nothing stored";
    ASSERT_TRUE(std::filesystem::exists(*take.heardWords(source))) << "the words kept beside the take stay";
  }
  const auto again = openAt(take);
  ASSERT_TRUE(again);
  ASSERT_TRUE(until([&] { return again->hearing().empty(); }, std::chrono::seconds(120)));
  heardWhole(take, *again, source);
}

// Killed between storing a take's transcript and forgetting what was kept: the transcript stays
// as stored, never heard over, and what was kept goes.
TEST_F(Recovering, AStoredTranscriptIsNeverHeardOverByWhatWasKept) {
  const auto note = interrupted(package.read()->tracks[0].id, 4800);
  const VezuveVor::Transcript stored{"en", {{"Stored", 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}};
  ASSERT_TRUE(package.write(stored, note.source.id));
  // Both a stored transcript and kept words exist for the same source. The stored one must win,
  // even though the kept words alone would start a hearing.
  StudioTest::writeText(*package.heardWords(note.source.id),
                        StudioAudio::TakeHearing::Heard{"en", 0, 0, {{"Kept.", 0, 2400}}}.encoded());
  auto episode = opened();
  EXPECT_TRUE(episode->hearing().empty());
  // Transcripts are read in the background after the opening, so looking one up before this could
  // find nothing.
  ASSERT_TRUE(until([&] { return episode->transcriptsRead(); }));
  EXPECT_EQ(episode->transcripts().at(note.source.id), stored);
  EXPECT_FALSE(std::filesystem::exists(*package.heardWords(note.source.id)));
}

TEST_F(Opening, APreviewPlaysUntilTheNextCommit) {
  StudioTest::Studio studio;
  studio.package = package;
  studio.episode = *package.read();
  std::filesystem::create_directories(package.media());
  studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
  make(studio.episode);
  auto episode = opened();
  Player* player = episode->player();
  EXPECT_EQ(player->length(), 4800);
  Episode longer = episode->episode();
  longer.takes[0].start = 48000;
  episode->preview(longer);
  // The preview is what the player has loaded: 48000 + 4800 = 52800 frames. The player's length
  // stays that of the committed episode, 4800.
  EXPECT_EQ(player->loadedLength(), 52800);
  EXPECT_EQ(player->length(), 4800);
  ASSERT_TRUE(episode->apply(Edit::rename("Committed"), Change::rename));
  // The rename does not touch the take, yet any commit loads the committed episode again, so the
  // loaded length falls back to 4800.
  EXPECT_EQ(player->loadedLength(), 4800) << "the preview is dropped";
  // The same move made as an edit now changes the committed length too.
  ASSERT_TRUE(episode->apply(Edit::setTake(longer.takes[0]), Change::move));
  EXPECT_EQ(player->length(), 52800);
}

TEST_F(Opening, TranscriptsReadAddedAndRespelled) {
  const auto source = EntityID::make('s');
  Episode e = *package.read();
  const VezuveVor::Transcript onDisk{"en", {{"Kwinn", 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}};
  ASSERT_TRUE(package.write(onDisk, source));
  e.sources.push_back({source, VezuveVor::Source::Kind::recording, "media/a.caf", 1, 4800, "a", std::nullopt});
  make(e);
  // Made directly, so that nothing runs between the start of the read and the added transcript.
  auto episode = std::make_unique<OpenEpisode>(package, e, std::nullopt, OpenEpisode::OnChange{});
  const VezuveVor::Transcript added{"en", {{"Added", 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}};
  EXPECT_FALSE(episode->transcriptsRead());
  // The read will still find "Kwinn" on the disk when it finishes. It must not replace the newer
  // transcript, which the check after the wait proves.
  episode->add(added, source);  // while the first read still runs
  ASSERT_TRUE(until([&] { return episode->transcriptsRead(); }));
  EXPECT_EQ(episode->transcripts().at(source), added);
  const auto version = episode->transcriptsVersion();
  // No names were set before, so an empty set is no change and the version stays.
  episode->setNames({});
  EXPECT_EQ(episode->transcriptsVersion(), version) << "the same names";
  // Maps the word as heard to the spelling shown. The version rises by exactly one for the whole
  // respelling.
  episode->setNames({{"Added", "Adele"}});
  EXPECT_EQ(episode->transcriptsVersion(), version + 1);
  EXPECT_EQ(episode->transcripts().at(source).words[0].text, "Adele");
}

}  // namespace
