// The transcription job over a scripted service whose upload and answer addresses are a real HTTP
// server on 127.0.0.1 (Python's standard library): which sources wait, consent, a whole pass with
// the compressed copy read back by ffprobe, the failure table, resuming, the bound of a job that
// never ends, Stop, the transcript made on this computer by the real dictation engine, and going on
// after the engine failed on a part of a recording.
#include "TranscribeData.hpp"
#include "TranscriptionJobs.hpp"
#include "TranscribeTesting.hpp"

#include "MixFixture.hpp"
#include "OpenEpisode.hpp"
#include "TranscribeTexts.hpp"
#include "Transfer.hpp"

#include "Connection.hpp"
#include "Events.hpp"
#include "ReachabilitySource.hpp"
#include "EventRecorder.hpp"
#include "Hearings.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"

#include <QCoroTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace Corvane;
using State = TranscriptionJob::State;
using Failure = TranscriptService::Failure;
using TranscribeTesting::ScriptedService;
namespace fs = std::filesystem;

namespace {

QStringList eventNames() {
  QStringList names;
  for (const auto& event : Events::recorder().events()) names.append(event.name);
  return names;
}

QString failedReason() {
  for (const auto& event : Events::recorder().events())
    if (event.name == u"transcript_failed"_s) return event.properties.value(u"reason"_s).toString();
  return {};
}

// What the edit stage's views read of a job.
TranscribeData viewOf(const std::shared_ptr<TranscriptionJob>& job) { return TranscribeData(job); }

TranscriptService::Job job(const QString& state, std::optional<QString> answer = {}, std::optional<QString> failure = {}) {
  return {u"J1"_s, state, std::move(answer), std::move(failure)};
}

class Transcribing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new QProcess;
    server->start(u"python3"_s, {QStringLiteral(CORVANE_FILE_SERVICE)});
    if (server->waitForReadyRead(30000)) port = server->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    server->kill();
    server->waitForFinished();
    delete server;
  }
  void SetUp() override {
    if (!port) GTEST_SKIP() << "the file service did not start (python3 missing?)";
    Transfer::allowLoopbackHttp(true);
    Events::recorder().clear();
    settingsFile = settingsDir.filePath(u"settings.ini"_s);
  }
  void TearDown() override {
    Transfer::allowLoopbackHttp(false);
    QThreadPool::globalInstance()->waitForDone();
  }

  static QString at(const QString& path) { return u"http://127.0.0.1:%1%2"_s.arg(port).arg(path); }

  // A job over the scripted service, consent given unless said otherwise.
  std::shared_ptr<TranscriptionJob> make(const std::shared_ptr<OpenEpisode>& episode, bool consented = true,
                                         const std::function<void(TranscriptionJob::Seams&)>& change = {}) {
    TranscriptionJob::Seams seams;
    seams.service = [this] { return service; };
    seams.transfer = std::make_shared<Transfer>();
    seams.hosted = [this] { return signedIn; };
    seams.settings = [this] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); };
    seams.hear = TranscriptionJob::Seams::live().hear;
    seams.canHear = [](const std::string& language) { return StudioAudio::Dictation::prepare(language).has_value(); };
    seams.now = [this] { return clock; };
    seams.poll = std::chrono::milliseconds(5);
    seams.firstBackOff = std::chrono::milliseconds(5);
    seams.workRoot = workRoot.path();
    QSettings(settingsFile, QSettings::IniFormat).setValue(u"transcriptConsent"_s, consented);
    if (change) change(seams);
    return std::make_shared<TranscriptionJob>(episode, seams);
  }

  // The answer of a finished job, put where the service says it lies.
  QString answer(const QString& name, const std::string& body) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"answer.json"_s);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(body.data(), qint64(body.size()));
    out.close();
    Transfer transfer;
    const auto put = QCoro::waitFor(transfer.upload(file, QUrl(at(u"/put/"_s + name)), u"application/json"_s, {}));
    EXPECT_TRUE(put && put->status == 200);
    return at(u"/files/"_s + name);
  }

  // Runs the event loop until the condition holds or `seconds` have passed.
  static bool until(const std::function<bool()>& condition, int seconds = 20) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
      if (timer.elapsed() > seconds * 1000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }
  bool workFolderEmpty() const { return QDir(workRoot.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot); }

  static inline QProcess* server = nullptr;
  static inline int port = 0;
  std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
  bool signedIn = true;
  std::chrono::steady_clock::time_point clock{};
  QTemporaryDir settingsDir;
  QString settingsFile;
  QTemporaryDir workRoot;
};

const std::string twoWords =
    R"({"language_code":"en","words":[{"text":"Hello","start":0,"end":0.5,"type":"word","speaker_id":"a"},)"
    R"({"text":"there","start":0.6,"end":1,"type":"word","speaker_id":"a"}]})";

TEST_F(Transcribing, OnlySourcesThatTakesUseAndThatHaveNoTranscriptWait) {
  MixTesting::MixEpisode fixture(2);
  fixture.silentTake(0);
  fixture.silentTake(1);
  // A second take of the first source, and a source no take uses.
  auto first = fixture.episode.takes[0];
  first.id = VezuveVor::EntityID::make('k');
  first.start = 96000;
  fixture.apply(VezuveVor::Edit::insert({}, {first}, {}));
  const VezuveVor::Source unused{VezuveVor::EntityID::make('s'), VezuveVor::Source::Kind::recording, "media/u.wav", 1,
                                 48000, "u", std::nullopt};
  fixture.apply(VezuveVor::Edit::insert({unused}, {}, {}));
  auto episode = fixture.open();
  auto data = make(episode, false);
  ASSERT_EQ(data->waiting().size(), 2u);
  episode->add(VezuveVor::Transcript("en", {}), fixture.episode.takes[1].source);
  ASSERT_EQ(data->waiting().size(), 1u);
  EXPECT_EQ(data->waiting()[0].id, fixture.episode.takes[0].source);
  ASSERT_TRUE(data->waitingKey());
  // Without consent the gate asks, and nothing is sent.
  data->begin();
  EXPECT_EQ(data->state(), State::consent);
  EXPECT_EQ(viewOf(data).title(), TranscribeTexts::consentTitle);
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::consentAction);
  EXPECT_TRUE(service->calls.isEmpty());
  // Nothing waiting: idle, whatever the state was.
  episode->add(VezuveVor::Transcript("en", {}), fixture.episode.takes[0].source);
  data->begin();
  EXPECT_EQ(data->state(), State::idle);
  EXPECT_FALSE(viewOf(data).shown());
}

// A take heard on its own (what a stop left, the rest of an interrupted take) is left out of the
// job and holds the place as a job does, without a Stop (its hearing is not the job's), until its
// words come; the sidebar and home say the episode is being heard meanwhile.
TEST_F(Transcribing, ATakeHeardOnItsOwnHoldsThePlaceUntilItsWordsCome) {
  MixTesting::MixEpisode fixture(2);
  fixture.tone("host", 1, 0);
  fixture.tone("guest", 1, 1);
  auto episode = fixture.open();
  ASSERT_TRUE(until([&] { return episode->transcriptsRead(); }));
  const auto other = fixture.episode.takes[0].source, taken = fixture.episode.takes[1].source;
  const auto said = [](const char* text) {
    return VezuveVor::Transcript{"en", {{text, 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}};
  };
  auto let = std::make_shared<bool>(false);
  const auto heard = [](std::shared_ptr<bool> let, VezuveVor::EntityID source,
                        VezuveVor::Transcript words) -> QCoro::Task<OpenEpisode::Stored> {
    while (!*let) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return OpenEpisode::Stored{{source, std::move(words)}};
  };
  auto data = make(episode, false, [](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.hear = [](const TranscriptionJob::Seams::Listen&) {
      return std::optional(StudioAudio::Dictation::HeardWords{{{"Other", 0, 4800}}, std::nullopt});
    };
  });
  const QString package = episode->url().toLocalFile();
  episode->hearTakes({taken}, heard(let, taken, said("Taken")));
  ASSERT_EQ(data->waiting().size(), 1u);
  EXPECT_EQ(data->waiting()[0].id, other) << "the take heard on its own is left out";
  EXPECT_TRUE(Hearings::shared().heard(package));
  // The gate asks for the other track; once this computer has heard it, the take's hearing holds
  // the place, its bar at the start rather than where the job ended.
  data->begin();
  EXPECT_EQ(data->state(), State::consent);
  EXPECT_FALSE(viewOf(data).working());
  data->transcribeHere();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  ASSERT_EQ(data->state(), State::idle) << viewOf(data).reason().toStdString();
  EXPECT_EQ(episode->transcripts().at(other), said("Other"));
  EXPECT_TRUE(viewOf(data).shown());
  EXPECT_TRUE(viewOf(data).working());
  EXPECT_FALSE(viewOf(data).canStop());
  EXPECT_EQ(data->progress(), 0.0);
  EXPECT_EQ(viewOf(data).workingHint(), TranscribeTexts::workingHereHint);
  EXPECT_TRUE(Hearings::shared().heard(package)) << "the job is idle, the take still heard";
  QSignalSpy told(data.get(), &TranscriptionJob::stateChanged);
  *let = true;
  ASSERT_TRUE(until([&] { return episode->hearing().empty(); }));
  EXPECT_EQ(episode->transcripts().at(taken), said("Taken"));
  EXPECT_FALSE(viewOf(data).working());
  EXPECT_FALSE(viewOf(data).shown());
  EXPECT_EQ(told.count(), 1);
  EXPECT_FALSE(Hearings::shared().heard(package));
  EXPECT_TRUE(data->waiting().empty());
}

// The area made while a take is heard on its own (the edit stage shown right after a take's Stop)
// holds the take's place from its first look, and lets it go when the take's words come.
TEST_F(Transcribing, AnAreaMadeWhileATakeIsHeardLetsGoWhenItsWordsCome) {
  MixTesting::MixEpisode fixture(1);
  fixture.tone("host", 1, 0);
  auto episode = fixture.open();
  const auto taken = fixture.episode.takes[0].source;
  auto let = std::make_shared<bool>(false);
  const auto heard = [](std::shared_ptr<bool> let, VezuveVor::EntityID source) -> QCoro::Task<OpenEpisode::Stored> {
    while (!*let) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return OpenEpisode::Stored{{source, VezuveVor::Transcript{"en", {{"Hi", 0, 4800, {}, 0}}}}};
  };
  episode->hearTakes({taken}, heard(let, taken));
  auto data = make(episode, false);
  const TranscribeData area(data);
  EXPECT_TRUE(area.shown());
  EXPECT_TRUE(area.working());
  // What the views read each time they are told.
  std::vector<bool> told;
  QObject::connect(&area, &TranscribeData::shownChanged, [&] { told.push_back(area.shown()); });
  *let = true;
  ASSERT_TRUE(until([&] { return episode->hearing().empty(); }));
  EXPECT_FALSE(area.working());
  EXPECT_EQ(told, std::vector<bool>{false}) << "the views were last told the place is still held";
}

// A job on this computer belongs to the studio while it works: with every screen's hold and view let
// go it goes on, and its episode with it, a view made again reads it as it stands, and both are let
// go once it ends.
TEST_F(Transcribing, AJobOutlivesTheScreenThatBeganIt) {
  MixTesting::MixEpisode fixture(1);
  fixture.tone("host", 1, 0);
  signedIn = false;
  auto episode = fixture.open();
  auto let = std::make_shared<std::atomic<bool>>(false);
  auto data = make(episode, false, [let](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.hear = [let](const TranscriptionJob::Seams::Listen& listen) -> std::optional<StudioAudio::Dictation::HeardWords> {
      while (!*let && !listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return StudioAudio::Dictation::HeardWords{{{"Later", 0, 4800}}, std::nullopt};
    };
  });
  const VezuveVor::EpisodePackage package = episode->package();
  const auto source = fixture.episode.takes[0].source;
  auto area = std::make_unique<TranscribeData>(data);
  area->transcribeHere();
  ASSERT_EQ(data->state(), State::working);
  std::weak_ptr<TranscriptionJob> job = data;
  std::weak_ptr<OpenEpisode> open = episode;
  area.reset();
  data.reset();
  episode.reset();
  QCoreApplication::processEvents();
  ASSERT_FALSE(job.expired()) << "leaving the screen ended the job";
  ASSERT_FALSE(open.expired());
  EXPECT_TRUE(Hearings::shared().heard(QString::fromStdString(package.url.string())));
  {
    // Coming back, a new view finds the job where it has got to, and can stop it.
    const TranscribeData back(job.lock());
    EXPECT_TRUE(back.shown());
    EXPECT_TRUE(back.working());
    EXPECT_TRUE(back.canStop());
    EXPECT_EQ(back.workingHint(), TranscribeTexts::workingHereHint);
  }
  *let = true;
  ASSERT_TRUE(until([&] { return job.expired(); })) << "the job was never let go";
  EXPECT_TRUE(open.expired());
  EXPECT_TRUE(package.readTranscripts({source}).contains(source));
  EXPECT_FALSE(package.hearsHere());
}

// A program that ends while a job hears (a test, a studio closed without its quit) ends cleanly:
// the job, let go last, still finds the shared hearings it tells.
TEST_F(Transcribing, AJobThatStillHearsAtExitLetsTheProgramEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MixTesting::MixEpisode fixture(1);
  fixture.tone("host", 1, 0);
  signedIn = false;
  // What the C library frees is overwritten at once in the program that ends, so that a use after
  // it fails there rather than reading what happens to be left.
  const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
  qputenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165");
  EXPECT_EXIT(
      {
        TranscriptionJobs::studio();  // first, as in the studio, which makes its jobs through it
        auto data = make(fixture.open(), false, [](TranscriptionJob::Seams& seams) {
          seams.canHear = [](const std::string&) { return true; };
          seams.hear = [](const TranscriptionJob::Seams::Listen& listen) -> std::optional<StudioAudio::Dictation::HeardWords> {
            while (!listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::nullopt;
          };
        });
        TranscribeData(data).transcribeHere();
        if (data->state() != State::working) std::_Exit(3);
        data.reset();
        TearDownTestSuite();  // this process's own file service, which would keep the status pipe open
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  if (tunables.isNull()) qunsetenv("GLIBC_TUNABLES");
  else qputenv("GLIBC_TUNABLES", tunables);
}

// The words heard so far are kept after every piece: a stop keeps them (and the job does not go on
// by itself), a quit keeps them and the job's mark, and the next pass hears on from where they end,
// the kept words first; once the transcript is stored, nothing of them is left.
TEST_F(Transcribing, PartsHeardAreKeptAndTheNextPassGoesOnFromThem) {
  MixTesting::MixEpisode fixture(1);
  fixture.tone("host", 4, 0);
  signedIn = false;
  auto episode = fixture.open();
  const VezuveVor::EpisodePackage package = episode->package();
  const auto source = fixture.episode.takes[0].source;
  struct Asked {
    std::mutex lock;
    std::vector<std::int64_t> from;
  };
  auto asked = std::make_shared<Asked>();
  auto finish = std::make_shared<std::atomic<bool>>(false);
  const auto change = [asked, finish](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    // One piece of words per second of audio; the first pass hears one piece, then waits.
    seams.hear = [asked, finish](const TranscriptionJob::Seams::Listen& listen)
        -> std::optional<StudioAudio::Dictation::HeardWords> {
      {
        std::lock_guard held(asked->lock);
        asked->from.push_back(listen.from);
      }
      std::vector<VezuveVor::TimedWord> words;
      for (std::int64_t at = listen.from; at < listen.frames; at += 48000) {
        words.push_back({"w" + std::to_string(at / 48000), at, at + 24000});
        if (listen.kept) listen.kept(words, at + 48000);
        while (!*finish && !listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (listen.stop.stop_requested()) return std::nullopt;
      }
      return StudioAudio::Dictation::HeardWords{words, std::nullopt};
    };
  };
  const auto kept = [&] { return StudioAudio::TakeHearing::Heard::decoded(package.transcriptPartBytes(source).value_or("")); };
  auto data = make(episode, false, change);
  data->transcribeHere();
  ASSERT_TRUE(until([&] { return kept().has_value(); })) << "no part kept while hearing";
  EXPECT_TRUE(package.hearsHere());
  data->stop();
  QThreadPool::globalInstance()->waitForDone();
  ASSERT_TRUE(kept());
  EXPECT_EQ(kept()->to, 48000);
  EXPECT_EQ(kept()->words.size(), 1u);
  EXPECT_FALSE(package.hearsHere()) << "a stop by the person is not gone on with by itself";
  EXPECT_FALSE(package.readTranscripts({source}).contains(source));

  // A quit part-way keeps the mark: opened again, the job goes on without being asked, from the
  // second second, the first one's word kept.
  data->tryAgain();
  ASSERT_TRUE(until([&] { return kept() && kept()->to == 96000; }));
  EXPECT_TRUE(package.hearsHere());
  TranscriptionJobs::studio().quit();
  data.reset();
  QCoreApplication::processEvents();
  QThreadPool::globalInstance()->waitForDone();
  auto reopened = std::make_shared<OpenEpisode>(package, fixture.episode, OpenEpisode::Transcripts{}, nullptr);
  auto again = make(reopened, false, change);
  *finish = true;
  again->resume();
  EXPECT_EQ(again->state(), State::working);
  ASSERT_TRUE(until([&] { return again->state() != State::working; }));
  ASSERT_EQ(again->state(), State::idle) << viewOf(again).reason().toStdString();
  {
    std::lock_guard held(asked->lock);
    EXPECT_EQ(asked->from, (std::vector<std::int64_t>{0, 48000, 96000}));
  }
  std::vector<std::string> words;
  for (const auto& word : reopened->transcripts().at(source).words) words.push_back(word.text);
  EXPECT_EQ(words, (std::vector<std::string>{"w0", "w1", "w2", "w3"}));
  EXPECT_FALSE(package.transcriptPartBytes(source)) << "the kept part stayed beside the transcript";
  EXPECT_FALSE(package.hearsHere());
}

// Where no Whisper model hears the episode, the first transcription on this computer (brought in,
// or asked) offers the default model in place: its download followed with its progress and Cancel,
// then the episode heard with it. The built-in recogniser hears only once the person chose it.
TEST_F(Transcribing, WithoutWhisperTheModelIsOfferedFirst) {
  MixTesting::MixEpisode fixture(1);
  fixture.tone("host", 1, 0);
  signedIn = false;
  auto episode = fixture.open();
  auto whisper = std::make_shared<std::atomic<bool>>(false);
  auto builtIn = std::make_shared<std::atomic<int>>(-1);  // the last hearing's choice
  std::function<void(const TranscriptionJob::Seams::Fetched&)> told;
  QStringList fetched, cancelled;
  auto data = make(episode, false, [&](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.whisper = [whisper](const std::string&) { return whisper->load(); };
    seams.downloads.offer = [](const std::string&) {
      return std::optional(TranscriptionJob::Seams::Offer{u"whisper-base.en"_s, u"Whisper Base (English)"_s, u"142 MB"_s});
    };
    seams.downloads.fetch = [&](const QString& id, std::function<void(const TranscriptionJob::Seams::Fetched&)> follow) {
      fetched << id;
      told = std::move(follow);
    };
    seams.downloads.cancel = [&](const QString& id) { cancelled << id; };
    seams.hear = [builtIn](const TranscriptionJob::Seams::Listen& listen) {
      builtIn->store(listen.builtIn ? 1 : 0);
      return std::optional(StudioAudio::Dictation::HeardWords{{{"Heard", 0, 4800}}, std::nullopt});
    };
  });
  // Brought in with nothing to hear it with: the offer, and nothing heard.
  data->hearBroughtIn();
  ASSERT_EQ(data->state(), State::model);
  EXPECT_TRUE(viewOf(data).shown());
  EXPECT_EQ(viewOf(data).title(), TranscribeTexts::modelTitle);
  EXPECT_TRUE(viewOf(data).reason().contains(u"Whisper Base (English)"_s) && viewOf(data).reason().contains(u"142 MB"_s))
      << viewOf(data).reason().toStdString();
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::modelAction);
  EXPECT_EQ(viewOf(data).hereTitle(), TranscribeTexts::builtIn);
  EXPECT_EQ(viewOf(data).hereNote(), TranscribeTexts::builtInNote);
  EXPECT_EQ(builtIn->load(), -1);
  // Downloading: the bar and its text follow it, and Cancel stops it with the offer standing again.
  viewOf(data).act();
  ASSERT_EQ(data->state(), State::downloading);
  EXPECT_TRUE(viewOf(data).working());
  EXPECT_TRUE(viewOf(data).canStop());
  EXPECT_EQ(viewOf(data).stopTitle(), TranscribeTexts::cancel);
  EXPECT_EQ(viewOf(data).workingTitle(), TranscribeTexts::downloading.arg(u"Whisper Base (English)"_s));
  told({0.5, u"71 MB of 142 MB"_s, false, false, {}});
  EXPECT_EQ(data->progress(), 0.5);
  EXPECT_EQ(viewOf(data).heardText(), u"71 MB of 142 MB"_s);
  // Told of every few kilobytes, the bar moves only with its text, from the same figure.
  int changes = 0;
  QObject::connect(data.get(), &TranscriptionJob::progressChanged, [&] { ++changes; });
  for (double done : {0.501, 0.502, 0.503}) told({done, u"71 MB of 142 MB"_s, false, false, {}});
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(data->progress(), 0.5);
  told({0.507, u"72 MB of 142 MB"_s, false, false, {}});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(data->progress(), 0.507);
  data->stop();
  EXPECT_EQ(cancelled, QStringList{u"whisper-base.en"_s});
  EXPECT_EQ(data->state(), State::model);
  told({std::nullopt, {}, true, false, {}});  // the cancelled download's end: no news
  EXPECT_EQ(data->state(), State::model);
  EXPECT_EQ(viewOf(data).problem(), QString());
  // A download that fails says why; one that installs the model hears with it.
  viewOf(data).act();
  told({std::nullopt, {}, true, false, u"The hub refused it."_s});
  EXPECT_EQ(data->state(), State::model);
  EXPECT_EQ(viewOf(data).problem(), TranscribeTexts::modelFailed.arg(u"The hub refused it."_s));
  EXPECT_FALSE(viewOf(data).reason().contains(u"refused"_s)) << "said apart from the offer";
  viewOf(data).act();
  *whisper = true;
  told({std::nullopt, {}, true, true, {}});
  EXPECT_EQ(data->state(), State::working);
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::idle) << viewOf(data).reason().toStdString();
  EXPECT_EQ(fetched.size(), 3);
  EXPECT_EQ(builtIn->load(), 0) << "heard with Whisper";
  EXPECT_TRUE(episode->transcripts().contains(fixture.episode.takes[0].source));
}

TEST_F(Transcribing, TheBuiltInRecogniserHearsOnlyOnceChosen) {
  MixTesting::MixEpisode fixture(1);
  fixture.tone("host", 1, 0);
  signedIn = false;
  auto episode = fixture.open();
  auto builtIn = std::make_shared<std::atomic<int>>(-1);
  const auto change = [builtIn](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.whisper = [](const std::string&) { return false; };
    seams.downloads.offer = [](const std::string&) {
      return std::optional(TranscriptionJob::Seams::Offer{u"whisper-base.en"_s, u"Whisper Base (English)"_s, u"142 MB"_s});
    };
    seams.hear = [builtIn](const TranscriptionJob::Seams::Listen& listen) {
      builtIn->store(listen.builtIn ? 1 : 0);
      return std::optional(StudioAudio::Dictation::HeardWords{{{"Rough", 0, 4800}}, std::nullopt});
    };
  };
  auto data = make(episode, false, change);
  // Asked to transcribe here, the offer comes first.
  data->transcribeHere();
  ASSERT_EQ(data->state(), State::model);
  EXPECT_EQ(builtIn->load(), -1);
  // Chosen from the offer, it hears, and the choice is kept for the studio.
  data->transcribeHere();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::idle) << viewOf(data).reason().toStdString();
  EXPECT_EQ(builtIn->load(), 1);
  EXPECT_TRUE(QSettings(settingsFile, QSettings::IniFormat).value(u"transcription/builtIn"_s).toBool());
}

// "Transcribe again" hears sources that have words anew and puts the new words in place as one
// undo step, the words before given back by its undo and written to the package; a stop changes
// nothing.
TEST_F(Transcribing, TranscribeAgainIsOneUndoStep) {
  MixTesting::MixEpisode fixture(2);
  fixture.tone("host", 1, 0);
  fixture.tone("guest", 1, 1);
  signedIn = false;
  auto episode = fixture.open();
  const VezuveVor::EpisodePackage package = episode->package();
  const auto host = fixture.episode.takes[0].source, guest = fixture.episode.takes[1].source;
  const auto said = [](const char* text) {
    return VezuveVor::Transcript{"en", {{text, 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}};
  };
  episode->add(said("Old"), host);
  episode->add(said("Older"), guest);
  auto hold = std::make_shared<std::atomic<bool>>(true);
  auto data = make(episode, false, [hold](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.hear = [hold](const TranscriptionJob::Seams::Listen& listen) -> std::optional<StudioAudio::Dictation::HeardWords> {
      while (*hold && !listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (listen.stop.stop_requested()) return std::nullopt;
      return StudioAudio::Dictation::HeardWords{{{"New", 0, 4800}}, std::nullopt};
    };
  });
  ASSERT_TRUE(data->canHearAgain());
  data->hearAgain();
  EXPECT_EQ(data->state(), State::working);
  EXPECT_FALSE(data->canHearAgain());
  data->stop();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(episode->transcripts().at(host), said("Old"));
  EXPECT_FALSE(episode->canUndo());
  *hold = false;
  data->hearAgain({QString::fromStdString(host.value)});
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  ASSERT_EQ(data->state(), State::idle) << viewOf(data).reason().toStdString();
  EXPECT_EQ(episode->transcripts().at(host), said("New"));
  EXPECT_EQ(episode->transcripts().at(guest), said("Older")) << "only the track asked for";
  EXPECT_EQ(episode->undoTitle(), undoTitle(Change::transcribeAgain));
  const auto onDisk = [&](const char* text) {
    const auto read = package.readTranscripts({host});
    return read.contains(host) && read.at(host) == said(text);
  };
  ASSERT_TRUE(until([&] { return onDisk("New"); }));
  episode->undo();
  EXPECT_EQ(episode->transcripts().at(host), said("Old"));
  ASSERT_TRUE(until([&] { return onDisk("Old"); }));
  episode->redo();
  EXPECT_EQ(episode->transcripts().at(host), said("New"));
  ASSERT_TRUE(until([&] { return onDisk("New"); }));
}

// A track that fails while the episode is heard again keeps what the others gave: the try again
// hears only it, and one step puts every new transcript in place.
TEST_F(Transcribing, TranscribeAgainGoesOnPastAFailureAsOneStep) {
  MixTesting::MixEpisode fixture(2);
  fixture.tone("host", 1, 0);
  fixture.tone("guest", 2, 1);
  signedIn = false;
  auto episode = fixture.open();
  const auto host = fixture.episode.takes[0].source, guest = fixture.episode.takes[1].source;
  const auto said = [](const char* text) {
    return VezuveVor::Transcript{"en", {{text, 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}};
  };
  episode->add(said("Old"), host);
  episode->add(said("Older"), guest);
  // The second track heard fails once; each track's new words are told apart by its length.
  auto heard = std::make_shared<std::atomic<int>>(0);
  auto data = make(episode, false, [heard](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.hear = [heard](const TranscriptionJob::Seams::Listen& listen) -> std::optional<StudioAudio::Dictation::HeardWords> {
      if (++*heard == 2) return std::nullopt;
      return StudioAudio::Dictation::HeardWords{{{listen.frames == 48000 ? "New" : "Newer", 0, 4800}}, std::nullopt};
    };
  });
  data->hearAgain();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  ASSERT_EQ(data->state(), State::failed);
  EXPECT_FALSE(episode->canUndo()) << "nothing is put in place before every track is heard";
  data->tryAgain();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  ASSERT_EQ(data->state(), State::idle) << viewOf(data).reason().toStdString();
  EXPECT_EQ(*heard, 3) << "only the track that failed is heard again";
  EXPECT_EQ(episode->transcripts().at(host), said("New"));
  EXPECT_EQ(episode->transcripts().at(guest), said("Newer"));
  ASSERT_EQ(episode->undoTitle(), undoTitle(Change::transcribeAgain));
  episode->undo();
  EXPECT_EQ(episode->transcripts().at(host), said("Old"));
  EXPECT_EQ(episode->transcripts().at(guest), said("Older"));
}

TEST_F(Transcribing, OneInstancePerOpenEpisode) {
  MixTesting::MixEpisode fixture(1);
  fixture.silentTake(0);
  auto episode = fixture.open();
  auto one = TranscriptionJobs::studio().of(episode);
  EXPECT_EQ(TranscriptionJobs::studio().of(episode), one);
  auto again = std::make_shared<OpenEpisode>(fixture.package, fixture.episode, OpenEpisode::Transcripts{}, nullptr);
  auto other = TranscriptionJobs::studio().of(again);
  EXPECT_NE(other, one);
  EXPECT_EQ(TranscriptionJobs::studio().of(again), other);
}

TEST_F(Transcribing, APassSendsTheCompressedVoiceAndStoresItsWords) {
  MixTesting::MixEpisode fixture(1);
  const auto host = MixTesting::spoken("host", "en-us", MixTesting::hostWords);
  if (!host) GTEST_SKIP() << "espeak-ng or sox is missing";
  fixture.take(*host, 0);
  fixture.episode.language = "pt-BR";
  auto episode = fixture.open();
  const VezuveVor::Source source = fixture.episode.sources[0];
  service->asks.push_back(TranscriptService::Asked{u"J1"_s, at(u"/put/J1"_s)});
  service->starts.push_back(job(u"queued"_s));
  service->gets.push_back(job(u"running"_s));
  service->gets.push_back(job(u"done"_s, answer(u"J1-answer"_s, twoWords)));
  auto data = make(episode, false);
  QList<double> progress;
  QObject::connect(data.get(), &TranscriptionJob::progressChanged, [&] { progress.append(data->progress()); });
  data->begin();
  ASSERT_EQ(data->state(), State::consent);
  data->consent();
  EXPECT_EQ(data->state(), State::working);
  ASSERT_TRUE(until([&] { return data->state() != State::working; })) << service->calls.join(u", "_s).toStdString();
  EXPECT_EQ(data->state(), State::idle);
  const auto seconds = std::int64_t(std::ceil(double(source.frames) / 48000.0));
  EXPECT_EQ(service->calls, (QStringList{u"ask %1"_s.arg(seconds), u"start J1"_s, u"get J1"_s, u"get J1"_s}));
  EXPECT_EQ(service->language, u"pt"_s);
  // Stored before it was handed over, the pending id gone, the copy and its folder gone.
  ASSERT_TRUE(episode->transcripts().contains(source.id));
  EXPECT_EQ(episode->transcripts().at(source.id).words.size(), 2u);
  EXPECT_TRUE(fs::exists(fixture.package.transcripts() / (source.id.value + ".json")));
  EXPECT_FALSE(fixture.package.pendingTranscript(source.id));
  EXPECT_TRUE(workFolderEmpty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_DOUBLE_EQ(data->progress(), 1.0);
  // The consent is kept for every later episode.
  EXPECT_TRUE(QSettings(settingsFile, QSettings::IniFormat).value(u"transcriptConsent"_s).toBool());
  EXPECT_EQ(eventNames(), (QStringList{u"transcript_started"_s, u"transcript_finished"_s}));
  // What was uploaded is the voice as mono AAC in an M4A file, as long as the source.
  QTemporaryDir dir;
  const QString sent = dir.filePath(u"sent.m4a"_s);
  Transfer transfer;
  const auto got = QCoro::waitFor(transfer.download(QUrl(at(u"/files/J1"_s)), 64 << 20));
  ASSERT_TRUE(got && got->status == 200);
  QFile out(sent);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(got->body);
  out.close();
  QProcess probe;
  probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_name,channels:format=duration"_s,
                              u"-of"_s, u"default=noprint_wrappers=1"_s, sent});
  if (!probe.waitForFinished(20000) || probe.exitCode() != 0) GTEST_SKIP() << "ffprobe is missing";
  const QString read = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_TRUE(read.contains(u"codec_name=aac"_s)) << read.toStdString();
  EXPECT_TRUE(read.contains(u"channels=1"_s)) << read.toStdString();
  const double duration = read.section(u"duration="_s, 1).section(u'\n', 0, 0).toDouble();
  EXPECT_NEAR(duration, double(source.frames) / 48000.0, 0.1);
}

// Reachability that says offline from the start, whatever the service answers.
class OfflineSource : public ReachabilitySource {
 public:
  void start() override { Q_EMIT reported(false); }
  void back() { Q_EMIT reported(true); }
};

// The rows of the failure table: how a pass ends, what the service heard, and whether the
// pending id stays.
TEST_F(Transcribing, FailuresEndThePassAsTheirRowSays) {
  MixTesting::MixEpisode fixture(1);
  const auto host = MixTesting::spoken("host", "en-us", MixTesting::hostWords);
  if (!host) GTEST_SKIP() << "espeak-ng or sox is missing";
  fixture.take(*host, 0);
  using Asked = TranscriptService::Asked;
  struct Row {
    const char* name;
    std::function<void(ScriptedService&)> script;
    State state;
    QString reason;
    bool cancelled;
    bool pendingKept;
  };
  const QString putPath = at(u"/put/J1"_s);
  const Row rows[] = {
      {"ask without a network", [](ScriptedService& s) { s.asks.push_back(std::unexpected(Failure{Failure::Kind::network, u"network"_s})); },
       State::offline, {}, false, false},
      {"ask refused by the service", [](ScriptedService& s) { s.asks.push_back(Asked{std::nullopt, std::nullopt}); },
       State::failed, u"refused"_s, false, false},
      {"a job id that is not one path segment",
       [putPath](ScriptedService& s) { s.asks.push_back(Asked{u"../J1"_s, putPath}); }, State::failed, u"refused"_s,
       false, false},
      {"an upload address that is not https",
       [](ScriptedService& s) { s.asks.push_back(Asked{u"J1"_s, u"file:///tmp/x"_s}); }, State::failed, u"upload"_s,
       true, false},
      {"upload answered 403",
       [this](ScriptedService& s) { s.asks.push_back(Asked{u"J1"_s, at(u"/put/J1?status=403"_s)}); }, State::failed,
       u"upload"_s, true, false},
      {"the job failed without a reason",
       [putPath](ScriptedService& s) {
         s.asks.push_back(Asked{u"J1"_s, putPath});
         s.starts.push_back(job(u"failed"_s));
       },
       State::failed, u"provider"_s, false, false},
      {"start answered with another failure",
       [putPath](ScriptedService& s) {
         s.asks.push_back(Asked{u"J1"_s, putPath});
         s.starts.push_back(std::unexpected(Failure{Failure::Kind::other, u"quota"_s}));
       },
       State::failed, u"quota"_s, false, true},
      {"an answer of 201",
       [this, putPath](ScriptedService& s) {
         s.asks.push_back(Asked{u"J1"_s, putPath});
         s.starts.push_back(job(u"done"_s, at(u"/status/201"_s)));
       },
       State::failed, u"answer"_s, false, true},
      {"an answer that is no transcript",
       [this, putPath](ScriptedService& s) {
         s.asks.push_back(Asked{u"J1"_s, putPath});
         s.starts.push_back(job(u"done"_s, at(u"/big/10"_s)));
       },
       State::failed, u"answer"_s, false, true},
      {"a job gone twice",
       [putPath](ScriptedService& s) {
         s.asks.push_back(Asked{u"J1"_s, putPath});
         s.starts.push_back(std::unexpected(Failure{Failure::Kind::notFound, u"not_found"_s}));
       },
       State::failed, u"upload"_s, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    service = std::make_shared<ScriptedService>();
    row.script(*service);
    auto episode = fixture.open();
    // Offline waits out its back-off, cut short when the network is reported usable: the
    // system's first report (usable here) could start the next try before the state is read on a
    // busy machine, so offline is read over a reachability that never says so.
    Connection quiet(std::make_unique<OfflineSource>());
    auto data = make(episode, true, [&](TranscriptionJob::Seams& seams) {
      if (row.state != State::offline) return;
      seams.connection = [&quiet] { return &quiet; };
      seams.firstBackOff = std::chrono::hours(1);
    });
    Events::recorder().clear();
    data->begin();
    ASSERT_TRUE(until([&] { return data->state() != State::working; }));
    EXPECT_EQ(data->state(), row.state);
    if (row.state == State::failed) {
      EXPECT_EQ(failedReason(), row.reason);
      EXPECT_FALSE(viewOf(data).reason().isEmpty());
      EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::tryAgain);
    }
    EXPECT_EQ(service->calls.contains(u"cancel J1"_s), row.cancelled) << service->calls.join(u", "_s).toStdString();
    EXPECT_EQ(fixture.package.pendingTranscript(fixture.episode.sources[0].id).has_value(), row.pendingKept);
    EXPECT_TRUE(until([&] { return workFolderEmpty(); }));
    EXPECT_TRUE(episode->transcripts().empty());
    data->stop();
    (void)fixture.package.setPendingTranscript(std::nullopt, fixture.episode.sources[0].id);
  }
}

TEST_F(Transcribing, APendingJobIsResumedWithoutSendingTheAudioAgain) {
  MixTesting::MixEpisode fixture(1);
  fixture.silentTake(0, 48000 * 600);
  const auto source = fixture.episode.sources[0];
  ASSERT_TRUE(fixture.package.setPendingTranscript("J1", source.id));
  service->starts.push_back(job(u"running"_s));
  service->gets.push_back(job(u"done"_s, answer(u"resumed"_s, twoWords)));
  auto episode = fixture.open();
  auto data = make(episode);
  QList<double> progress;
  QObject::connect(data.get(), &TranscriptionJob::progressChanged, [&] { progress.append(data->progress()); });
  data->begin();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::idle);
  EXPECT_EQ(service->calls, (QStringList{u"start J1"_s, u"get J1"_s}));
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_DOUBLE_EQ(progress.first(), 0.5) << "the middle of its share, nothing compressed";
  EXPECT_TRUE(episode->transcripts().contains(source.id));
}

TEST_F(Transcribing, AJobThatNeverEndsIsGivenUpAndStopEndsAnyWait) {
  MixTesting::MixEpisode fixture(1);
  fixture.silentTake(0, 48000 * 600);  // estimate 40 s: the bound is the 30 minutes
  const auto source = fixture.episode.sources[0];
  ASSERT_TRUE(fixture.package.setPendingTranscript("J1", source.id));
  for (int i = 0; i < 1000; ++i) service->gets.push_back(job(u"running"_s));
  service->starts.push_back(job(u"running"_s));
  auto episode = fixture.open();
  auto data = make(episode);
  data->begin();
  ASSERT_TRUE(until([&] { return service->calls.size() >= 3; }));
  clock += std::chrono::seconds(20);
  ASSERT_TRUE(until([&] { return service->calls.size() >= 5; }));
  EXPECT_NEAR(data->progress(), 0.5 + 0.45 * 0.5, 1e-9) << "20 s of a 40 s estimate";
  clock += std::chrono::minutes(30);
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::failed);
  EXPECT_EQ(viewOf(data).reason(), TranscribeTexts::timeoutReason);
  EXPECT_EQ(service->calls.last(), u"cancel J1"_s);
  EXPECT_FALSE(fixture.package.pendingTranscript(source.id));
  EXPECT_EQ(failedReason(), u"timeout"_s);

  // Stop while polling: cancelled on the service, the id gone, the stopped row with Try again.
  service->calls.clear();
  service->starts.push_back(job(u"running"_s));
  ASSERT_TRUE(fixture.package.setPendingTranscript("J1", source.id));
  clock = {};
  data->tryAgain();
  ASSERT_TRUE(until([&] { return service->calls.size() >= 3; }));
  data->stop();
  EXPECT_EQ(data->state(), State::stopped);
  EXPECT_EQ(viewOf(data).reason(), TranscribeTexts::userStoppedReason);
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::tryAgain);
  ASSERT_TRUE(until([&] { return service->calls.contains(u"cancel J1"_s); }));
  EXPECT_FALSE(fixture.package.pendingTranscript(source.id));
  const auto calls = service->calls.size();
  QTest::qWait(50);
  EXPECT_EQ(service->calls.size(), calls) << "nothing is polled after Stop";
  EXPECT_EQ(data->state(), State::stopped);
}

TEST_F(Transcribing, AnOfflineJobResumesByItself) {
  MixTesting::MixEpisode fixture(1);
  fixture.silentTake(0);
  const auto source = fixture.episode.sources[0];
  ASSERT_TRUE(fixture.package.setPendingTranscript("J1", source.id));
  service->starts.push_back(std::unexpected(Failure{Failure::Kind::network, u"network"_s}));
  service->starts.push_back(job(u"done"_s, answer(u"offline"_s, twoWords)));
  auto episode = fixture.open();
  auto data = make(episode);
  QList<State> states;
  QObject::connect(data.get(), &TranscriptionJob::stateChanged, [&] {
    if (states.isEmpty() || states.last() != data->state()) states.append(data->state());
  });
  data->begin();
  ASSERT_TRUE(until([&] { return data->state() == State::idle; }));
  EXPECT_EQ(states, (QList<State>{State::working, State::offline, State::working, State::idle}));
  EXPECT_TRUE(episode->transcripts().contains(source.id));
  EXPECT_EQ(eventNames(),
            (QStringList{u"transcript_started"_s, u"transcript_failed"_s, u"transcript_started"_s, u"transcript_finished"_s}));
}

TEST_F(Transcribing, AWaitingJobTriesAgainOnItsBackOffWhateverReachabilitySays) {
  for (const bool reportedBack : {false, true}) {
    MixTesting::MixEpisode fixture(1);
    fixture.silentTake(0);
    const auto source = fixture.episode.sources[0];
    ASSERT_TRUE(fixture.package.setPendingTranscript("J1", source.id));
    auto owned = std::make_unique<OfflineSource>();
    OfflineSource* reachability = owned.get();
    Connection connection(std::move(owned));
    QCoreApplication::processEvents();
    ASSERT_FALSE(connection.isOnline());
    service->starts.push_back(std::unexpected(Failure{Failure::Kind::network, u"network"_s}));
    service->starts.push_back(job(u"done"_s, answer(reportedBack ? u"back"_s : u"offline"_s, twoWords)));
    auto episode = fixture.open();
    auto data = make(episode, true, [&](TranscriptionJob::Seams& seams) {
      seams.connection = [&connection] { return &connection; };
      // Told that the network is back, the job does not wait out a long back-off.
      if (reportedBack) seams.firstBackOff = std::chrono::minutes(10);
    });
    data->begin();
    ASSERT_TRUE(until([&] { return data->state() == State::offline; }));
    if (reportedBack) reachability->back();
    ASSERT_TRUE(until([&] { return data->state() == State::idle; })) << "the job kept waiting for a connection";
    EXPECT_TRUE(episode->transcripts().contains(source.id));
  }
}

TEST_F(Transcribing, WithoutAnAccountTheTranscriptIsMadeOnThisComputer) {
  if (!StudioAudio::Dictation::prepare("en")) GTEST_SKIP() << "no English speech model on this computer";
  MixTesting::MixEpisode fixture(1);
  const fs::path host = fixture.dir.path / "host.wav";
  if (!StudioTest::speakHeard(MixTesting::hostWords, host)) GTEST_SKIP() << "festival's voice or sox is missing";
  fixture.take(host, 0, 48000);
  signedIn = false;
  auto episode = fixture.open();
  auto data = make(episode, false);
  // The built-in recogniser hears (no Whisper model here), as the person chose.
  QSettings(settingsFile, QSettings::IniFormat).setValue(u"transcription/builtIn"_s, true);
  data->begin();
  EXPECT_EQ(data->state(), State::consent);
  EXPECT_TRUE(viewOf(data).needsAccount());
  EXPECT_EQ(viewOf(data).title(), TranscribeTexts::localTitle);
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::here);
  EXPECT_TRUE(viewOf(data).hereTitle().isEmpty()) << "one button for the one road";
  // Stopping it leaves nothing behind.
  viewOf(data).act();
  EXPECT_EQ(data->state(), State::working);
  data->stop();
  EXPECT_EQ(data->state(), State::stopped);
  QThreadPool::globalInstance()->waitForDone();
  const auto source = fixture.episode.sources[0];
  EXPECT_FALSE(fs::exists(fixture.package.transcripts() / (source.id.value + ".json")));
  // Run through: English words timed inside the take, stored, and nothing sent anywhere.
  viewOf(data).act();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }, 120));
  EXPECT_EQ(data->state(), State::idle) << viewOf(data).reason().toStdString();
  EXPECT_TRUE(service->calls.isEmpty());
  ASSERT_TRUE(episode->transcripts().contains(source.id));
  const auto& words = episode->transcripts().at(source.id).words;
  // The words the dictation hears when it reads the source itself, timed inside the source.
  const auto read = StudioAudio::Dictation::words(fixture.package.url / source.file, "en");
  ASSERT_TRUE(read);
  ASSERT_GE(read->size(), 4u) << "a voice the dictation hears";
  std::vector<std::string> heard, reference;
  for (const auto& word : words) heard.push_back(word.text);
  for (const auto& word : *read) reference.push_back(word.text);
  EXPECT_EQ(heard, reference);
  for (const auto& word : words) {
    EXPECT_GE(word.start, 0);
    EXPECT_LE(word.end, source.frames);
    EXPECT_EQ(word.speaker, 0);
  }
  EXPECT_TRUE(fs::exists(fixture.package.transcripts() / (source.id.value + ".json")));
  EXPECT_TRUE(eventNames().isEmpty()) << "the service's analytics hear nothing of it";
}

using Listen = TranscriptionJob::Seams::Listen;
using HeardWords = StudioAudio::Dictation::HeardWords;
using Heard = std::optional<HeardWords>;

// Two tracks heard here are one job: one count over both tracks' parts with the bar agreeing, one
// Stop for both, the job's place held until both are heard (one speaker's words are not the
// transcript), and the whole job's audio over its time kept as the speed here.
TEST_F(Transcribing, TwoTracksAreOneJob) {
  MixTesting::MixEpisode fixture(2);
  fixture.tone("host", 2, 0);
  fixture.tone("guest", 3, 1);
  const std::int64_t hostFrames = 2 * 48000;
  signedIn = false;
  auto episode = fixture.open();
  std::atomic<int> asked = 0;
  std::atomic<bool> hostGoes = false, guestGoes = false, guestFails = false;
  std::optional<std::pair<double, double>> finished;
  const auto wait = [](const std::atomic<bool>& go, const std::stop_token& stop) {
    while (!go && !stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  auto data = make(episode, false, [&](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.parts = [](std::int64_t, const std::vector<VezuveVor::FrameRange>&, const std::string&) { return std::size_t(3); };
    seams.finished = [&](const std::string&, double audio, double wall) { finished.emplace(audio, wall); };
    seams.hear = [&](const Listen& listen) -> Heard {
      ++asked;
      if (listen.frames == hostFrames) {
        listen.progress(0.66, 2, 3);
        wait(hostGoes, listen.stop);
        if (listen.stop.stop_requested()) return std::nullopt;
        return HeardWords{{{"Hello", 100, 2000}}, std::nullopt};
      }
      listen.progress(0.33, 1, 3);
      wait(guestGoes, listen.stop);
      if (listen.stop.stop_requested() || guestFails) return std::nullopt;
      listen.progress(1.0, 3, 3);
      return HeardWords{{{"there", 500, 900}}, std::nullopt};
    };
  });
  const auto hostId = fixture.episode.sources[0].id, guestId = fixture.episode.sources[1].id;

  // Stop stops the whole job: the second track is never heard.
  data->transcribeHere();
  ASSERT_TRUE(until([&] { return viewOf(data).heardText() == u"2 of 6 parts heard"_s; })) << viewOf(data).heardText().toStdString();
  EXPECT_NEAR(data->progress(), 2.0 / 6.0, 1e-9) << "the bar says what the count says";
  data->stop();
  EXPECT_EQ(data->state(), State::stopped);
  QThreadPool::globalInstance()->waitForDone();
  QTest::qWait(50);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(episode->transcripts().empty());

  // Heard again: the first track's words come while the second is heard, and the job still holds
  // its place, counting over both; the engine failing on the second keeps it held.
  data->tryAgain();
  hostGoes = true;
  ASSERT_TRUE(until([&] { return episode->transcripts().contains(hostId); }));
  ASSERT_TRUE(until([&] { return viewOf(data).heardText() == u"4 of 6 parts heard"_s; })) << viewOf(data).heardText().toStdString();
  EXPECT_NEAR(data->progress(), 4.0 / 6.0, 1e-9);
  EXPECT_EQ(data->state(), State::working);
  EXPECT_TRUE(viewOf(data).shown()) << "one track's words are not the transcript while the other is heard";
  guestFails = true;
  guestGoes = true;
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::failed);
  EXPECT_TRUE(viewOf(data).shown()) << "a job that ended short still says so";
  EXPECT_FALSE(finished) << "a job that ended short measures nothing";

  // Tried again, only the track still waiting is heard; the speed kept is this job's.
  guestFails = false;
  clock += std::chrono::seconds(2);
  const int before = asked;
  data->tryAgain();
  clock += std::chrono::seconds(4);
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::idle);
  EXPECT_EQ(asked - before, 1);
  ASSERT_TRUE(episode->transcripts().contains(guestId));
  EXPECT_FALSE(viewOf(data).shown());
  ASSERT_TRUE(finished);
  EXPECT_DOUBLE_EQ(finished->first, 3.0) << "the audio this job heard";
  EXPECT_DOUBLE_EQ(finished->second, 4.0) << "the time this job took";
}

// A recording brought in is heard at once unless the setting turned that off.
TEST_F(Transcribing, ARecordingBroughtInIsHeardUnlessTurnedOff) {
  // Brought in by the edit stage's import, or by a new episode that then opens.
  for (const bool fromNewEpisode : {false, true}) {
    MixTesting::MixEpisode fixture(1);
    fixture.tone("host", 1, 0);
    signedIn = false;
    auto episode = fixture.open();
    const QString package = episode->url().toLocalFile();
    std::atomic<int> heard = 0;
    std::atomic<bool> go = false;
    auto data = make(episode, false, [&](TranscriptionJob::Seams& seams) {
      seams.canHear = [](const std::string&) { return true; };
      seams.hear = [&](const Listen& listen) -> Heard {
        while (!go && !listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++heard;
        return HeardWords{{{"Hi", 100, 2000}}, std::nullopt};
      };
    });
    const auto bringIn = [&] {
      if (!fromNewEpisode) return data->hearBroughtIn();
      Hearings::shared().ask(package);
      data->begin();
    };
    QSettings(settingsFile, QSettings::IniFormat).setValue(u"transcription/hearOnImport"_s, false);
    bringIn();
    EXPECT_EQ(data->state(), State::consent) << "turned off, the gate asks";
    EXPECT_FALSE(Hearings::shared().heard(package));
    QSettings(settingsFile, QSettings::IniFormat).setValue(u"transcription/hearOnImport"_s, true);
    bringIn();
    EXPECT_EQ(data->state(), State::working) << fromNewEpisode;
    EXPECT_TRUE(Hearings::shared().heard(package)) << "the sidebar and home say it is being heard";
    go = true;
    ASSERT_TRUE(until([&] { return data->state() == State::idle; }));
    EXPECT_FALSE(Hearings::shared().heard(package));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(episode->transcripts().contains(fixture.episode.sources[0].id));
  }
}

// The engine fails on the middle piece of a 75 s recording: the words before it are kept and the
// part named with Go on, which hears from that part; failing there again, Go on leaves the part out
// and hears the rest. Only the whole is stored.
TEST_F(Transcribing, AnEngineFailureKeepsThePartsHeardAndGoesOn) {
  MixTesting::MixEpisode fixture(1);
  const fs::path wav = fixture.dir.path / "voice.wav";
  std::vector<float> samples(48000 * 75, 0.01f);
  auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
  ASSERT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
  fixture.take(wav, 0);
  signedIn = false;
  const std::int64_t second = 48000;
  const std::vector<AudioCore::FrameRange> voice{{0, 20 * second}, {22 * second, 45 * second}, {47 * second, 75 * second}};
  const auto planned = StudioAudio::Dictation::pieces(voice, 75 * second);
  ASSERT_EQ(planned.size(), 3u);
  auto speech = std::make_shared<StudioAudio::ScriptedSpeech>();
  const StudioAudio::SpeechResult said{.runs = {{"Hello", true, 2.0, 0.5}}, .isFinal = true, .start = 0, .duration = 2};
  speech->script = {{0, said}};
  std::vector<std::int64_t> froms;  // where each hearing began
  auto episode = fixture.open();
  auto data = make(episode, false, [&](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.hear = [speech, voice, &froms](const Listen& listen) {
      froms.push_back(listen.from);
      return StudioAudio::Dictation::heardWords(listen.file, listen.language, *speech,
                                                {listen.stop, listen.frames, {}, listen.from}, voice);
    };
  });
  const auto source = fixture.episode.sources[0];
  const std::int64_t unheardTo = planned[1].keepTo;
  const QString sentence = u"Couldn't hear 0:21 to 0:46 of voice: the speech engine failed on it."_s;

  speech->failAfter = 30 * second;  // within the second piece
  data->transcribeHere();
  ASSERT_TRUE(until([&] { return data->state() == State::failed; }));
  EXPECT_EQ(viewOf(data).reason(), TranscribeTexts::partKept.arg(sentence));
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::goOn);
  EXPECT_FALSE(fs::exists(fixture.package.transcripts() / (source.id.value + ".json"))) << "nothing stored of a part";

  speech->failAfter = 10 * second;  // fails on it again
  viewOf(data).act();
  ASSERT_TRUE(until([&] { return data->state() == State::failed && froms.size() == 2; }));
  EXPECT_EQ(froms[1], planned[1].keepFrom) << "it goes on from the part not heard";
  EXPECT_EQ(viewOf(data).reason(), TranscribeTexts::partLeftOut.arg(sentence));
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::goOn);

  speech->failAfter = -1;
  viewOf(data).act();
  ASSERT_TRUE(until([&] { return data->state() == State::idle; }));
  ASSERT_EQ(froms.size(), 3u);
  EXPECT_EQ(froms[2], unheardTo) << "past the part that failed twice";
  // The word of the first piece, kept from the first hearing, and the third's.
  ASSERT_TRUE(episode->transcripts().contains(source.id));
  std::vector<std::pair<std::string, std::int64_t>> words;
  for (const auto& word : episode->transcripts().at(source.id).words) words.emplace_back(word.text, word.start);
  EXPECT_EQ(words, (std::vector<std::pair<std::string, std::int64_t>>{{"Hello", 2 * second},
                                                                        {"Hello", planned[2].from + 2 * second}}));
  EXPECT_TRUE(fs::exists(fixture.package.transcripts() / (source.id.value + ".json")));
}

// The engine failing on a part of the second of two tracks keeps the first track's words and the
// second's before the part; Go on goes on with the same job from that part, without hearing the
// first track again, and the job's speed counts only the audio it heard itself.
TEST_F(Transcribing, AnEngineFailureOnOneTrackKeepsTheJobsWordsAndGoesOn) {
  MixTesting::MixEpisode fixture(2);
  fixture.tone("host", 2, 0);
  fixture.tone("guest", 3, 1);
  const std::int64_t second = 48000;
  signedIn = false;
  auto episode = fixture.open();
  std::vector<std::pair<std::int64_t, std::int64_t>> asked;  // each hearing's length and start
  std::optional<std::pair<double, double>> finished;
  const StudioAudio::Dictation::Unheard unheard{1 * second, 2 * second};
  auto data = make(episode, false, [&](TranscriptionJob::Seams& seams) {
    seams.canHear = [](const std::string&) { return true; };
    seams.parts = [](std::int64_t, const std::vector<VezuveVor::FrameRange>&, const std::string&) { return std::size_t(3); };
    seams.finished = [&](const std::string&, double audio, double wall) { finished.emplace(audio, wall); };
    seams.hear = [&](const Listen& listen) -> Heard {
      asked.emplace_back(listen.frames, listen.from);
      listen.progress(1.0, 3, 3);
      if (listen.frames == 2 * second) return HeardWords{{{"Hello", 100, 2000}}, std::nullopt};
      if (listen.from == 0) return HeardWords{{{"there", 500, 900}}, unheard};
      return HeardWords{{{"again", 2 * second + 100, 2 * second + 900}}, std::nullopt};
    };
  });
  const auto host = fixture.episode.sources[0], guest = fixture.episode.sources[1];

  data->transcribeHere();
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::failed);
  EXPECT_EQ(viewOf(data).reason(), TranscribeTexts::partKept.arg(QString::fromStdString(unheard.sentence(guest.name))));
  EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::goOn);
  EXPECT_TRUE(episode->transcripts().contains(host.id)) << "the track heard whole keeps its words";
  EXPECT_FALSE(episode->transcripts().contains(guest.id)) << "nothing stored of a part";
  EXPECT_TRUE(viewOf(data).shown()) << "the job still holds the transcript's place";
  EXPECT_FALSE(finished);

  clock += std::chrono::seconds(2);
  viewOf(data).act();
  clock += std::chrono::seconds(4);
  ASSERT_TRUE(until([&] { return data->state() != State::working; }));
  EXPECT_EQ(data->state(), State::idle);
  EXPECT_EQ(asked, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                       {2 * second, 0}, {3 * second, 0}, {3 * second, unheard.from}}))
      << "the first track is not heard again; the second goes on from its part";
  ASSERT_TRUE(episode->transcripts().contains(guest.id));
  std::vector<std::string> words;
  for (const auto& word : episode->transcripts().at(guest.id).words) words.push_back(word.text);
  EXPECT_EQ(words, (std::vector<std::string>{"there", "again"}));
  EXPECT_TRUE(episode->transcripts().contains(host.id));
  EXPECT_FALSE(viewOf(data).shown());
  ASSERT_TRUE(finished);
  EXPECT_DOUBLE_EQ(finished->first, 2.0) << "the audio this job heard: the second track from its part";
  EXPECT_DOUBLE_EQ(finished->second, 4.0);
}

void spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A hearing here that says one word a second from where it is asked to begin, keeping what it
// heard after every second, and tells where it began.
TranscriptionJob::Seams::Hear secondsHeard(std::shared_ptr<std::vector<std::int64_t>> from,
                                           std::shared_ptr<std::atomic<bool>> go = {}) {
  return [from, go](const Listen& listen) -> Heard {
    from->push_back(listen.from);
    std::vector<VezuveVor::TimedWord> words;
    for (std::int64_t at = listen.from; at < listen.frames; at += 48000) {
      words.push_back({"w" + std::to_string(at / 48000), at, at + 24000});
      if (listen.kept) listen.kept(words, at + 48000);
      while (go && !*go && !listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return HeardWords{words, std::nullopt};
  };
}

// A part left beside the transcript is read as anyone could have left it: one that is no regular
// file (a pipe never holds the job), longer than a source of its length can hold, no such record or
// reaching past the source's end is set aside beside and the source heard from its start; words
// outside the source are dropped and the rest kept. No word of the transcript lies outside it.
TEST_F(Transcribing, APartThatCannotBeTrustedIsSetAsideOrHeldToTheSource) {
  signedIn = false;
  const std::int64_t frames = 4 * 48000;
  const auto record = [](std::int64_t to, const std::string& words) {
    return R"({"language":"en","from":0,"to":)" + std::to_string(to) + R"(,"words":[)" + words + "]}";
  };
  std::string many;
  for (int i = 0; i < 3000; ++i) many += std::string(i ? "," : "") + R"({"text":"many","start":10,"end":20})";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::int64_t heardFrom;
    std::vector<std::string> words;
  } cases[] = {
      {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, 0, {"w0", "w1", "w2", "w3"}},
      {"a folder", [](const fs::path& at) { fs::create_directories(at / "inside"); }, 0, {"w0", "w1", "w2", "w3"}},
      {"longer than the source can hold", [&](const fs::path& at) { spit(at, record(48000, many)); }, 0,
       {"w0", "w1", "w2", "w3"}},
      {"random bytes", [](const fs::path& at) { spit(at, std::string("\x93{\"la\xff\x00[", 9)); }, 0,
       {"w0", "w1", "w2", "w3"}},
      {"reaching past the source's end",
       [&](const fs::path& at) { spit(at, record(1'000'000'000'000, R"({"text":"x","start":0,"end":9})")); },
       0, {"w0", "w1", "w2", "w3"}},
      {"words outside the source",
       [&](const fs::path& at) {
         spit(at, record(96000, R"({"text":"a","start":100,"end":2000},)"
                                            R"({"text":"early","start":-5000,"end":-4000},)"
                                            R"({"text":"late","start":1000000000000,"end":1000000000010},)"
                                            R"({"text":"back","start":9000,"end":100},)"
                                            R"({"text":"b","start":50000,"end":60000})"));
       },
       96000, {"a", "b", "w2", "w3"}},
  };
  for (const auto& each : cases) {
    MixTesting::MixEpisode fixture(1);
    fixture.tone("host", 4, 0);
    auto episode = fixture.open();
    const auto& package = episode->package();
    const auto source = fixture.episode.sources[0].id;
    fs::create_directories(package.transcripts());
    const fs::path part = *package.transcriptPart(source);
    each.make(part);
    auto from = std::make_shared<std::vector<std::int64_t>>();
    auto data = make(episode, false, [from](TranscriptionJob::Seams& seams) {
      seams.canHear = [](const std::string&) { return true; };
      seams.hear = secondsHeard(from);
    });
    data->transcribeHere();
    ASSERT_TRUE(until([&] { return data->state() != State::working; })) << each.name << ": the job never ended";
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(data->state(), State::idle) << each.name << ": " << viewOf(data).reason().toStdString();
    EXPECT_EQ(*from, std::vector<std::int64_t>{each.heardFrom}) << each.name;
    std::vector<std::string> words;
    for (const auto& word : episode->transcripts().at(source).words) {
      words.push_back(word.text);
      EXPECT_TRUE(word.start >= 0 && word.start <= word.end && word.end <= frames) << each.name << ": " << word.text;
    }
    EXPECT_EQ(words, each.words) << each.name;
    EXPECT_EQ(package.readTranscripts({source}).at(source).words.size(), each.words.size()) << each.name;
    const bool setAside = each.heardFrom == 0;
    EXPECT_EQ(fs::exists(fs::symlink_status(part.string() + ".aside")), setAside) << each.name << ": kept beside";
    EXPECT_FALSE(fs::exists(fs::symlink_status(part))) << each.name << ": the part stayed beside the transcript";
  }
}

// A finished transcript that cannot be read (cut at half, random bytes, the wrong shape) does not
// pass for the track's words: the open episode keeps it aside, the job's place says which track's
// words could not be read and where the file is kept, and offers to hear it; heard, the track has
// its words again and nothing more is said.
TEST_F(Transcribing, AStoredTranscriptThatCannotBeReadIsSaidKeptAsideAndHeardAgain) {
  signedIn = false;
  const struct {
    const char* name;
    std::function<std::string(const std::string& whole)> damage;
  } cases[] = {
      {"cut at half", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }},
      {"random bytes", [](const std::string&) { return std::string("\xde\xad{\x00\xbe\xef]\"", 8) + std::string(200, '\x81'); }},
      {"the wrong shape", [](const std::string&) { return std::string(R"({"language":"en","words":"Hello there"})"); }},
  };
  for (const auto& each : cases) {
    MixTesting::MixEpisode fixture(2);
    fixture.tone("host", 2, 0);
    fixture.tone("guest", 2, 1);
    ASSERT_TRUE(fixture.package.write(fixture.episode));
    const auto host = fixture.episode.sources[0].id, guest = fixture.episode.sources[1].id;
    VezuveVor::Transcript words;
    words.language = "en";
    words.words.push_back({"Hello", 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0});
    ASSERT_TRUE(fixture.package.write(words, host));
    ASSERT_TRUE(fixture.package.write(words, guest));
    const fs::path stored = *fixture.package.transcript(guest);
    const std::string damaged = each.damage(slurp(stored));
    spit(stored, damaged);

    auto episode = std::make_shared<OpenEpisode>(fixture.package, fixture.episode, std::nullopt, nullptr);
    ASSERT_TRUE(until([&] { return episode->transcriptsRead(); })) << each.name;
    EXPECT_TRUE(episode->transcripts().contains(host)) << each.name;
    EXPECT_FALSE(episode->transcripts().contains(guest)) << each.name;
    EXPECT_EQ(slurp(stored.string() + ".aside"), damaged) << each.name << ": kept aside as it was";
    EXPECT_FALSE(fs::exists(stored)) << each.name;

    auto from = std::make_shared<std::vector<std::int64_t>>();
    auto data = make(episode, false, [from](TranscriptionJob::Seams& seams) {
      seams.canHear = [](const std::string&) { return true; };
      seams.hear = secondsHeard(from);
    });
    data->begin();
    EXPECT_EQ(data->state(), State::consent) << each.name;
    EXPECT_TRUE(viewOf(data).shown()) << each.name << ": the other track's words do not pass for the transcript";
    const QString kept = u"transcripts/"_s + QString::fromStdString(stored.filename().string()) + u".aside"_s;
    EXPECT_TRUE(viewOf(data).reason().startsWith(TranscribeTexts::unreadableWords.arg(u"guest"_s, kept)))
        << each.name << ": " << viewOf(data).reason().toStdString();
    EXPECT_EQ(viewOf(data).actionTitle(), TranscribeTexts::here) << each.name;

    viewOf(data).act();
    ASSERT_TRUE(until([&] { return data->state() != State::working; })) << each.name;
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(data->state(), State::idle) << each.name << ": " << viewOf(data).reason().toStdString();
    EXPECT_EQ(from->size(), 1u) << each.name << ": only the damaged track is heard";
    EXPECT_TRUE(episode->transcripts().contains(guest)) << each.name;
    EXPECT_TRUE(episode->unreadable().empty()) << each.name;
    EXPECT_FALSE(viewOf(data).shown()) << each.name;
    EXPECT_TRUE(fixture.package.readTranscripts({guest}).contains(guest)) << each.name;
  }
}

// Where the words cannot be written, the job says why, each cause as it is: while it hears, that
// the words heard so far are not kept (a kill would lose them); at its end, why the transcript was
// not saved, a full disk told only for a full disk.
TEST_F(Transcribing, WordsThatCannotBeWrittenAreSaidWithTheirOwnReason) {
  signedIn = false;
  struct Case {
    const char* name;
    std::function<void(const fs::path& transcripts)> make;
    QString hint;
    QString reason;
  };
  const QString notFolder = QString::fromStdString(std::generic_category().message(ENOTDIR));
  std::vector<Case> cases{{"a file in the folder's place",
                           [](const fs::path& at) { spit(at, "not a folder"); },
                           TranscribeTexts::unkeptOther.arg(notFolder), TranscribeTexts::notSavedOther.arg(notFolder)}};
  // The system's permissions do not hold for the superuser.
  if (::geteuid() != 0) {
    const QString denied = QString::fromStdString(std::generic_category().message(EACCES));
    cases.push_back({"a folder that may not be written",
                     [](const fs::path& at) {
                       fs::create_directories(at);
                       fs::permissions(at, fs::perms::owner_read | fs::perms::owner_exec);
                     },
                     TranscribeTexts::unkeptAccess.arg(denied), TranscribeTexts::notSavedAccess.arg(denied)});
  }
  for (const auto& each : cases) {
    MixTesting::MixEpisode fixture(1);
    fixture.tone("host", 2, 0);
    auto episode = fixture.open();
    each.make(episode->package().transcripts());
    auto go = std::make_shared<std::atomic<bool>>(false);
    auto from = std::make_shared<std::vector<std::int64_t>>();
    auto data = make(episode, false, [from, go](TranscriptionJob::Seams& seams) {
      seams.canHear = [](const std::string&) { return true; };
      seams.hear = secondsHeard(from, go);
    });
    data->transcribeHere();
    EXPECT_TRUE(until([&] { return viewOf(data).workingHint() == each.hint; }))
        << each.name << ": " << viewOf(data).workingHint().toStdString();
    *go = true;
    ASSERT_TRUE(until([&] { return data->state() != State::working; })) << each.name;
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(data->state(), State::failed) << each.name;
    EXPECT_EQ(viewOf(data).reason(), each.reason) << each.name;
    std::error_code ignored;
    fs::permissions(episode->package().transcripts(), fs::perms::owner_all, ignored);
  }
}

TEST(TranscribeTexts, LanguagesIdsAndTheLocalRoadsLanguage) {
  VezuveVor::Episode episode = VezuveVor::Episode::makeNew("x", 0, 1);
  for (const auto& [given, sent] : std::vector<std::pair<std::string, std::optional<QString>>>{
           {"", std::nullopt}, {"en-US", u"en"_s}, {"pt-BR", u"pt"_s}, {"tur", u"tur"_s}, {"de_DE", u"de"_s},
           {"english", std::nullopt}, {"e", std::nullopt}, {"EN", u"en"_s}, {"1a", std::nullopt}}) {
    episode.language = given;
    EXPECT_EQ(TranscriptionJob::language(episode), sent) << given;
  }
  for (const char* fine : {"J1", "job_2.a-b~c", "0"}) EXPECT_TRUE(TranscriptionJob::usableId(QString::fromUtf8(fine))) << fine;
  for (const char* refused : {"", "..", ".", "../x", "a/b", "a\\b", "a b", "-x", "%2e%2e"})
    EXPECT_FALSE(TranscriptionJob::usableId(QString::fromUtf8(refused))) << refused;
}

}  // namespace
