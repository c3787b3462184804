/*
 * Drives the new-episode page's model through its doors, recording now, bringing files in and
 * researching a topic, and looks at what ends up on disk, in the library and in the show. The
 * fixtures build the real studio objects over a temporary folder and replace the pause, the audio
 * engine and, in most research tests, the agent. Tasks are run to their end with wait, or started
 * and watched through callbacks when the test needs to act while they run. Research saves its
 * episode in the background, so those tests wait for the writing before they read the package.
 */
#include "Agents.hpp"
#include "AppRouter.hpp"
#include "AudioCore/FileWriter.hpp"
#include "Desk.hpp"
#include "EpisodesFolder.hpp"
#include "Hearings.hpp"
#include "Library.hpp"
#include "NewEpisodeData.hpp"
#include "NewEpisodePage.hpp"
#include "NewEpisodeTexts.hpp"
#include "OpenEpisode.hpp"
#include "PlanTexts.hpp"
#include "ProducerData.hpp"
#include "StandInSession.hpp"
#include "StudioSetup.hpp"

#include "Producer/OstrelEngine.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using Kind = NewEpisodeData::Kind;

namespace {

// Runs the event loop until the task ends and hands back its result. The optional gives the result
// a place to arrive without T needing a default constructor. The references stay valid because
// waitFor doesn't return before the coroutine is done.
template <typename T>
T wait(QCoro::Task<T> task) {
  std::optional<T> out;
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
  return std::move(*out);
}

// Writes a quiet mono WAV at 48 kHz, so 2 seconds make 96000 samples, and gives its local file
// URL. A failed write is reported but doesn't stop the test.
QUrl tone(const QString& folder, const QString& name, double seconds) {
  const QString path = QDir(folder).filePath(name);
  std::vector<float> samples(std::size_t(seconds * 48000));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(0.2 * std::sin(double(i) * 0.03));
  auto writer = AudioCore::FileWriter::open(path.toStdString(), AudioCore::FileWriter::Kind::Wav(), 1);
  EXPECT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
  return QUrl::fromLocalFile(path);
}

// The order of the members is the order they are built in: the folder path needs dir, setup needs
// folder, library needs setup, and data points at library and producer. They are destroyed the
// other way round, so data goes first.
class NewEpisode : public ::testing::Test {
 protected:
  NewEpisode() : folder(QDir(dir.path()).filePath(u"Music/Corvane"_s)) {
    setup.add(u"Show"_s, StudioSetup::People::solo);
    // Stands in for the wait that keeps the finished card on screen. It notes the length asked for
    // and returns at once, so the tests don't spend real seconds, and it gives them a moment to
    // act while the import still counts as running.
    data.setPause([this](std::chrono::milliseconds wait, std::stop_token) -> QCoro::Task<> {
      paused.push_back(wait);
      // The step is noted before the hooks run, since cancelling could change the state.
      stepsInPause.push_back(data.state().bringing.step);
      if (inPause) inPause();
      if (cancelInPause) data.cancel();
      co_return;
    });
  }
  // A missing folder sets the error code and gives an empty range, so the count is 0 and nothing
  // is thrown.
  std::size_t packages() const {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder.toStdString(), error))
      count += entry.path().extension() == ".corvane";
    return count;
  }
  // Counts what is left among the unfinished episodes. A folder that was not made gives 0 just
  // like an empty one, so a test that cares about the difference looks for the folder itself.
  std::size_t drafts() const {
    std::error_code error;
    const fs::path place = fs::path(folder.toStdString()) / ".drafts";
    return fs::exists(place) ? std::size_t(std::distance(fs::directory_iterator(place, error), {})) : 0;
  }

  CorvaneTesting::EpisodesFolder dir;
  QString folder;
  StudioSetup setup{folder, nullptr};
  Library library{folder, Library::State::loaded, &setup, nullptr};
  ProducerData producer{nullptr};
  NewEpisodeData data{&library, &producer};
  std::vector<std::chrono::milliseconds> paused;
  std::vector<Bringing::Step> stepsInPause;  // what the card showed while the pause ran
  std::function<void()> inPause;
  bool cancelInPause = false;
};

// Two recordings that share no sound: tone bursts, and a steady low hum.
std::vector<QUrl> twoTakes(const QString& folder) {
  std::vector<QUrl> files;
  for (int n = 0; n < 2; ++n) {
    std::vector<float> samples(48000 * 4, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double t = double(i) / 48000;
      // The first file has loud stretches of 0.25 s in each 0.7 s with a rising pitch. The second
      // is an even 50 Hz hum with no rhythm that could be matched to them.
      samples[i] = n == 1 ? float(0.1 * std::sin(2 * M_PI * 50 * t))
                          : float((std::fmod(t, 0.7) < 0.25 ? 0.4 : 0.02) * std::sin(2 * M_PI * (200 + 40 * t) * t));
    }
    const QString path = QDir(folder).filePath(QString::number(n) + u".wav"_s);
    auto writer = AudioCore::FileWriter::open(path.toStdString(), AudioCore::FileWriter::Kind::Wav(), 1);
    EXPECT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
    files.push_back(QUrl::fromLocalFile(path));
  }
  return files;
}

// A WAV file whose header tells of `seconds` of 8 kHz 8-bit sound; the sound itself is a hole in
// the file, so a long one takes no room on the disk.
QUrl longWav(const QString& folder, double seconds) {
  const QString path = QDir(folder).filePath(u"long.wav"_s);
  // One byte is one frame here, so 14400.5 s make 115,204,000 bytes, which still fits the 32-bit
  // size field.
  const auto bytes = std::uint32_t(seconds * 8000);
  QByteArray header;
  const auto put32 = [&](std::uint32_t v) {
    // WAV numbers are stored with the lowest byte first.
    for (int i = 0; i < 4; ++i) header.append(char((v >> (8 * i)) & 0xff));
  };
  const auto put16 = [&](std::uint16_t v) {
    header.append(char(v & 0xff));
    header.append(char(v >> 8));
  };
  header.append("RIFF");
  // The RIFF size counts what follows this field: 36 bytes of header and then the sound.
  put32(36 + bytes);
  header.append("WAVEfmt ");
  put32(16);
  put16(1);     // plain PCM
  put16(1);     // one channel
  put32(8000);  // frames a second
  put32(8000);  // bytes a second
  // One byte for a whole frame, then 8 bits for a sample. These have to agree with the byte rate
  // above, or a reader would work out another length.
  put16(1);
  put16(8);
  header.append("data");
  put32(bytes);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(header);
  EXPECT_TRUE(file.resize(header.size() + qint64(bytes)));
  return QUrl::fromLocalFile(path);
}

}  // namespace

TEST_F(NewEpisode, DoorsAndDrops) {
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::choose));
  // Files held over the page show the bring door without a choice having been made.
  data.hovering(true);
  EXPECT_TRUE(data.dropping());
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::bring));
  data.choose(int(NewEpisodeData::Mode::research));
  // A web address can't be brought in. The drop gives back nothing, ends the hovering and leaves
  // the research door open.
  const auto none = data.dropped({QUrl(u"https://example.com/a.wav"_s)});
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(data.dropping());
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::research));
  // Of a mixed drop the local file is kept and the address is left out. One usable file is enough
  // to open the bring door.
  const auto files = data.dropped({QUrl(u"https://example.com/a.wav"_s), QUrl::fromLocalFile(u"/tmp/x.wav"_s)});
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::bring));
  data.useIdea(u"Night trains"_s);
  EXPECT_EQ(data.ask().topic, u"Night trains"_s);
}

// The research door's format follows the current show: solo, with its co-host, with guests.
TEST_F(NewEpisode, TheResearchFormatFollowsTheShow) {
  EXPECT_EQ(data.ask().format, ResearchAsk::Format::solo);
  setup.add(u"Two of us"_s, StudioSetup::People::cohost);
  // Adding a show also makes it the current one, and a model made after that starts with the
  // format of that show.
  EXPECT_EQ(NewEpisodeData(&library, &producer).ask().format, ResearchAsk::Format::cohost);
  setup.add(u"Visitors"_s, StudioSetup::People::guests);
  EXPECT_EQ(NewEpisodeData(&library, &producer).ask().format, ResearchAsk::Format::interview);
}

TEST_F(NewEpisode, RecordNowMakesAnEpisodeForTheShow) {
  // The returned URL is the package folder. The episode has to be in three places: on disk, in the
  // library's list and under the show.
  const auto url = wait(data.recordNow());
  ASSERT_TRUE(url);
  EXPECT_TRUE(QFile::exists(QDir(url->toLocalFile()).filePath(u"episode.json"_s)));
  EXPECT_EQ(library.rows().size(), 1);
  EXPECT_EQ(setup.show()->episodes.size(), 1);
}

TEST_F(NewEpisode, OneFileBecomesAnEpisodeAtTheEdit) {
  const QUrl file = tone(dir.path(), u"talk.wav"_s, 2);
  std::vector<double> progress;
  // Progress is collected from the same signal the page listens to, and just while the import
  // runs.
  QObject::connect(&data, &NewEpisodeData::changed, [&] {
    if (data.state().kind == Kind::importing) progress.push_back(data.state().bringing.progress);
  });
  const auto url = wait(data.bring({file}));
  ASSERT_TRUE(url) << data.failure().toStdString();
  EXPECT_EQ(data.state().kind, Kind::ready);
  ASSERT_EQ(paused.size(), 1u);
  // A single file has nothing to line up and so no warning to read, which gives the short pause.
  EXPECT_EQ(paused[0], std::chrono::milliseconds(500));
  EXPECT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  const VezuveVor::EpisodePackage package{url->toLocalFile().toStdString()};
  const auto episode = package.read();
  ASSERT_TRUE(episode);
  ASSERT_EQ(episode->sources.size(), 1u);
  ASSERT_EQ(episode->takes.size(), 1u);
  // The take reaches to the last frame of its source, so nothing is cut off on the way in.
  EXPECT_EQ(episode->takes[0].to, episode->sources[0].frames);
  EXPECT_EQ(library.rows().size(), 1);
  EXPECT_EQ(drafts(), 0u);
  EXPECT_TRUE(Hearings::shared().take(url->toLocalFile())) << "its recordings are heard when it opens";
}

TEST_F(NewEpisode, CancelledOrFailedImportsLeaveNothing) {
  // Cancelling in the pause is the latest moment for it: the copying is finished, and the episode
  // still has to be undone.
  cancelInPause = true;
  const QUrl file = tone(dir.path(), u"talk.wav"_s, 1);
  EXPECT_FALSE(wait(data.bring({file})));
  // Cancelled in the pause that keeps the finished card on screen.
  EXPECT_EQ(stepsInPause, std::vector<Bringing::Step>{Bringing::Step::done});
  EXPECT_EQ(data.state().kind, Kind::ready);
  // Cancelling is not a failure, so the page goes back to ready without a message.
  EXPECT_TRUE(data.failure().isEmpty());
  EXPECT_EQ(packages(), 0u);
  EXPECT_EQ(drafts(), 0u);
  EXPECT_TRUE(library.rows().isEmpty());

  cancelInPause = false;
  QFile text(QDir(dir.path()).filePath(u"notes.wav"_s));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not audio at all");
  text.close();
  // The second file is a WAV by name alone. One file that can't be read fails the whole import,
  // including the good one before it.
  EXPECT_FALSE(wait(data.bring({file, QUrl::fromLocalFile(text.fileName())})));
  EXPECT_EQ(data.state().kind, Kind::failed);
  EXPECT_FALSE(data.failure().isEmpty());
  EXPECT_TRUE(data.problem().isEmpty());  // shown by the bring door, not the research one
  EXPECT_EQ(packages(), 0u);
  EXPECT_EQ(drafts(), 0u);
  // Choosing a door clears the failure.
  data.choose(int(NewEpisodeData::Mode::research));
  EXPECT_EQ(data.state().kind, Kind::ready);
}

TEST_F(NewEpisode, TheDoorsWaitWhileAnImportRuns) {
  const QUrl file = tone(dir.path(), u"talk.wav"_s, 1);
  data.choose(int(NewEpisodeData::Mode::bring));
  // This runs inside the import's pause, so the import is still open for every line of it. The
  // ASSERT macros return from the function, which works here because the lambda returns nothing.
  inPause = [&] {
    ASSERT_EQ(data.state().kind, Kind::importing);
    const auto shown = data.state();
    data.hovering(true);
    EXPECT_FALSE(data.dropping());
    EXPECT_TRUE(data.dropped({file}).isEmpty());
    data.choose(int(NewEpisodeData::Mode::research));
    EXPECT_EQ(data.state(), shown);  // the import's progress stays
    // The outer optional tells whether the task has ended and the inner one what it gave. Being
    // set right after connect shows that the call was refused without going back to the event
    // loop.
    std::optional<std::optional<QUrl>> second;
    QCoro::connect(data.bring({file}), &data, [&](std::optional<QUrl> url) { second = url; });
    ASSERT_TRUE(second);  // refused at once
    EXPECT_FALSE(*second);
    std::optional<std::optional<QUrl>> record;
    QCoro::connect(data.recordNow(), &data, [&](std::optional<QUrl> url) { record = url; });
    ASSERT_TRUE(record);
    EXPECT_FALSE(*record);
  };
  ASSERT_TRUE(wait(data.bring({file})));
  EXPECT_EQ(packages(), 1u);
  // The door chosen during the import was taken, though the progress stayed as it was.
  EXPECT_EQ(data.mode(), int(NewEpisodeData::Mode::research));
}

TEST_F(NewEpisode, FilesOfOnePersonEachGetATrackAndTheLineUpIsTold) {
  // Recordings that share no sound: the line-up finds nothing to place them by, so they start
  // together, and the finished card stays three seconds with its warning.
  const auto files = twoTakes(dir.path());
  std::vector<Bringing> seen;
  QObject::connect(&data, &NewEpisodeData::changed, [&] {
    if (data.state().kind == Kind::importing) seen.push_back(data.state().bringing);
  });
  const auto url = wait(data.bring({files[0], files[1]}));
  ASSERT_TRUE(url) << data.failure().toStdString();
  ASSERT_EQ(paused.size(), 1u);
  EXPECT_EQ(paused[0], std::chrono::milliseconds(3000));
  // Copying up to 0.8, lining up from 0.8, then done at 1.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().names, (QStringList{u"0.wav"_s, u"1.wav"_s}));
  const auto lining =
      std::find_if(seen.begin(), seen.end(), [](const Bringing& b) { return b.step == Bringing::Step::liningUp; });
  ASSERT_NE(lining, seen.end());
  EXPECT_DOUBLE_EQ(lining->progress, 0.8);
  // No state before the line-up may pass 0.8, or the bar would jump back when the line-up starts
  // there.
  for (auto it = seen.begin(); it != lining; ++it) EXPECT_LE(it->progress, 0.8 + 1e-9);
  EXPECT_EQ(seen.back().step, Bringing::Step::done);
  EXPECT_DOUBLE_EQ(seen.back().progress, 1.0);
  EXPECT_GT(seen.back().notLinedUp, 0);
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode);
  ASSERT_EQ(episode->sources.size(), 2u);
  ASSERT_EQ(episode->takes.size(), 2u);
  // Two files that can't be placed still get a track each, and both takes start at the same frame.
  EXPECT_NE(episode->takes[0].track, episode->takes[1].track);
  EXPECT_EQ(episode->takes[0].start, episode->takes[1].start);
}

TEST_F(NewEpisode, TwoRecordingsOfOneConversationAreLinedUp) {
  // One conversation spoken by espeak-ng, heard by two recorders: the second started 1.5 s
  // earlier, so the same words come 1.5 s later in its file.
  const QString d = dir.path();
  const std::string text =
      "The quick brown fox jumps over the lazy dog. Podcasts are recorded on many devices at once, and each one "
      "starts at its own moment. To line them up we look for the same words in both recordings. Every sentence "
      "has its own rhythm of syllables and pauses. One, two, three, four, five, six, seven, eight, nine, ten.";
  // Both files hold the same 48 kHz mono speech with 3 s of silence added: 1 s before and 2 s
  // after in a, 2.5 s before and 0.5 s after in b. The spoken text stands in single quotes in the
  // shell, so it can't contain an apostrophe.
  const std::string command = "cd '" + d.toStdString() + "' && espeak-ng -s 160 -w said.wav '" + text +
                              "' 2>/dev/null && sox said.wav -r 48000 -c 1 -b 16 voice.wav 2>/dev/null && "
                              "sox voice.wav a.wav pad 1 2 2>/dev/null && sox voice.wav b.wav pad 2.5 0.5 2>/dev/null";
  // A step that fails ends the chain with a nonzero status, and the test is then skipped, not
  // failed.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "espeak-ng or sox is missing";
  const auto url = wait(data.bring({QUrl::fromLocalFile(d + u"/a.wav"_s), QUrl::fromLocalFile(d + u"/b.wav"_s)}));
  ASSERT_TRUE(url) << data.failure().toStdString();
  ASSERT_EQ(paused.size(), 1u);
  EXPECT_EQ(paused[0], std::chrono::milliseconds(500));  // every file was lined up
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode);
  ASSERT_EQ(episode->takes.size(), 2u);
  // The takes may come in either order, so a is found by the first source, which is the first file
  // passed in.
  const auto& a = episode->takes[0].source == episode->sources[0].id ? episode->takes[0] : episode->takes[1];
  const auto& b = &a == &episode->takes[0] ? episode->takes[1] : episode->takes[0];
  // The words come 1.5 s later in b, so b has to start 1.5 s earlier: 72000 frames at 48 kHz, give
  // or take 48 frames, which is one millisecond.
  EXPECT_NEAR(double(a.start - b.start), 1.5 * 48000, 48.0);
}

TEST_F(NewEpisode, ARecordingOverFourHoursIsRefusedBeforeAnythingIsMade) {
  // Four hours are 14400 s, so this file is over by half a second.
  const QUrl tooLong = longWav(dir.path(), 14400.5);
  EXPECT_FALSE(wait(data.bring({tooLong})));
  EXPECT_EQ(data.state().kind, Kind::failed);
  EXPECT_EQ(data.failure(), QString::fromUtf8(NewEpisodeTexts::tooLong));
  // The refused import still carries the length it read from the header, though nothing was
  // copied.
  EXPECT_NEAR(data.state().bringing.seconds.value_or(0), 14400.5, 0.01);
  EXPECT_EQ(packages(), 0u);
  EXPECT_EQ(drafts(), 0u);
  // Not even the drafts folder is made, which shows that the length is looked at before the disk
  // is touched.
  EXPECT_FALSE(QDir(folder + u"/.drafts"_s).exists());
  EXPECT_TRUE(paused.empty());
}

TEST_F(NewEpisode, ThePageOpensTheNewEpisodeWhereItsDoorLeadsWhileTheWindowShowsIt) {
  StandInSession session;
  AppRouter router{Route::to(Route::Kind::newEpisode), &session, &setup};
  Desk desk;
  const QUrl file = tone(dir.path(), u"talk.wav"_s, 1);
  // Waits up to ten seconds for the window to move to an episode, then looks at the stage and at
  // the file on disk. The waiting also runs the event loop, which the import needs to go on.
  const auto opened = [&](EpisodeStage stage) {
    return QTest::qWaitFor([&] { return router.route().kind == Route::Kind::episode; }, 10'000) &&
           router.route().stage == stage && QFile::exists(router.route().package + u"/episode.json"_s);
  };
  {
    NewEpisodePage page(&library, nullptr, &router, &desk);
    // The desk's bring hook, as the driver calls it, brings files in through the page.
    ASSERT_TRUE(desk.bring());
    desk.bring()({file});
    EXPECT_TRUE(opened(EpisodeStage::edit));
    router.go(Route::to(Route::Kind::newEpisode));
    page.recordNow();
    EXPECT_TRUE(opened(EpisodeStage::record));
    // Recording leads to the record stage and leaves no wish for a plan tab behind.
    EXPECT_FALSE(router.wantsPlanTab());

    router.go(Route::to(Route::Kind::newEpisode));
    // The answer tells whether an import was started: no for a web address alone, yes once a local
    // file is among the URLs.
    EXPECT_FALSE(page.drop({QUrl(u"https://example.com/talk.wav"_s)}));
    EXPECT_TRUE(page.drop({QUrl(u"https://example.com/talk.wav"_s), file}));
    EXPECT_FALSE(page.drop({file}));  // an import runs
    EXPECT_TRUE(opened(EpisodeStage::edit));
    // One episode from the desk's hook, one from recording and one from the drop. The refused drop
    // added nothing.
    EXPECT_EQ(library.rows().size(), 3);
  }
  EXPECT_FALSE(desk.bring());  // gone with the page

  // Leaving the page while an episode is made: it is made, and the window stays where the user went.
  router.go(Route::to(Route::Kind::newEpisode));
  {
    // The page is destroyed at the end of this block with its import possibly still running, and
    // the import has to finish without it.
    NewEpisodePage page(&library, nullptr, &router, &desk);
    page.bring({file});
    router.go(Route::to(Route::Kind::home));
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return library.rows().size() == 4; }, 10'000));
  // Gives a late change of route the time to happen, so that the next line would see it.
  QTest::qWait(50);
  EXPECT_EQ(router.route(), Route::to(Route::Kind::home));
  EXPECT_EQ(drafts(), 0u);
}

namespace {

// The research door over a Producer whose turns are scripted: each turn runs `agent` on the
// episode it was handed.
class Research : public NewEpisode {
 protected:
  Research() {
    // Makes opening an audio engine fail with a device error, so these tests need no sound card.
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    producer.setBrain([this] { return brain; });
    // Each turn is written down, then the script changes the episode directly, and the stream that
    // comes back holds nothing but the end of the turn. With no script set, the turn ends without
    // having changed anything.
    producer.setBrains([this](const ProducerData::TurnStart& start) {
      jobs.push_back(start.job.value());
      prompts.push_back(start.prompt);
      if (agent) agent(*start.about);
      return Producer::AgentStream::of({Producer::AgentEvent::finished()});
    });
  }
  ~Research() override { OpenEpisode::useEngines({}); }

  // Plays an agent that finds one source. It starts from the research already on the episode, so
  // the request has to be there before the turn begins; value() throws if it isn't.
  static void findings(OpenEpisode& episode) {
    auto research = episode.episode().research.value();
    research.angle = "Dreams sort memories";
    research.sources.push_back({.number = 1,
                                .title = "Sleep study",
                                .outlet = "Lab",
                                .year = std::nullopt,
                                .quote = "q",
                                .kind = VezuveVor::Finding::Kind::paper,
                                .url = "https://example.com",
                                .note = {}});
    ASSERT_TRUE(episode.apply(VezuveVor::Edit::setResearch(research), Change::research));
  }
  std::optional<QUrl> start(const QString& topic) {
    data.setTopic(topic);
    return wait(data.research());
  }
  QStringList notesKept(const QUrl& package) const {
    return QDir(QDir(package.toLocalFile()).filePath(u"notes"_s)).entryList(QDir::Files);
  }

  Brain brain = Brain::claudeCode;
  std::function<void(OpenEpisode&)> agent = &Research::findings;
  std::vector<QString> prompts;
  std::vector<ProducerJob> jobs;
};

}  // namespace

TEST_F(Research, StartsOnlyWhenEverythingAllowsIt) {
  // Without a Producer the door still says it can search, but starting does nothing.
  NewEpisodeData alone{&library};
  EXPECT_TRUE(alone.searches());
  alone.setTopic(u"Dreams"_s);
  EXPECT_FALSE(wait(alone.research()));  // no Producer

  // A topic made of spaces and line breaks counts as empty.
  EXPECT_FALSE(start(u"  \n "_s));
  brain = Brain::builtIn;
  EXPECT_FALSE(data.searches());
  EXPECT_FALSE(start(u"Dreams"_s));
  brain = Brain::claudeCode;
  // A turn of any kind already running.
  std::optional<QUrl> during{QUrl()};
  // The second request comes from inside a script turn, which shows that a turn of another kind
  // blocks research too.
  agent = [&](OpenEpisode&) { during = wait(data.research()); };
  (void)wait(producer.run(
      ProducerJob::script, u"x"_s, std::nullopt,
      std::make_shared<OpenEpisode>(VezuveVor::EpisodePackage{dir.path().toStdString()},
                                    VezuveVor::Episode::makeNew("", 0, 1), OpenEpisode::Transcripts{}, nullptr)));
  EXPECT_FALSE(during);
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_EQ(packages(), 0u);
}

TEST_F(Research, ResearchedEpisodeIsTitledByTheTopicAndTakesTheIdea) {
  setup.offer({u"Why we dream"_s, u"Night trains"_s});
  data.useIdea(u"Why we dream"_s);
  // The spaces and the line break around the topic are trimmed, so it still matches the idea that
  // was taken, and that idea leaves the list below.
  data.setTopic(u"  Why we dream\n"_s);
  const auto url = wait(data.research());
  ASSERT_TRUE(url) << data.failure().toStdString();
  EXPECT_FALSE(data.isResearching());
  EXPECT_EQ(jobs, std::vector<ProducerJob>{ProducerJob::research});
  // The agent's changes are saved in the background, so reading the package before this could give
  // an older episode.
  EXPECT_TRUE(wait(OpenEpisode::written(*url)));
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode);
  EXPECT_EQ(episode->title, "Why we dream");
  ASSERT_TRUE(episode->research);
  EXPECT_EQ(episode->research->topic, "Why we dream");
  EXPECT_EQ(episode->research->sources.size(), 1u);
  ASSERT_EQ(prompts.size(), 1u);
  // The thread shows what was asked; the brain reads it before the job's prompt.
  EXPECT_TRUE(prompts[0].contains(
      QString::fromUtf8("Research: Why we dream\n\nResearch this for the episode: \u201CWhy we dream\u201D.")));
  ASSERT_EQ(producer.threads().size(), 1u);
  // The first item of the thread is the request in its short form, while the prompt above holds
  // that line and the full job after it.
  const auto& asked = producer.threads().begin()->second.items.at(0);
  EXPECT_EQ(std::get<ProducerItem::Mine>(asked.kind).text, "Research: Why we dream");
  EXPECT_EQ(setup.show()->ideas, QStringList{u"Night trains"_s});
  ASSERT_EQ(library.rows().size(), 1);
  EXPECT_EQ(library.rows()[0].title, u"Why we dream"_s);
}

TEST_F(Research, AnIdeaEditedAfterTakingItStaysOnTheList) {
  setup.offer({u"Why we dream"_s});
  data.useIdea(u"Why we dream"_s);
  // The topic no longer matches the idea word for word, so the idea isn't used up.
  ASSERT_TRUE(start(u"Why we dream, really"_s));
  EXPECT_EQ(setup.show()->ideas, QStringList{u"Why we dream"_s});
}

TEST_F(Research, AStoppedAgentKeepsTheEpisodeForTheNextTry) {
  const QUrl note = tone(dir.path(), u"Mine.WAV"_s, 0.1);
  data.choose(int(NewEpisodeData::Mode::research));
  data.togglePlace(int(ResearchAsk::Place::notes));
  data.addFiles({note});
  // With no script the turn ends normally but sets nothing, which is reported as a stopped agent.
  agent = nullptr;
  EXPECT_FALSE(start(u"Dreams"_s));
  EXPECT_EQ(data.problem(), QString::fromUtf8(NewEpisodeTexts::agentStopped));
  // The chosen file has moved from the request into the episode's notes, so nothing is waiting to
  // be copied.
  EXPECT_TRUE(data.ask().files.isEmpty());
  ASSERT_EQ(library.rows().size(), 1);
  const QUrl first = library.rows()[0].url;
  EXPECT_EQ(notesKept(first).size(), 1);

  agent = &Research::findings;
  const auto url = start(u"Dreams and memory"_s);
  ASSERT_TRUE(url);
  // The second try goes on with the same package. Canonical paths are compared because the two
  // URLs may be spelt differently.
  EXPECT_EQ(QDir(url->toLocalFile()).canonicalPath(), QDir(first.toLocalFile()).canonicalPath());
  EXPECT_EQ(packages(), 1u);
  EXPECT_EQ(notesKept(*url).size(), 1);  // not copied again
  EXPECT_TRUE(wait(OpenEpisode::written(*url)));
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode && episode->research);
  // The title follows the topic of the second try, though the episode was made by the first.
  EXPECT_EQ(episode->title, "Dreams and memory");
  ASSERT_EQ(episode->research->brief.notes.size(), 1u);
  EXPECT_EQ(episode->research->brief.notes[0].name, "Mine.WAV");
  EXPECT_TRUE(data.problem().isEmpty());
}

TEST_F(Research, TheResearchedEpisodeOpensOnItsResearchTab) {
  StandInSession session;
  AppRouter router{Route::to(Route::Kind::newEpisode), &session, &setup};
  Desk desk;
  // The Producer belongs to the fixture, so the shared pointer gets a deleter that does nothing;
  // otherwise the page would destroy it a second time.
  NewEpisodePage page(&library, std::shared_ptr<ProducerData>(&producer, [](ProducerData*) {}), &router, &desk);
  page.data()->setTopic(u"Dreams"_s);
  page.research();
  ASSERT_TRUE(QTest::qWaitFor([&] { return router.route().kind == Route::Kind::episode; }, 10'000));
  EXPECT_EQ(router.route().stage, EpisodeStage::plan);
  EXPECT_EQ(router.wantsPlanTab(), PlanTab::research);
  ASSERT_EQ(library.rows().size(), 1);
  EXPECT_EQ(QDir(router.route().package).canonicalPath(), QDir(library.rows()[0].url.toLocalFile()).canonicalPath());
}

TEST_F(Research, ANoteGoneBeforeTheStartKeepsTheChosenFiles) {
  // The file is never written, so the first attempt to copy it fails.
  const QUrl gone = QUrl::fromLocalFile(QDir(dir.path()).filePath(u"gone.pdf"_s));
  data.choose(int(NewEpisodeData::Mode::research));
  data.addFiles({gone});
  EXPECT_FALSE(start(u"Dreams"_s));
  EXPECT_EQ(data.problem(), QString::fromUtf8(PlanTexts::notesNotCopied));
  // The file stays chosen for another try, and the check below shows that the brain wasn't asked.
  EXPECT_EQ(data.ask().files, QList<QUrl>{gone});
  EXPECT_TRUE(prompts.empty());
}

namespace {

// Writes the bytes as they are and replaces a file of the same name. The contents need not be a
// real document of the kind the name tells.
QUrl noteFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return QUrl::fromLocalFile(path);
}

// Reads the note names from the request's fields and not from its kept notes, so it covers both
// copied files and those still waiting.
QStringList chips(const NewEpisodeData& data) { return data.ask().fields().value(u"files"_s).toStringList(); }

}  // namespace

// With no brain that can research, the request waits: the next page (after a restart too) shows
// it again with copies of its notes the studio keeps for the show, and a note taken off is gone.
TEST_F(Research, TheRequestAndItsNotesWaitForTheShowUntilAnEpisodeIsMade) {
  brain = Brain::builtIn;
  const QUrl pdf = noteFile(dir.path(), u"Sleep.pdf"_s, "%PDF-1.4 sleep");
  const QUrl docx = noteFile(dir.path(), u"Diary.docx"_s, "PK diary");
  data.choose(int(NewEpisodeData::Mode::research));
  data.togglePlace(int(ResearchAsk::Place::notes));
  // The same file chosen twice appears once.
  data.addFiles({pdf, docx, pdf});
  EXPECT_FALSE(start(u"Why we dream"_s));
  // A brain that can't research leaves the request waiting without calling it a problem.
  EXPECT_TRUE(data.problem().isEmpty());
  EXPECT_EQ(chips(data), (QStringList{u"Sleep.pdf"_s, u"Diary.docx"_s}));
  // With the originals gone, what appears later can come just from the studio's copies.
  ASSERT_TRUE(QFile::remove(pdf.toLocalFile()) && QFile::remove(docx.toLocalFile()));

  const QString kept = QDir(folder).filePath(u".research/"_s + setup.show()->id + u"/notes"_s);
  {
    // New objects over the same folder play the restart: they share nothing in memory with the
    // first ones.
    StudioSetup restarted{folder, nullptr};
    Library again{folder, Library::State::loaded, &restarted, nullptr};
    NewEpisodeData next{&again, &producer};
    EXPECT_EQ(next.ask().topic, u"Why we dream"_s);
    EXPECT_TRUE(next.ask().places.contains(ResearchAsk::Place::notes));
    EXPECT_EQ(chips(next), (QStringList{u"Sleep.pdf"_s, u"Diary.docx"_s}));
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 2);
    // Taking off the first note removes Sleep.pdf from the request and its copy from the folder.
    next.removeFile(0);
    EXPECT_EQ(chips(next), QStringList{u"Diary.docx"_s});
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 1);
  }
  brain = Brain::claudeCode;
  // The model of the fixture still holds both notes in memory, so a new one is made to read the
  // request as the removal left it.
  NewEpisodeData last{&library, &producer};
  EXPECT_EQ(chips(last), QStringList{u"Diary.docx"_s});
  const auto url = wait(last.research());
  ASSERT_TRUE(url) << last.failure().toStdString();
  EXPECT_TRUE(wait(OpenEpisode::written(*url)));
  // The episode holds the note under the name it was chosen by; the studio keeps nothing more.
  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode && episode->research);
  ASSERT_EQ(episode->research->brief.notes.size(), 1u);
  EXPECT_EQ(episode->research->brief.notes[0].name, "Diary.docx");
  EXPECT_EQ(notesKept(*url).size(), 1);
  // Making the episode clears the show's whole request folder, so the next page starts from an
  // empty request.
  EXPECT_FALSE(QDir(QDir(folder).filePath(u".research/"_s + setup.show()->id)).exists());
  EXPECT_EQ(NewEpisodeData(&library, &producer).ask(), ResearchAsk{});
}

// Each show keeps its own request: switching shows on the page shows the other show's.
TEST_F(Research, EachShowKeepsItsOwnRequest) {
  const QString first = setup.show()->id;
  data.setTopic(u"Why we dream"_s);
  setup.add(u"Kitchen radio"_s, StudioSetup::People::cohost);
  // The same model follows the switch: the new show has no topic yet and brings its own format.
  EXPECT_EQ(data.ask().topic, QString());
  EXPECT_EQ(data.ask().format, ResearchAsk::Format::cohost);
  data.setTopic(u"Bread at night"_s);
  setup.switchTo(first);
  EXPECT_EQ(data.ask().topic, u"Why we dream"_s);
  EXPECT_EQ(data.ask().format, ResearchAsk::Format::solo);
  // The show added last is at the back of the list.
  setup.switchTo(setup.shows().back().id);
  EXPECT_EQ(data.ask().topic, u"Bread at night"_s);
}

// A chosen file that can't be copied is named, stays on the request as chosen, and is tried again.
TEST_F(Research, ANoteThatCannotBeCopiedSaysSoAndStaysChosen) {
  brain = Brain::builtIn;
  const QUrl gone = QUrl::fromLocalFile(QDir(dir.path()).filePath(u"gone.rtf"_s));
  const QUrl here = noteFile(dir.path(), u"here.txt"_s, "Dreams replay the day.");
  data.choose(int(NewEpisodeData::Mode::research));
  data.addFiles({gone, here});
  EXPECT_EQ(data.problem(), QString::fromUtf8(NewEpisodeTexts::noteNotKept).arg(u"gone.rtf"_s));
  // Copied notes come before those still waiting, so here.txt is first although gone.rtf was
  // chosen first.
  EXPECT_EQ(chips(data), (QStringList{u"here.txt"_s, u"gone.rtf"_s}));
  // A new model shows both names, so the file that wasn't copied is stored too, by its URL.
  EXPECT_EQ(chips(NewEpisodeData(&library, &producer)), (QStringList{u"here.txt"_s, u"gone.rtf"_s}));

  // The file now exists, and choosing it again moves it from the waiting files to the kept notes
  // without listing it twice.
  noteFile(dir.path(), u"gone.rtf"_s, "{\\rtf1 back}");
  data.addFiles({gone});
  EXPECT_EQ(data.ask().kept.size(), 2u);
  EXPECT_TRUE(data.ask().files.isEmpty());
}

// A kept request that is damaged, or names a note outside its notes folder, is not taken.
TEST_F(Research, ADamagedKeptRequestStartsTheDoorAfresh) {
  const QString kept = QDir(folder).filePath(u".research/"_s + setup.show()->id);
  ASSERT_TRUE(QDir().mkpath(kept + u"/notes"_s));
  // Truncating makes each call replace the whole request, so the second case has nothing left over
  // from the first.
  const auto write = [&](const QByteArray& bytes) {
    QFile file(kept + u"/request.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  // The text breaks off after "brief", so it isn't valid JSON and the whole request is dropped,
  // the topic too.
  write("{\"topic\": \"Dreams\", \"brief\": ");
  EXPECT_EQ(NewEpisodeData(&library, &producer).ask(), ResearchAsk{});
  // The five steps up from the notes folder lead to this very file. The note is therefore left out
  // for where it points and not because the file is missing.
  noteFile(dir.path(), u"secret.txt"_s, "not a note");
  write(R"({"topic": "Dreams", "files": [], "brief": {"format": "solo", "minutes": 30, "deep": true,
    "places": ["notes"], "guest": "", "notes": [{"file": "notes/../../../../../secret.txt", "name": "secret.txt"}]}})");
  const NewEpisodeData next(&library, &producer);
  // The rest of the request is still good and is kept; just the note is dropped.
  EXPECT_EQ(next.ask().topic, u"Dreams"_s);
  EXPECT_TRUE(next.ask().kept.empty());
}

#ifdef CORVANE_OSTREL_BIN

namespace {

// The research door on the real agent engine, with a fake Claude Code that calls the studio tools
// through the engine's bridge: what it sets reaches the new episode's package.
class EngineResearch : public ::testing::Test {
 protected:
  EngineResearch() : folder(QDir(dir.path()).filePath(u"Music/Corvane"_s)) {
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    setup.add(u"Show"_s, StudioSetup::People::solo);
    const QString bin = QDir(dir.path()).filePath(u"bin"_s);
    QDir().mkpath(bin);
    const QString claude = bin + u"/claude"_s;
    // The fake takes the name claude and is made executable for the owner, so the engine can start
    // it from this folder as a program.
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANE_PRODUCER_FAKES "/studio_agent.py"), claude));
    QFile(claude).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANE_OSTREL_FAKES "/mcp.py"), bin + u"/mcp.py"_s));
    // The environment is set before Agents is made, so that an engine process started later
    // inherits it.
    qputenv("OSTREL_CLI_PATH", bin.toUtf8());
    qputenv("FAKE_LOG", log().toUtf8());
    const QString producerFolder = QDir(dir.path()).filePath(u"Producer"_s);
    QDir().mkpath(producerFolder);
    agents = std::make_unique<Agents>(producerFolder, QStringLiteral(CORVANE_OSTREL_BIN));
    producer = std::make_unique<ProducerData>(agents.get(), nullptr, &router, &library, producerFolder, nullptr);
    producer->setBrain([] { return Brain::claudeCode; });
    data = std::make_unique<NewEpisodeData>(&library, producer.get());
  }
  // The order matters: data points at the producer, and the producer at the agents. The engine is
  // closed and the last episodes are written while the temporary folder still exists, since
  // members are destroyed after this body.
  ~EngineResearch() override {
    data.reset();
    producer.reset();
    if (agents->ostrel()) QCoro::waitFor(agents->ostrel()->close());
    QCoro::waitFor(OpenEpisode::allWritten());
    qunsetenv("OSTREL_CLI_PATH");
    qunsetenv("FAKE_LOG");
    OpenEpisode::useEngines({});
  }
  QString log() const { return QDir(dir.path()).filePath(u"agent.log"_s); }

  QTemporaryDir dir;
  QString folder;
  StudioSetup setup{folder, nullptr};
  Library library{folder, Library::State::loaded, &setup, nullptr};
  StandInSession session;
  AppRouter router{Route::to(Route::Kind::newEpisode), &session, &setup};
  std::unique_ptr<Agents> agents;
  std::unique_ptr<ProducerData> producer;
  std::unique_ptr<NewEpisodeData> data;
};

}  // namespace

TEST_F(EngineResearch, TheAgentReadsTheNoteAndSetsTheBoard) {
  const QString note = QDir(dir.path()).filePath(u"Mine.txt"_s);
  {
    // The block closes the file, so its text is on disk before the door copies it.
    QFile file(note);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dreams replay the day.");
  }
  data->choose(int(NewEpisodeData::Mode::research));
  data->togglePlace(int(ResearchAsk::Place::notes));
  data->addFiles({QUrl::fromLocalFile(note)});
  data->setTopic(u"Why we dream"_s);
  const auto url = wait(data->research());
  ASSERT_TRUE(url) << data->problem().toStdString();
  EXPECT_TRUE(wait(OpenEpisode::written(*url)));

  QFile answers(log());
  ASSERT_TRUE(answers.open(QIODevice::ReadOnly));
  // The fake agent leaves a JSON array of what the tools answered. Parsing without exceptions
  // turns a broken log into a failed check that prints it.
  const auto said = nlohmann::json::parse(answers.readAll().trimmed().toStdString(), nullptr, false);
  ASSERT_TRUE(said.is_array() && said.size() == 4) << said.dump();
  EXPECT_TRUE(said[0].get<std::string>().starts_with("Question: Why we dream\n")) << said[0];
  // The note's text came back through the tools, so the copy in the episode can be read by the
  // agent.
  EXPECT_EQ(said[1], "Dreams replay the day.");
  EXPECT_EQ(said[2], "Set the board as one undo step: 2 findings, 2 of them new. The new findings are numbered 1, 2.");
  EXPECT_EQ(said[3], "Offered 1 ideas; New episode shows them to start from.");

  const auto episode = VezuveVor::EpisodePackage{url->toLocalFile().toStdString()}.read();
  ASSERT_TRUE(episode && episode->research);
  const auto& research = *episode->research;
  EXPECT_EQ(research.topic, "Why we dream");
  EXPECT_EQ(research.angle, "Dreams replay the day");
  EXPECT_EQ(research.read, 4);
  ASSERT_EQ(research.sources.size(), 2u);
  EXPECT_EQ(research.sources[0].url, "https://example.com/sleep");
  ASSERT_EQ(research.brief.notes.size(), 1u);
  // The second finding points to the note by its stored file, the same value the brief holds for
  // it.
  EXPECT_EQ(research.sources[1].note, research.brief.notes[0].file);
  EXPECT_EQ(research.questions.size(), 1u);
  EXPECT_TRUE(setup.show()->ideas.contains(u"Night trains"_s));
  // The thread holds the board's change card.
  ASSERT_EQ(producer->threads().size(), 1u);
  bool carded = false;
  for (const auto& item : producer->threads().begin()->second.items)
    if (const auto* change = std::get_if<ProducerChange>(&item.kind))
      carded = std::get<ProducerChange::Research>(change->made) == ProducerChange::Research{2, 2, 4};
  EXPECT_TRUE(carded);
}

#endif
