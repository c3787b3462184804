// The open episode over a package in a temporary library: one object per package, changes as
// named undo steps, saves chained per package, notices of failed saves and of recordings put
// back, transcripts, and the quit's wait for saves.
#include "EpisodeTesting.hpp"
#include "OpenEpisode.hpp"
#include "RecordingSupport.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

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

struct Opening : testing::Test {
  StudioTest::TempDir dir;
  EpisodePackage package{dir.path / "Corvane" / "e.corvane"};
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(package.url.string()));
  std::vector<std::string> heard;  // titles the change callback was given

  Opening() {
    OpenEpisode::useEngines(fakeOutput());
    make(Episode::makeNew("Talk", 100, 1));
  }
  ~Opening() override {
    CorvaneTesting::finished(OpenEpisode::allWritten());
    OpenEpisode::useFileCalls(std::nullopt);
  }
  void make(const Episode& episode) { ASSERT_TRUE(EpisodePackage::create(package.url, episode).has_value()); }
  OpenEpisode::Opened open() {
    return CorvaneTesting::finished(OpenEpisode::open(url, [this](const Episode& e) { heard.push_back(e.title); }));
  }
  std::shared_ptr<OpenEpisode> opened() {
    auto result = open();
    EXPECT_TRUE(result) << (result ? "" : result.error->description());
    return result.episode;
  }
  std::string onDisk() {
    auto episode = package.read();
    return episode ? episode->title : "unreadable: " + episode.error().description();
  }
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
  again.episode.reset();
  first.reset();
  auto fresh = opened();
  EXPECT_EQ(fresh->episode().title, "Renamed") << "read anew";
}

TEST_F(Opening, AnUnreadableDocumentFailsAsDamaged) {
  std::filesystem::remove(package.document());
  auto result = open();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error, VezuveVor::DocumentError::damaged("read failed: errno 2"));
  std::ofstream(package.document()) << "{\"format\": 99}";
  result = open();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error, VezuveVor::DocumentError::newerFormat(99));
}

TEST_F(Opening, EveryKindOfChangeIsOneStepWithItsTitles) {
  auto episode = opened();
  QSignalSpy steps(episode.get(), &OpenEpisode::historyChanged);
  for (const Change change : allChanges()) {
    ASSERT_TRUE(episode->apply(Edit::rename(caseName(change).toStdString()), change));
    EXPECT_EQ(episode->undoTitle(), undoTitle(change));
  }
  EXPECT_EQ(heard.size(), std::size_t{changeCount});
  EXPECT_EQ(heard.back(), "scene");
  for (auto change = allChanges().rbegin(); change != allChanges().rend(); ++change) {
    episode->undo();
    EXPECT_EQ(episode->redoTitle(), redoTitle(*change));
  }
  EXPECT_EQ(episode->episode().title, "Talk");
  EXPECT_FALSE(episode->canUndo());
  episode->redo();
  EXPECT_EQ(episode->episode().title, "rename");
  EXPECT_EQ(steps.count(), 2 * changeCount + 1);
  EXPECT_TRUE(written());
  EXPECT_EQ(onDisk(), "rename");
}

TEST_F(Opening, ARefusedEditOrAnEmptyUndoDoesNothing) {
  auto episode = opened();
  QSignalSpy steps(episode.get(), &OpenEpisode::historyChanged);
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
  calls.rename = [this, &landed](int dir, const char* from, const char* to) {
    const int result = ::renameat(dir, from, dir, to);
    landed.push_back(onDisk());
    return result;
  };
  OpenEpisode::useFileCalls(calls);
  auto episode = opened();
  for (const char* title : {"One", "Two", "Three"}) ASSERT_TRUE(episode->apply(Edit::rename(title), Change::rename));
  EXPECT_TRUE(written());
  EXPECT_EQ(landed, (std::vector<std::string>{"One", "Two", "Three"})) << "never overlapping, in commit order";
  EXPECT_EQ(onDisk(), "Three");
}

TEST_F(Opening, AFailedSaveIsNoticedUntilALaterOneLands) {
  auto episode = opened();
  OpenEpisode::useFileCalls(fullDisk());
  ASSERT_TRUE(episode->apply(Edit::rename("Lost"), Change::rename));
  EXPECT_FALSE(written());
  EXPECT_EQ(episode->notice(), EpisodeNotice::notSaved);
  EXPECT_EQ(episode->noticeText(), "The last change couldn't be saved. Check that the disk has room.");
  EXPECT_EQ(episode->episode().title, "Lost") << "the change stays in memory";
  OpenEpisode::useFileCalls(std::nullopt);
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
  const QStringList still = CorvaneTesting::finished(OpenEpisode::retryFailedSaves());
  EXPECT_EQ(attempts, 2);
  ASSERT_EQ(still.size(), 1);
  EXPECT_EQ(OpenEpisode::unsavedText(still),
            "The last change to e.corvane couldn't be saved. Check that the disk has room, then quit again.");
  OpenEpisode::useFileCalls(std::nullopt);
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
  ASSERT_TRUE(episode->apply(Edit::rename("While waiting"), Change::rename));
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_EQ(onDisk(), "While waiting");
}

// Killed right after committing, the document on the disk is one whole episode.
TEST_F(Opening, AKillRightAfterACommitLeavesAWholeDocument) {
  for (int run = 0; run < 5; ++run) {
    QProcess child;
    child.start(QStringLiteral(CORVANE_COMMIT_KILL), {QString::fromStdString(package.url.string())});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(10000));
    child.kill();
    child.waitForFinished();
    auto bytes = package.readFile(package.document());
    ASSERT_TRUE(bytes.has_value());
    auto episode = VezuveVor::EpisodeCoding::decode(*bytes);
    ASSERT_TRUE(episode.has_value()) << episode.error().description();
    EXPECT_TRUE(episode->title == "Talk" || episode->title.starts_with("Commit ")) << episode->title;
  }
}

struct Recovering : Opening {
  // A note and its interrupted take of `frames` frames on the track (no take file for -1).
  VezuveVor::RecordingNote interrupted(const EntityID& track, std::int64_t frames) {
    auto note = StudioTest::note(track);
    StudioTest::writeNote(package, note);
    if (frames >= 0) StudioTest::interruptedTake(package.url / note.source.file, static_cast<std::uint32_t>(frames));
    return note;
  }
  bool noted(const VezuveVor::RecordingNote& note) {
    return std::filesystem::exists(*package.recordingNote(note.source.id));
  }
};

TEST_F(Recovering, ARecordingCutShortIsPutBackAndSaved) {
  const auto note = interrupted(package.read()->tracks[0].id, 4800);
  auto episode = opened();
  EXPECT_EQ(episode->notice(), EpisodeNotice::recordingRecovered);
  EXPECT_NE(episode->episode().source(note.source.id), nullptr);
  EXPECT_NE(package.read()->source(note.source.id), nullptr) << "episode.json rewritten";
  EXPECT_FALSE(noted(note));
  EXPECT_FALSE(episode->canUndo()) << "no undo step";
}

TEST_F(Recovering, WithoutAVoiceTrackANewUnnamedOneGoesFirst) {
  const VezuveVor::Track music{EntityID::make('t'), VezuveVor::Track::Kind::music, "Music", 1, 0, false, false};
  make(Episode::init(EntityID::make('e'), "No voices", 100, {music}));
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
  std::filesystem::create_directories(package.url / bad.source.file);  // a take that cannot be opened
  auto episode = opened();
  EXPECT_NE(episode->episode().source(good.source.id), nullptr);
  EXPECT_EQ(episode->notice(), EpisodeNotice::recordingUnreadable);
  EXPECT_TRUE(noted(bad)) << "kept for next time";
  EXPECT_FALSE(noted(good));
}

// The recovery write fails: the recording is in the open episode and its note waits for the
// first save that lands; a later opening neither adds the take twice nor says anything.
TEST_F(Recovering, NotesWaitForTheFirstSaveThatLands) {
  const auto note = interrupted(package.read()->tracks[0].id, 4800);
  OpenEpisode::useFileCalls(fullDisk());
  auto episode = opened();
  EXPECT_EQ(episode->notice(), EpisodeNotice::notSaved);
  EXPECT_NE(episode->episode().source(note.source.id), nullptr);
  EXPECT_TRUE(noted(note));
  ASSERT_TRUE(episode->apply(Edit::rename("Still full"), Change::rename));
  EXPECT_FALSE(written());
  EXPECT_TRUE(noted(note));
  OpenEpisode::useFileCalls(std::nullopt);
  ASSERT_TRUE(episode->apply(Edit::rename("Room again"), Change::rename));
  EXPECT_TRUE(written());
  EXPECT_FALSE(noted(note));
  episode.reset();
  auto again = opened();
  EXPECT_EQ(again->notice(), std::nullopt);
  EXPECT_EQ(again->episode().takes.size(), 1u);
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
  EXPECT_EQ(player->loadedLength(), 52800);
  EXPECT_EQ(player->length(), 4800);
  ASSERT_TRUE(episode->apply(Edit::rename("Committed"), Change::rename));
  EXPECT_EQ(player->loadedLength(), 4800) << "the preview is dropped";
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
  episode->add(added, source);  // while the first read still runs
  ASSERT_TRUE(until([&] { return episode->transcriptsRead(); }));
  EXPECT_EQ(episode->transcripts().at(source), added);
  const auto version = episode->transcriptsVersion();
  episode->setNames({});
  EXPECT_EQ(episode->transcriptsVersion(), version) << "the same names";
  episode->setNames({{"Added", "Adele"}});
  EXPECT_EQ(episode->transcriptsVersion(), version + 1);
  EXPECT_EQ(episode->transcripts().at(source).words[0].text, "Adele");
}

}  // namespace
