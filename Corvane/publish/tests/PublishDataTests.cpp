// The publish stage's model as the episode screen makes it: its release folder by show and
// episode, and whether the files in it are current with the episode document; the file-safe
// names those folders take.
#include "Desk.hpp"
#include "EpisodesFolder.hpp"
#include "ExportMessage.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "PublishData.hpp"
#include "PublishPackage.hpp"
#include "FakeSocial.hpp"
#include "PublishTexts.hpp"
#include "SocialAccountItem.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

// Members are initialised in declaration order, so the paths and the setup are ready before the
// constructor body uses them; a path declared above the folder it reads from would be built from
// an object that does not exist yet. On the way out the order turns round: the open episode is let
// go before its folder.
class Publishing : public ::testing::Test {
 protected:
  Publishing() {
    // The engine factory is replaced before the open below, so the episode opens over the fake
    // engine and needs no sound device.
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    QDir().mkpath(library);
    // The colon, the slash and the trailing dots are there on purpose: the folder-name test
    // expects this very title to come out as "Why we start stop".
    const auto episode = VezuveVor::Episode::makeNew("Why we: start/stop...", 0, 1);
    const std::filesystem::path url = std::filesystem::path(library.toStdString()) / "e.corvane";
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(url, episode));
    // Opening gives its result later; finished waits for it, so a test body starts with the
    // episode in hand.
    open = CorvaneTesting::finished(OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {}))
               .episode;
  }

  // The document lies inside the episode's package, and its modification time is what the release
  // files are measured against.
  QString document() const { return QDir(open->packagePath()).filePath(u"episode.json"_s); }

  // Writes a file into the folder, modified at the given offset from the document's time.
  void put(const QString& folder, const QString& name, int seconds) {
    // A failed ASSERT in this helper returns from the helper only, and the calling test runs on.
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // The file is closed after the write and opened again before its time is set, so a late flush
    // cannot put the present time over the chosen one. ReadWrite keeps the content where WriteOnly
    // would empty it, and setFileTime needs an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QFileInfo(document()).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
  }

  // Removed only once the episode's saves and its opening's pooled work have ended.
  CorvaneTesting::EpisodesFolder dir;
  QString library = QDir(dir.path()).filePath(u"Music/Corvane"_s);
  QString exports = QDir(library).filePath(u"Exports"_s);
  // The setup starts with no show added; a test that needs a named show adds it itself.
  StudioSetup setup{library, nullptr};
  std::shared_ptr<OpenEpisode> open;
};

}  // namespace

// The path has two parts under the exports folder, the show's and the episode's. The episode's
// part is "Episode 12" when a number is given and otherwise comes from the title.
TEST_F(Publishing, TheReleaseFolderIsNamedByShowAndEpisode) {
  // With no show added the first part is "Corvane". In the title the colon goes, the slash becomes
  // a space and the dots at the end are dropped.
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).folder(),
            QDir(exports).filePath(u"Corvane/Why we start stop"_s));
  // The slash must become a space here, since left as it is it would split the show's name into
  // two folder levels.
  setup.add(u"Night/Shift"_s, StudioSetup::People::solo);
  EXPECT_EQ(PublishData(open, &setup, 12, exports, {}).folder(), QDir(exports).filePath(u"Night Shift/Episode 12"_s));
  // Cleaning takes everything out of this show name, and out of the title given on the next line,
  // so both parts of the path need something to stand in for them.
  setup.add(u"..."_s, StudioSetup::People::solo);
  ASSERT_TRUE(open->apply(VezuveVor::Edit::rename(":/."), Change::rename));
  // Names with nothing file-safe in them never make the folder the show's or the exports'.
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).folder().count(u'/'),
            QDir(exports).filePath(u"a/b"_s).count(u'/'));
}

TEST_F(Publishing, StartsMadeOnlyWhenEveryFileIsNewerThanTheDocument) {
  const QString folder = PublishData(open, &setup, std::nullopt, exports, {}).folder();
  // With no state given, the model works out its starting state from the disk when it is made, so
  // each check here builds a new one.
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state().kind, PublishData::Kind::ready) << "no folder";
  QDir().mkpath(folder);
  // A rule that asks something of every file holds by default when there are none, so the empty
  // folder has to be ruled out on its own.
  EXPECT_FALSE(PublishData::isCurrent(folder, document())) << "an empty folder";
  // The release files share a base name made from the look, and the model tells its own files from
  // others by it, so the test has to use the same function.
  const QString base = HostFiles::baseName(PublishData(open, &setup, std::nullopt, exports, {}).look());
  // Offset 0 gives the file exactly the document's time, which still counts as current: the
  // comparison is "not older", not "strictly newer".
  put(folder, base + u".mp3"_s, 0);
  // An hour older than the document, yet the folder stays current, because hidden files are left
  // out of the check.
  put(folder, u".hidden"_s, -3600);
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state(),
            (PublishData::State{PublishData::Kind::made, folder}));
  // Another episode's files in that folder are not this episode's release.
  put(folder, u"Another talk.mp3"_s, 0);
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state().kind, PublishData::Kind::ready);
  // Taken away again so that the next result can come only from the age of the file added below.
  QFile::remove(QDir(folder).filePath(u"Another talk.mp3"_s));
  // One file ten seconds older than the document is enough to undo the made state, although the
  // MP3 beside it is still current.
  put(folder, base + u".wav"_s, -10);
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}).state().kind, PublishData::Kind::ready);
  EXPECT_FALSE(PublishData::isCurrent(folder, QDir(folder).filePath(u"no-document.json"_s)));
  // A state given is kept as given.
  EXPECT_EQ(PublishData(open, &setup, std::nullopt, exports, {}, PublishData::State{}).state().kind,
            PublishData::Kind::ready);
}

namespace {

using PublishTest::second;

// A player of the test's own: a clock it moves by hand, playing or not.
struct FakeHead {
  // Lengths and positions are in frames, as the tests below show: 20 seconds of preview span
  // 960,000 of them, which is 48,000 a second.
  std::int64_t length = 0;
  std::int64_t at = 0;
  bool playing = false;
  std::vector<std::int64_t> seeks;
  int pauses = 0;
  // The functions capture this, so the object must stay where it is while the model reads from it;
  // a copy would move a clock the model does not see.
  PublishData::Playhead head() {
    return {[this] { return length; }, [this] { return at; }, [this] { return playing; },
            [this](std::int64_t frame) {
              // A seek is noted and also obeyed, so the next position read already gives the
              // sought frame.
              seeks.push_back(frame);
              at = frame;
            },
            [this] { playing = true; }, [this] {
              // Pauses asked for by the model are counted. A test that clears playing directly
              // leaves the count alone, which imitates a player that stopped by itself.
              playing = false;
              ++pauses;
            }};
  }
};

struct Stage : PublishTest::Episode {
  explicit Stage(std::string title = "Night sounds", bool transcript = true) : Episode(std::move(title), transcript) {}
  // Each call builds a new model over the same episode and folders, as if the stage were opened
  // again. Without a state the model reads its own from the disk; with one, a test can show any
  // state without exporting. The reveal function captures this, so the stage must outlive its
  // models, which declaring it first takes care of.
  std::unique_ptr<PublishData> model(std::optional<PublishData::State> state = std::nullopt) {
    auto data = std::make_unique<PublishData>(open, &setup, 12, QString::fromStdString(exports.string()),
                                              QString::fromStdString(movies.string()), state,
                                              [this](const QUrl& url, Reveal::Done done) {
                                                revealed.push_back(url);
                                                // The answer comes inside the call itself, so a test
                                                // can read the folder's title right after a press
                                                // without waiting.
                                                done(folderOpens);
                                              });
    // The audio step is the real one and writes real files; the video step is the tests' own.
    data->setSteps({&ExportData::exportNow, PublishTest::testVideo()});
    return data;
  }
  std::vector<QUrl> revealed;
  bool folderOpens = true;  // what the file manager answers
};

// Waits while the event loop keeps running, so results handed back to the main thread can arrive.
// It is true for any end, made, failed or ready, so callers check the kind afterwards; after two
// minutes still making it gives false.
bool ended(PublishData& data) {
  return QTest::qWaitFor([&] { return data.state().kind != PublishData::Kind::making; }, 120000);
}

}  // namespace

TEST(PublishState, ProgressMovesInStepsOfOnePercentAndOnlyWhileMaking) {
  Stage stage;
  auto data = stage.model(PublishData::State{PublishData::Kind::making});
  // Each pair is a report and the value kept after it. From 0, 0.004 is less than a point and is
  // dropped, and 0.012 is taken. Then 0.015 is only 0.003 further and 0.005 goes back, so both are
  // dropped. The last report is just 0.001 beyond 0.999 but is taken, because the end has to show
  // as full.
  const std::pair<double, double> steps[] = {{0.004, 0}, {0.012, 0.012}, {0.015, 0.012}, {0.005, 0.012},
                                             {0.5, 0.5}, {0.999, 0.999}, {1.0, 1.0}};
  for (const auto& [report, kept] : steps) {
    data->progressed(report);
    EXPECT_DOUBLE_EQ(data->state().done, kept) << report;
  }
  auto made = stage.model(PublishData::State{PublishData::Kind::made, u"/x"_s});
  // A report that comes in late must not touch a finished state, neither its kind nor its folder.
  made->progressed(1.0);
  EXPECT_EQ(made->state(), (PublishData::State{PublishData::Kind::made, u"/x"_s}));
}

TEST(PublishState, AnExportMakesTheFolderRevealsItAndReopensMade) {
  Stage stage;
  auto data = stage.model();
  data->setPicking(true);
  std::vector<double> seen;
  // Notes the progress at each change while making, to check below both where it starts and how
  // far apart the steps are.
  QObject::connect(data.get(), &PublishData::stateChanged, [&] {
    if (data->state().kind == PublishData::Kind::making) seen.push_back(data->state().done);
  });
  data->exportFiles();
  // Read before the event loop has run: the state turns to making inside the call, which is what
  // lets the second press below be ignored.
  EXPECT_EQ(data->state().kind, PublishData::Kind::making);
  EXPECT_FALSE(data->picking()) << "an export closes the release choices";
  data->exportFiles();  // ignored while making
  ASSERT_TRUE(ended(*data));
  ASSERT_EQ(data->state().kind, PublishData::Kind::made) << data->state().failure.toStdString();
  EXPECT_EQ(data->state().folder, data->folder());
  // One entry exactly, although exportFiles was called twice.
  EXPECT_EQ(stage.revealed, std::vector<QUrl>{QUrl::fromLocalFile(data->folder())});
  EXPECT_TRUE(data->shownInFileManager());
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.front(), 0);
  // Two neighbours must differ by at least 0.01, which also rules out going back; only the step
  // that reaches 1 may be shorter.
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_TRUE(seen[i] >= 1 || seen[i] - seen[i - 1] >= 0.01) << seen[i - 1] << " then " << seen[i];
  // This model is given no state, so it has to recognise the files just written by their names and
  // times.
  EXPECT_EQ(stage.model()->state().kind, PublishData::Kind::made) << "a stage reopened finds the files made";
}

TEST(PublishState, FailuresSayWhyAndAnotherExportStartsAgain) {
  Stage stage;
  auto data = stage.model();
  // The audio step is swapped for one that fails at once with a known error, so the message shown
  // can be compared exactly.
  data->setSteps({[](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                     const StudioAudio::ExportProgressHandler&, std::stop_token)
                      -> std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError> {
                    return std::unexpected(StudioAudio::ExportError::nothing());
                  },
                  PublishTest::testVideo()});
  data->exportFiles();
  ASSERT_TRUE(ended(*data));
  // The whole state is compared: a failure carries no folder and no progress, only its text.
  EXPECT_EQ(data->state(),
            (PublishData::State{PublishData::Kind::failed, {}, 0, exportMessage(StudioAudio::ExportError::nothing())}));
  data->setSteps({&ExportData::exportNow, {}});  // a video step that fails
  // A failed state does not block the next export, and pressing again goes straight back to
  // making.
  data->exportFiles();
  EXPECT_EQ(data->state().kind, PublishData::Kind::making);
  ASSERT_TRUE(ended(*data));
  EXPECT_EQ(data->state(), (PublishData::State{PublishData::Kind::failed, {}, 0, PublishTexts::notMade}));
  // Covers both failures above: neither showed a folder nor left one at the release path.
  EXPECT_TRUE(stage.revealed.empty());
  EXPECT_FALSE(fs::exists(fs::path(data->folder().toStdString()))) << "a failed export is never shown as made";
}

TEST(PublishState, AQuitCancelsTheExportWaitsAndKeepsTheEarlierFolder) {
  Stage stage;
  Desk desk;
  auto data = stage.model();
  // The desk has to know the model before the export, since it is the desk that a quit asks to
  // finish what is still running.
  data->setDesk(&desk);
  data->exportFiles();
  // A first complete export puts a real release in place, which the cancelled one must then leave
  // alone.
  ASSERT_TRUE(ended(*data));
  ASSERT_EQ(data->state().kind, PublishData::Kind::made);
  const QString notes = QDir(data->folder()).filePath(u"Show notes.txt"_s);
  const QDateTime written = QFileInfo(notes).lastModified();
  // Atomic because the video step sets it on another thread while the test waits on this one.
  std::atomic<bool> videoStarted = false;
  // This step goes on until it is asked to stop, so the quit is certain to meet an export under
  // way. It ends with the cancelled failure, which the model must not treat like an ordinary one.
  data->setSteps({&ExportData::exportNow,
                  [&](const HostFiles::Source&, const fs::path&, const fs::path&, const fs::path&, const QString&,
                      const HostFiles::Progress&,
                      std::stop_token stop) -> std::expected<std::vector<fs::path>, HostFiles::Failure> {
                    videoStarted = true;
                    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return std::unexpected(HostFiles::Failure{HostFiles::Failure::Kind::cancelled, std::nullopt, {}});
                  }});
  data->exportFiles();
  // The running export is registered with the desk as soon as it starts, and is gone from it again
  // after the quit.
  EXPECT_TRUE(desk.hasEndings());
  // Without this wait the quit could come before the video step has begun, and the test would no
  // longer cover a stop in the middle of it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return videoStarted.load(); }, 60000));
  CorvaneTesting::finished(desk.finishForQuit());
  // A cancelled export goes back to ready and not to failed, so no failure text is left behind.
  EXPECT_EQ(data->state().kind, PublishData::Kind::ready);
  EXPECT_FALSE(desk.hasEndings());
  EXPECT_EQ(QFileInfo(notes).lastModified(), written) << "the earlier folder stays as it was";
  // Lists the show's folder with hidden entries included, so a half-made working folder left
  // beside the release would show up too.
  EXPECT_EQ(QDir(QFileInfo(data->folder()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"Episode 12"_s});
}

TEST(PublishChecks, TheRowsSayWhatIsReady) {
  Stage stage;
  auto data = stage.model();
  using Check = PublishData::Check;
  auto rows = data->checks();
  ASSERT_EQ(rows.size(), 5u);
  // The standard target is written as a whole number; a target set by hand, as below, is shown
  // with one decimal.
  EXPECT_EQ(rows[0], (Check{u"Loudness \u221216 LUFS, peak \u22121 dBTP"_s, u"The level Apple Podcasts asks for"_s,
                            true, false}))
      << "an episode without settings is finished to the standard target";
  EXPECT_EQ(rows[1], (Check{u"Cover 3000 \u00D7 3000"_s, u"Text readable at 55 px"_s, true, false}));
  EXPECT_EQ(rows[2], (Check{u"Chapters and transcript"_s, u"2 chapters, word-timed transcript"_s, true, false}));
  EXPECT_EQ(rows[3], (Check{u"YouTube thumbnail 1920 \u00D7 1080"_s, u"Made from the cover"_s, true, false}));
  EXPECT_EQ(rows[4], (Check{u"Explicit content"_s, u"Marked clean"_s, true, true}));

  // The target is kept in hundredths, so -1400 reads as −14.0 LUFS. The row is not ok because this
  // differs from the −16 asked for, and its detail then says where to set it.
  stage.open->setSound([](VezuveVor::StudioSound& sound) {
    sound.loudness = true;
    sound.target = -1400;
  });
  EXPECT_EQ(data->checks()[0], (Check{u"Loudness \u221214.0 LUFS, peak \u22121 dBTP"_s,
                                      u"Podcast apps ask for \u221216 LUFS: Mix's Finish for sets it"_s, false, false}));
  // With loudness finishing off, the target stored above no longer counts and the title names no
  // level.
  stage.open->setSound([](VezuveVor::StudioSound& sound) { sound.loudness = false; });
  EXPECT_EQ(data->checks()[0].title, u"Loudness as mixed"_s);

  // Six words still count as readable on the cover and seven do not. The blank title passes
  // because the cover then shows "Untitled episode", which is two words.
  const std::pair<const char*, bool> titles[] = {
      {"one two three four five six", true}, {"one two three four five six seven", false}, {"   ", true}};
  for (const auto& [title, ok] : titles) {
    ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::rename(title), Change::rename));
    EXPECT_EQ(data->checks()[1].ok, ok) << title;
  }
  EXPECT_EQ(data->look().title, u"Untitled episode"_s) << "a blank title";

  // The packaging is copied, changed and set as a whole. The same copy is used again further down,
  // so each later edit keeps the ones before it: the chapters stay cleared when the cover is
  // added.
  VezuveVor::Packaging packaging = stage.open->episode().packaging;
  packaging.chapters = {{0, "Only"}};
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setPackaging(packaging), Change::package));
  EXPECT_EQ(data->checks()[2].detail, u"One chapter, word-timed transcript"_s);
  packaging.chapters.clear();
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setPackaging(packaging), Change::package));
  // What makes chapters here: the takes of the plan's parts, or the Producer on a ready brain;
  // with neither, the check says nothing can.
  VezuveVor::Rundown rundown = stage.open->episode().rundown;
  // The message checked next depends on the plan having no parts, so this is made sure of first.
  ASSERT_TRUE(rundown.parts.empty());
  EXPECT_EQ(data->checks()[2].detail, u"Nothing here makes chapters: no take follows a part of the plan and no brain "
                                      u"is ready. Choose one in Settings."_s);
  // A single part in the plan, even with nothing recorded for it, changes the advice from "nothing
  // can make chapters" to recording the parts.
  rundown.parts.push_back({VezuveVor::EntityID::make('p'), "Opening", {}, {}, {}});
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setRundown(rundown), Change::plan));
  EXPECT_EQ(data->checks()[2].detail, u"No chapters yet: record the plan's parts on Record, or choose a brain in "
                                      u"Settings for the Producer to write them"_s);
  bool ready = true;
  // The function reads ready by reference, so the test can change the answer without setting the
  // writer again. A ready writer comes before the plan: the part added above is still there, yet
  // the detail now names the Producer.
  data->setWriter([&] { return ready; });
  EXPECT_EQ(data->checks()[2].detail, u"No chapters yet: the Producer writes them on Package"_s);
  ready = false;
  packaging.cover = VezuveVor::CoverLook{"forest", "inter", "media/art.png"};
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setPackaging(packaging), Change::package));
  rows = data->checks();
  // The label row goes in before the explicit row, which moves from index 4 to 5. Code that wants
  // the explicit row should take the last one, not a fixed index.
  ASSERT_EQ(rows.size(), 6u) << "generated artwork is labelled";
  EXPECT_EQ(rows[4].title, u"AI video is labelled"_s);
  EXPECT_TRUE(rows[5].toggles);

  // A missing transcript is reported first, whatever the chapters are.
  Stage silent("Quiet", false);
  EXPECT_EQ(silent.model()->checks()[2].detail, u"No transcript yet: Edit makes one"_s) << "even with chapters";
}

TEST(PublishChecks, LookAndExplicitAreOneUndoStepEach) {
  Stage stage;
  auto data = stage.model();
  const auto look = stage.open->episode().release.look;
  data->chooseLook(look);
  EXPECT_FALSE(stage.open->canUndo()) << "the same look adds no step";
  // Picks a look that differs from the stored one whatever the default is, so the choice below is
  // a real change.
  const auto other = look == VezuveVor::Release::Look::captions ? VezuveVor::Release::Look::chapters
                                                                : VezuveVor::Release::Look::captions;
  data->chooseLook(other);
  EXPECT_EQ(stage.open->episode().release.look, other);
  EXPECT_EQ(stage.open->history().undoName(), Change::release);
  const bool before = stage.open->episode().release.explicit_;
  data->toggleExplicit();
  EXPECT_EQ(data->checks().back().detail, before ? u"Marked clean"_s : u"Marked explicit"_s);
  // Switching back is a step of its own and does not cancel the first, although the value ends
  // where it began.
  data->toggleExplicit();
  EXPECT_EQ(stage.open->episode().release.explicit_, before);
  // Takes back the second switch only, so the value is the opposite of the first one again.
  stage.open->undo();
  EXPECT_EQ(stage.open->episode().release.explicit_, !before);
  // This undo takes back the first switch and the next one the look, which leaves the history
  // empty.
  stage.open->undo();
  stage.open->undo();
  EXPECT_EQ(stage.open->episode().release.look, look) << "three steps in all";
  EXPECT_FALSE(stage.open->canUndo());
}

TEST(PublishClips, ClipsReadyCountsTheirNumbers) {
  Stage stage;
  auto data = stage.model();
  EXPECT_EQ(data->clipsReady(), 0) << "no folder";
  // Clips are looked for under the movies folder, not the exports, by the same show and episode
  // names.
  const fs::path folder = stage.movies / "Corvane" / "Episode 12";
  fs::create_directories(folder);
  // Clip 1 in two sizes counts once and clip 2 adds one more, which makes 2. The text file is no
  // clip, and Hook.mp4 has no number in front, so neither is counted.
  for (const char* name : {"1 Intro (9x16).mp4", "1 Intro (1x1).mp4", "2 Hook (16x9).mp4", "notes.txt", "Hook.mp4"})
    QFile(QString::fromStdString((folder / name).string())).open(QIODevice::WriteOnly);
  EXPECT_EQ(data->clipsReady(), 2);
}

TEST(PublishPreview, PlaysTwentySecondsFromThePickedMomentOrAThird) {
  Stage stage;
  auto data = stage.model();
  FakeHead head;
  head.length = 4'320'000;
  data->setPlayhead(head.head());
  // A short tick has the model look at the player often, so the waits below end quickly.
  data->setTick(5);
  // No moment is picked yet, so the preview starts at a third: 4,320,000 / 3 = 1,440,000.
  EXPECT_EQ(data->previewStart(), 1'440'000);
  data->startPreview();
  EXPECT_TRUE(data->previewing());
  EXPECT_EQ(head.seeks, std::vector<std::int64_t>{1'440'000});
  // The player counts from the start of the episode and previewAt from the start of the preview:
  // 1,488,000 - 1,440,000 = 48,000.
  head.at = 1'440'000 + 48'000;
  ASSERT_TRUE(QTest::qWaitFor([&] { return data->previewAt() == 48'000; }, 5000));
  // Twenty seconds are 960,000 frames, and 1,440,000 + 960,000 = 2,400,000. The model notices the
  // end on its own tick and pauses the player itself.
  head.at = 2'400'000;  // the end of the 20 seconds
  ASSERT_TRUE(QTest::qWaitFor([&] { return !data->previewing(); }, 5000));
  EXPECT_EQ(data->previewAt(), 48'000) << "the position is kept";
  EXPECT_EQ(head.pauses, 1);
  data->stopPreview();
  EXPECT_EQ(head.pauses, 1) << "stopping a stopped preview does nothing";

  // The player stopping ends the preview too.
  data->startPreview();
  // Only the flag is cleared, with no pause asked for, so the model has to find out from the
  // player that it stopped.
  head.playing = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !data->previewing(); }, 5000));

  // With a length of 0 there is nothing to play, so the start is refused at once and no wait is
  // needed.
  head.length = 0;
  data->startPreview();
  EXPECT_FALSE(data->previewing()) << "an empty episode has no preview";

  // A picked moment gives the start; the chapter and the caption follow the position.
  head.length = 4 * second;
  VezuveVor::Episode document = stage.open->episode();
  VezuveVor::Moment moment{VezuveVor::EntityID::make('v'), 2 * second, 3 * second, "M", 90, true,
                           VezuveVor::Moment::Behind::cover, VezuveVor::Moment::Captions::word,
                           {VezuveVor::Moment::Size::vertical}};
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setMoments({moment}), Change::clips));
  // The picked moment's start wins over the third, which would lie at about 1.33 of the 4 seconds.
  EXPECT_EQ(data->previewStart(), 2 * second);
  // The chapter's number counts from 1. Its blank title is passed on as an empty string here; the
  // heading puts a name in its place.
  EXPECT_EQ(data->previewChapter(), (PublishData::Chapter{2, QString()})) << "at a chapter's exact start";
  const auto line = data->previewLine();
  // The caption is optional, so it has to be asserted before it is read below.
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->isEmpty());
}

namespace {

// A value that is not a map gives an empty one, so a missing row or key ends in a failed
// comparison and not in a crash.
QVariantMap map(const QVariant& value) { return value.toMap(); }

// The host files card's chips by their labels, a tick before each one ready to go, one a line.
std::string chips(const PublishData& data) {
  // The ticks become part of the text, so one comparison covers the labels, their order and which
  // of them are ready.
  QStringList shown;
  for (const auto& chip : map(data.hostFilesView())["chips"].toList())
    shown << (map(chip)["ready"].toBool() ? u"\u2713 "_s : QString()) + map(chip)["label"].toString();
  return shown.join(u'\n').toStdString();
}

std::string lines(const QStringList& texts) { return texts.join(u'\n').toStdString(); }

// Tuesday 15 December 2026, 10:00 in New York.
constexpr ReleaseTime::Moment tuesdayMorning = 1797346800.0 * 1000;
// The zone and the locale are fixed so that the texts expected below do not depend on the
// machine's own settings.
const ReleaseTime::Zone newYork{"America/New_York", "en_US"};

// The model with the social rows the fake backend lists, signed in.
struct Social {
  FakeSocial service;
  void use(PublishData& data, QList<SocialAccountItem> items) {
    // The answer is queued before appear, which is what sets the listing of the accounts going.
    service.accountAnswers.push_back(items);
    // This clock counts in seconds, while the release choices count in milliseconds; both stand at
    // the same instant.
    data.setSocialSeams({[] { return std::int64_t(1797346800); }, [] { return true; }, &service, "en_US"});
    data.appear();
    // The rows hold placeholders until the backend has answered, and a view read earlier would
    // show no account connected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return data.social()->socialAccounts() != SocialAccount::placeholders(); }, 5000));
  }
};

}  // namespace

TEST(PublishViews, TheHeadsProgressAndFactsTexts) {
  // Rounded to the nearest percent: 0.125 is 12.5 and shows 13, 0.124 shows 12. A value that is
  // not a number shows 0, and 1.7 is held at 100.
  const std::pair<double, const char*> making[] = {{0.125, "13"}, {0.124, "12"}, {0, "0"}, {1, "100"},
                                                   {std::nan(""), "0"}, {1.7, "100"}};
  for (const auto& [fraction, shown] : making)
    EXPECT_EQ(PublishData::makingText(fraction), u"Making the files\u2026 "_s + QString::fromUtf8(shown) + u"%"_s)
        << fraction;
  struct Facts {
    std::optional<std::int64_t> number;
    std::int64_t length;
    int clips;
    QString shown;
  };
  // A missing number and a clip count of 0 drop out together with their separators, while the
  // length stays even at 0:00. The hours appear only when there are some: 3,661 seconds are
  // 1:01:01.
  const Facts facts[] = {{12, 90 * second, 0, u"Episode 12 \u00B7 1:30"_s},
                         {std::nullopt, 90 * second, 1, u"1:30 \u00B7 One clip ready"_s},
                         {3, 3661 * second, 4, u"Episode 3 \u00B7 1:01:01 \u00B7 4 clips ready"_s},
                         {std::nullopt, 0, 0, u"0:00"_s}};
  for (const auto& fact : facts)
    EXPECT_EQ(PublishData::factsText(fact.number, fact.length, fact.clips), fact.shown) << fact.shown.toStdString();
}

TEST(PublishViews, ThePrimaryActionFollowsTheFilesAndTheAccounts) {
  Stage stage;
  auto data = stage.model();
  // What the main button does is decided by the accounts: with none connected it exports, with one
  // connected it publishes.
  EXPECT_EQ(map(data->headView())["action"], u"export"_s) << "no account connected";
  EXPECT_EQ(map(data->headView())["exportTitle"], u"Export the episode"_s);
  const QVariantList rows = data->destinationsView();
  ASSERT_EQ(rows.size(), 3);
  for (const auto& row : rows) {
    EXPECT_EQ(map(row)["status"], u"Connect in Settings"_s);
    EXPECT_FALSE(map(row)["ready"].toBool());
  }
  EXPECT_FALSE(map(data->audienceView())["shown"].toBool());

  data->pressPrimary();
  EXPECT_EQ(map(data->headView())["action"], u"making"_s);
  EXPECT_EQ(map(data->headView())["making"], u"Making the files\u2026 0%"_s);
  ASSERT_TRUE(ended(*data));
  // The real export must have written every file the chips stand for, or one of them would lack
  // its tick.
  for (const QString& chip : QString::fromStdString(chips(*data)).split(u'\n'))
    EXPECT_TRUE(chip.startsWith(u"\u2713 "_s)) << chip.toStdString() << " made";
  EXPECT_EQ(map(data->headView())["exportTitle"], u"Episode exported"_s) << "the folder was shown";
  EXPECT_EQ(map(data->hostFilesView())["folderTitle"], u"Opened in Files"_s);
  // From here on the file manager refuses, so the next press tests the other answer.
  stage.folderOpens = false;
  data->pressFolder();  // made: shown again, not made again
  // The second entry comes from pressFolder, which with the files made only shows the folder and
  // starts no export.
  EXPECT_EQ(stage.revealed.size(), 2u);
  EXPECT_EQ(map(data->hostFilesView())["folderTitle"], u"Files didn\u2019t open"_s) << "no file manager took it";
  EXPECT_EQ(map(data->hostFilesView())["folderIcon"], u"sf:folder"_s);
  EXPECT_EQ(map(data->headView())["exportTitle"], u"Episode exported"_s);
  EXPECT_EQ(data->state().kind, PublishData::Kind::made);

  // TikTok connected: the audience is asked and the publish button waits for it.
  Social social;
  social.use(*data, {{u"t1"_s, u"tiktok"_s, u"@night"_s, {}, u"connected"_s},
                     {u"y1"_s, u"youtube"_s, u"Night"_s, {}, u"reauth"_s}});
  QVariantMap head = data->headView();
  // One connected account is enough to turn the button to publishing, although another still needs
  // a sign-in.
  EXPECT_EQ(head["action"], u"publish"_s);
  EXPECT_EQ(head["publishTitle"], u"Publish now"_s);
  EXPECT_FALSE(head["publishEnabled"].toBool());
  EXPECT_TRUE(map(data->audienceView())["shown"].toBool());
  // -1 stands for no audience chosen yet; TikTok's row and the publish button both wait for one.
  EXPECT_EQ(map(data->audienceView())["chosen"], -1);
  // Reads the view anew on each call, so it follows the choices made in between. Row 1 is TikTok
  // and row 2 YouTube.
  auto status = [&](int row) { return map(data->destinationsView()[row])["status"].toString(); };
  EXPECT_EQ(status(0), u"Connect in Settings"_s);
  EXPECT_EQ(status(1), u"Choose who sees it"_s);
  EXPECT_EQ(status(2), u"Reconnect"_s);
  EXPECT_EQ(data->pageView()["attention"], u"YouTube asked you to sign in again."_s);
  data->pressPrimary();  // dimmed: nothing is sent
  // The fake backend writes down its calls as text, so a post sent too early would be found here
  // by its name.
  EXPECT_FALSE(social.service.calls.contains(u"schedule tiktok "_s + QString::fromStdString(stage.open->episode().id.value) + u" now"_s));
  data->chooseAudience(2);
  EXPECT_EQ(map(data->audienceView())["chosen"], 2);
  EXPECT_EQ(status(1), u"Ready"_s);
  EXPECT_TRUE(map(data->destinationsView()[1])["ready"].toBool());
  EXPECT_FALSE(map(data->destinationsView()[2])["ready"].toBool()) << "asks for a new sign-in";
  EXPECT_TRUE(map(data->headView())["publishEnabled"].toBool());

  // A release time turns the title; publishing schedules and the banner says how the files stand.
  data->choose(tuesdayMorning + 86'400'000.0);
  // The time chosen is 86,400,000 milliseconds, one day, after the Tuesday morning; clearing it
  // further down brings the first title back.
  EXPECT_EQ(map(data->headView())["publishTitle"], u"Publish & schedule"_s);
  data->pressPrimary();
  ASSERT_TRUE(QTest::qWaitFor([&] { return data->social()->scheduledSocial(); }, 10000));
  EXPECT_TRUE(data->pageView()["scheduled"].toBool());
  // The second half of the sentence depends on the export made earlier in this test.
  EXPECT_EQ(data->pageView()["scheduledText"], u"Posts are scheduled; your host folder is ready."_s);
  data->choose(std::nullopt);
  EXPECT_EQ(map(data->headView())["publishTitle"], u"Publish now"_s);
}

// A chip is ticked once its files stand in the made folder; the show notes only once that file
// holds the episode's notes as they are now.
TEST(PublishViews, TheHostFilesCardTicksOnlyWhatIsReadyToGo) {
  Stage stage;
  // These two models are built only to learn the folder and the base name the release files must
  // have.
  const QString folder = stage.model()->folder();
  const QString base = HostFiles::baseName(stage.model()->look());
  QDir().mkpath(folder);
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  // Some chips stand for several files: the audio one for three formats, the video one for the
  // film and its thumbnail.
  for (const QString& name : {base + u".mp3"_s, base + u".m4a"_s, base + u".wav"_s, u"Cover.jpg"_s, base + u".srt"_s,
                              base + u".mp4"_s, u"YouTube thumbnail.jpg"_s})
    write(name, "x");
  // Real text and not a single letter, because for this file the content is compared: the title,
  // an empty line, then the episode's notes.
  write(u"Show notes.txt"_s, "Night sounds\n\nWhere the night goes.\nSecond line.\n");
  const QString audio = u"Episode audio: MP3, M4A and WAV"_s, cover = u"Cover 3000 \u00D7 3000"_s,
                notes = u"Show notes, chapters in the files too"_s, srt = u"Transcript, SRT"_s, video = u"Video version"_s;
  const QString tick = u"\u2713 "_s;
  // The state is handed to the model, so the ticks can be tested without an export.
  const PublishData::State made{PublishData::Kind::made, folder};
  // Every file is in place here, and still nothing is ticked: the state comes first and the files
  // second.
  EXPECT_EQ(chips(*stage.model(PublishData::State{})), lines({audio, cover, notes, srt, video})) << "not made";
  EXPECT_EQ(chips(*stage.model(PublishData::State{PublishData::Kind::making, {}, 0.5})),
            lines({audio, cover, notes, srt, video}));
  EXPECT_EQ(chips(*stage.model(made)), lines({tick + audio, tick + cover, tick + notes, tick + srt, tick + video}));
  // The podcast host's row says the folder is ready only once it is made.
  const QString ready = u"Apple Podcasts and Spotify take the episode from your host \u00B7 the folder below is ready"_s;
  const QString toMake = u"Apple Podcasts and Spotify take the episode from your host \u00B7 make the folder below for it"_s;
  for (const auto& [state, detail] : {std::pair{PublishData::State{}, toMake},
                                      std::pair{PublishData::State{PublishData::Kind::making, {}, 0.5}, toMake},
                                      std::pair{made, ready}})
    EXPECT_EQ(map(stage.model(state)->hostFilesView())["hostDetail"].toString(), detail) << int(state.kind);
  QFile::remove(QDir(folder).filePath(base + u".srt"_s));
  // The film itself stays, yet the video chip loses its tick, since one missing file is enough for
  // that.
  QFile::remove(QDir(folder).filePath(u"YouTube thumbnail.jpg"_s));
  EXPECT_EQ(chips(*stage.model(made)), lines({tick + audio, tick + cover, tick + notes, srt, video}));
  // Notes written after the files were made are not in them.
  VezuveVor::Packaging packaging = stage.open->episode().packaging;
  // Only the document changes and the file keeps the old notes, so this chip alone loses its tick.
  // The others keep theirs because the made state is given and not worked out from file times.
  packaging.notes = "New notes.";
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setPackaging(packaging), Change::package));
  EXPECT_EQ(chips(*stage.model(made)), lines({tick + audio, tick + cover, notes, srt, video}));
  // Without notes the file holds the title and the show's line alone.
  packaging.notes = " \n ";
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setPackaging(packaging), Change::package));
  write(u"Show notes.txt"_s, "Night sounds\nEpisode 12\n");
  EXPECT_EQ(chips(*stage.model(made)), lines({tick + audio, tick + cover, notes, srt, video}));
}

// Instagram and TikTok post the first clip once one is made, else a post about the episode.
TEST(PublishViews, TheSocialRowsSayWhatGoesOutWithWhatIsMade) {
  Stage stage;
  auto data = stage.model();
  // Called before and after the clip is made on the same model, so the rows must look at the disk
  // again each time.
  const auto details = [&] {
    QStringList shown;
    for (const auto& row : data->destinationsView()) shown << map(row)["detail"].toString();
    return lines(shown);
  };
  const QString youtube = u"Full episode as video \u00B7 captions \u00B7 chapters"_s;
  EXPECT_EQ(details(), lines({u"A post about the episode at release \u00B7 no clip made yet"_s,
                               u"A post about the episode \u00B7 you choose who can see it"_s, youtube}));
  const fs::path clips = stage.movies / "Corvane" / "Episode 12";
  fs::create_directories(clips);
  // An empty file with the right name is enough, since the rows go by the name. YouTube's row does
  // not change, as it sends the full episode.
  QFile(QString::fromStdString((clips / "1 Intro (9x16).mp4").string())).open(QIODevice::WriteOnly);
  EXPECT_EQ(details(), lines({u"Clip 1 as a Reel at release"_s, u"Clip 1 \u00B7 you choose who can see it"_s, youtube}));
}

TEST(PublishViews, TheBannerCallsTheFolderReadyOnlyOnceMade) {
  Stage stage;
  const std::pair<PublishData::State, QString> states[] = {
      {{PublishData::Kind::making, {}, 0.4}, u"Posts are scheduled."_s},
      {{PublishData::Kind::failed, {}, 0, u"No room."_s}, u"Posts are scheduled."_s},
      {{PublishData::Kind::ready}, u"Posts are scheduled."_s},
      {{PublishData::Kind::made, u"/x"_s}, u"Posts are scheduled; your host folder is ready."_s}};
  // The text is worked out from the state alone, so it can be read here without anything having
  // been scheduled.
  for (const auto& [state, text] : states) EXPECT_EQ(stage.model(state)->pageView()["scheduledText"], text);
  auto failed = stage.model(PublishData::State{PublishData::Kind::failed, {}, 0, u"No room."_s});
  EXPECT_EQ(failed->pageView()["failure"], u"No room."_s);
  EXPECT_EQ(failed->headView()["action"], u"export"_s) << "the button is back after a failure";
  EXPECT_EQ(stage.model()->pageView()["failure"], QString());
}

TEST(PublishViews, TheReleaseChoicesChooseOfferedAndTypedTimes) {
  Stage stage;
  auto data = stage.model();
  int beeps = 0;
  data->setBeep([&] { ++beeps; });
  // A fixed clock and zone make "Today" and the weekdays in the labels come out the same on every
  // run.
  data->setClock([] { return tuesdayMorning; }, newYork);
  EXPECT_EQ(map(data->headView())["release"], u"Now"_s);
  QVariantList rows = data->choicesView();
  ASSERT_EQ(rows.size(), 4);
  // The spaces before AM and PM are narrow no-break ones, as the locale's time format writes them,
  // so a plain space would not match.
  const char* labels[] = {"Now", "Today \u00B7 6:00\u202FPM", "Thursday, Dec 17 \u00B7 6:00\u202FAM",
                          "Monday, Dec 21 \u00B7 6:00\u202FAM"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(map(rows[i])["label"], QString::fromUtf8(labels[i]));
    // With no release time stored, Now is the row selected.
    EXPECT_EQ(map(rows[i])["selected"].toBool(), i == 0) << i;
  }
  EXPECT_EQ(map(rows[0])["icon"], u"sf:bolt.fill"_s);
  EXPECT_EQ(map(rows[1])["icon"], u"sf:calendar"_s);

  data->togglePicking();
  EXPECT_TRUE(data->picking());
  data->chooseOffered(1);
  EXPECT_FALSE(data->picking()) << "choosing closes the choices";
  // The episode keeps seconds: 1797375600 is 28,800 after the clock's 1797346800, eight hours,
  // which takes 10:00 to 6:00 PM.
  EXPECT_EQ(stage.open->episode().release.at, 1797375600);
  EXPECT_EQ(stage.open->history().undoName(), Change::release);
  EXPECT_EQ(map(data->headView())["release"], u"Today \u00B7 6:00\u202FPM"_s);
  EXPECT_TRUE(map(data->choicesView()[1])["selected"].toBool());
  // The same row once more. If this had added a step, the single undo below would take back only
  // that one and the time would still be there.
  data->chooseOffered(1);
  stage.open->undo();
  EXPECT_FALSE(stage.open->episode().release.at) << "the same time again added no step";
  // An index beyond the four rows is ignored and leaves the release at Now.
  data->chooseOffered(9);  // no such row
  EXPECT_FALSE(stage.open->episode().release.at);

  // Return with a text naming no future time beeps and keeps it; a good one is chosen.
  data->setTyped(u"yesterday at noon"_s);
  EXPECT_FALSE(data->returnTyped());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(data->typed(), u"yesterday at noon"_s);
  EXPECT_FALSE(stage.open->episode().release.at);
  // The day is looked for after the fixed Tuesday, so Friday is December 18. Once chosen, the
  // typed text is cleared, whereas the refused one stayed to be corrected.
  data->setTyped(u"Friday 7 am"_s);
  EXPECT_TRUE(data->returnTyped());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(data->typed(), QString());
  EXPECT_EQ(map(data->headView())["release"], u"Friday, Dec 18 \u00B7 7:00\u202FAM"_s);
  // Now is not selected either, since a time is stored that none of the rows offers.
  for (const auto& row : data->choicesView()) EXPECT_FALSE(map(row)["selected"].toBool()) << "not an offered time";
}

TEST(PublishViews, TheCardsChipsChecksAndLooks) {
  Stage stage;
  auto data = stage.model();
  EXPECT_EQ(chips(*data), lines({u"Episode audio: MP3, M4A and WAV"_s, u"Cover 3000 \u00D7 3000"_s,
                                  u"Show notes, chapters in the files too"_s, u"Transcript, SRT"_s, u"Video version"_s}))
      << "nothing is ticked before the files are made";
  EXPECT_EQ(map(data->hostFilesView())["folderTitle"], u"Show the folder"_s);
  // Without a transcript there is no SRT chip at all, and once the chapters are cleared the notes
  // chip no longer mentions them.
  Stage silent("Quiet", false);
  VezuveVor::Packaging packaging = silent.open->episode().packaging;
  packaging.chapters.clear();
  ASSERT_TRUE(silent.open->apply(VezuveVor::Edit::setPackaging(packaging), Change::package));
  EXPECT_EQ(chips(*silent.model()), lines({u"Episode audio: MP3, M4A and WAV"_s, u"Cover 3000 \u00D7 3000"_s,
                                           u"Show notes"_s, u"Video version"_s}));

  // Only the explicit row carries the switch; a flip is one undo step and turns its face.
  QVariantList checks = data->checksView();
  ASSERT_EQ(checks.size(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(map(checks[i])["toggles"].toBool());
  EXPECT_EQ(map(checks[4])["switchText"], u"Mark explicit"_s);
  EXPECT_EQ(map(checks[4])["switchLabel"], u"Mark the episode explicit"_s);
  // The switch's text names what a press would do and the detail what holds now, so after the flip
  // they say opposite things.
  data->flipExplicit();
  EXPECT_TRUE(stage.open->episode().release.explicit_);
  EXPECT_EQ(map(data->checksView()[4])["switchText"], u"Mark clean"_s);
  EXPECT_EQ(map(data->checksView()[4])["detail"], u"Marked explicit"_s);
  stage.open->undo();
  EXPECT_EQ(map(data->checksView()[4])["switchLabel"], u"Mark the episode explicit"_s);

  // The look chips: exactly the stored one chosen; the tile's heading follows the look.
  data->chooseLookAt(2);
  EXPECT_EQ(stage.open->episode().release.look, VezuveVor::Release::Look::chapters);
  EXPECT_EQ(map(data->videoCardView())["chosen"], 2);
  // An index past the last chip changes nothing, and the chapters look stays chosen.
  data->chooseLookAt(7);  // no such chip
  EXPECT_EQ(map(data->videoCardView())["chosen"], 2);
  FakeHead head;
  // A third of 4 seconds is about 1.33, still before the second chapter at 2 seconds, so the
  // heading names the first.
  head.length = 4 * second;
  data->setPlayhead(head.head());
  // The preview starts at a third, past the first chapter "Hello"; the second's title is blank.
  EXPECT_EQ(data->previewHeading(), u"1 \u00B7 Hello"_s);
  VezuveVor::Moment moment{VezuveVor::EntityID::make('v'), 2 * second, 3 * second, "M", 90, true,
                           VezuveVor::Moment::Behind::cover, VezuveVor::Moment::Captions::word,
                           {VezuveVor::Moment::Size::vertical}};
  // The picked moment moves the preview's start to 2 seconds and with it the heading to chapter 2.
  // Its title is blank, so "Part" and the number stand in.
  ASSERT_TRUE(stage.open->apply(VezuveVor::Edit::setMoments({moment}), Change::clips));
  EXPECT_EQ(data->previewHeading(), u"2 \u00B7 Part 2"_s) << "a blank chapter title";
  data->chooseLookAt(1);
  EXPECT_EQ(data->previewHeading(), data->look().show) << "other looks name the show";
  // The same button starts and stops: the first press plays and the second ends the preview.
  data->pressPreview();
  EXPECT_TRUE(data->previewing());
  data->pressPreview();
  EXPECT_FALSE(data->previewing());
}
