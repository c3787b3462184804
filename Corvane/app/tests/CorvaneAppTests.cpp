// Start-up in order through fakes of everything that reaches outside the process.
#include "Agents.hpp"
#include "AppRouter.hpp"
#include "ChooserFolders.hpp"
#include "CorvaneApp.hpp"
#include "Desk.hpp"
#include "EventRecorder.hpp"
#include "EpisodesFolder.hpp"
#include "Events.hpp"
#include "ExportData.hpp"
#include "Finished.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "ProducerPanel.hpp"
#include "SignInState.hpp"
#include "SingleStudio.hpp"
#include "SoundLibrary.hpp"
#include "StudioSettings.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Edit.hpp"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <qcoro/qcorotimer.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using Step = CorvaneApp::Step;
using testing::AnyOf;
using testing::ElementsAre;

namespace {

// The order of this table is the order the first test expects of start-up, so a new step belongs
// at its place in the sequence and not at the end.
const std::pair<Step, const char*> stepNames[] = {
    {Step::delegate, "delegate"}, {Step::launch, "launch"},          {Step::claim, "claim"},
    {Step::desk, "desk"},         {Step::showStore, "show store"},   {Step::soundLibrary, "sound library"},
    {Step::library, "library"},   {Step::firstRoute, "first route"}, {Step::fonts, "fonts"},
    {Step::session, "session"},   {Step::router, "router"},          {Step::agents, "agents"},
    {Step::producer, "producer"}, {Step::fileLimit, "file limit"},   {Step::window, "window"},
};

QString nameOf(Step step) {
  for (const auto& [known, name] : stepNames)
    if (known == step) return QString::fromUtf8(name);
  // A step missing from the table shows up as a wrong name in the compared lists.
  return u"unknown"_s;
}

// Stopping a take that is recording: a moment's wait for the recorder, then the take committed to
// the episode, which starts its save.
QCoro::Task<> stopTake(OpenEpisode* episode, QStringList* events) {
  events->append(u"take stopping"_s);
  QTimer wait;
  wait.setSingleShot(true);
  wait.start(60);
  // Waiting hands control back to the event loop, so the desk sees an ending that is still under
  // way. `episode` and `events` are plain pointers and must last until the task has ended.
  co_await wait;
  // An EXPECT, because an ASSERT leaves through a plain return, which a coroutine does not allow.
  EXPECT_TRUE(episode->apply(VezuveVor::Edit::rename("Night talk, take 1"), Change::rename));
  events->append(u"take kept"_s);
}

// Looks for the whole close message with its line end, so a line half written does not count. A
// log that does not exist yet reads as not closed.
bool engineClosed(const QString& log) {
  QFile file(log);
  return file.open(QIODevice::ReadOnly) && file.readAll().contains("{\"jsonrpc\":\"2.0\",\"method\":\"close\"}\n");
}

class FakeSession : public SignInState {
 public:
  explicit FakeSession(bool in) : in(in) {}
  bool in;
  bool isSignedIn() const override { return in; }
  // The value is stored before the signal goes out, so a listener that asks isSignedIn() gets the
  // new answer.
  void set(bool value) {
    in = value;
    Q_EMIT signedInChanged();
  }
};

// A start-up whose every seam writes to one journal, in a home folder of its own.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // The Producer panel's "producer.open" and the user settings live in the test's own folder
    // (start-up moves them under --home's .config).
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(u"config"_s));
    StudioSettings().remove(u"producer.open"_s);
    launchWith({});
  }
  // What a first showing started (the starter sounds, made in the home's support folder) ends
  // before the home goes: made after it, it left the home's folders behind.
  void TearDown() override { CorvaneTesting::episodeWorkEnded(); }

  void launchWith(const QStringList& options) {
    // The program's name comes first, as in a real argument list. --home puts the episodes and
    // support folders inside the test's own folder.
    launch = Launch::parse(QStringList{u"corvane"_s, u"--home"_s, home.path()} + options);
  }

  // The functions hold this fixture and write to its journal, so an app made from them must end
  // before the fixture does. In the tests each app is a local variable, which sees to that.
  CorvaneApp::Seams seams() {
    CorvaneApp::Seams made;
    made.launch = [this]() -> const Launch& {
      journal << u"launch read"_s;
      // Gives a reference to the fixture's own launch, so launchWith has to be called before the
      // app starts and not while it runs.
      return launch;
    };
    made.claim = [this](const QString& episodes) {
      journal << u"claim "_s + episodes;
      // This is the real claim on the episodes folder. Two apps in one home therefore do meet,
      // which the tests of a second studio rely on.
      return SingleStudio::claim(episodes);
    };
    made.connection = [this] { journal << u"connection watched"_s; };
    made.client = [this](CorvaneApp&) { journal << u"client made"_s; };
    made.settings = [this] {
      journal << u"settings"_s;
      return std::make_unique<QSettings>(home.filePath(u"settings.ini"_s), QSettings::IniFormat);
    };
    made.session = [this](QSettings* settings) -> std::unique_ptr<SignInState> {
      journal << (settings ? u"backend read"_s : u"backend read without settings"_s);
      auto made = std::make_unique<FakeSession>(signedIn);
      // The app owns the session and the fixture keeps a bare pointer to switch it with, good only
      // while that app lives.
      session = made.get();
      return made;
    };
    made.agents = [this](const QString& folder) {
      journal << u"agents "_s + folder;
      // Without an engine program the agents have no engine client. The quit test replaces this
      // seam to get one.
      return std::make_unique<Agents>(folder, std::nullopt);
    };
    made.producer = [this](const CorvaneApp::ProducerParts& parts) {
      journal << u"producer"_s;
      producerParts = parts;
      return std::make_unique<QObject>();
    };
    made.fonts = [this] { journal << u"fonts registered"_s; };
    made.fileLimit = [this] { journal << u"file limit raised"_s; };
    made.window = [this](CorvaneApp& app) -> QQuickWindow* {
      journal << u"window %1x%2"_s.arg(app.launch().windowSize().width()).arg(app.launch().windowSize().height());
      if (!makesWindow) return nullptr;
      // The window belongs to the fixture, so it outlasts the app that is given the bare pointer.
      // The next app to make a window replaces it.
      window = std::make_unique<QQuickWindow>();
      return window.get();
    };
    made.launchModes = [this](const Launch&, Desk* desk) {
      journal << u"launch modes"_s;
      modesDesk = desk;
    };
    made.building = [this](Step step) { journal << u"step "_s + nameOf(step); };
    return made;
  }

  // The seams above, with the events going to a recorder of their own once it is asked for.
  CorvaneApp::Seams seamsWithAnalytics() {
    CorvaneApp::Seams made = seams();
    // Kept out of `seams` so that a test can set an analytics recorder of its own through Events.
    made.analytics = [this]() -> std::unique_ptr<UsageAnalytics> {
      journal << u"analytics"_s;
      return std::make_unique<EventRecorder>();
    };
    return made;
  }

  QStringList steps() const {
    QStringList marks;
    // Cuts off the five characters of "step ", so "step claim" becomes "claim".
    for (const QString& entry : journal)
      if (entry.startsWith(u"step "_s)) marks << entry.mid(5);
    return marks;
  }
  // The step each entry that begins so came in: the first step told after it.
  QStringList stepsOf(const QString& prefix) const {
    QStringList found;
    bool pending = false;
    for (const QString& entry : journal) {
      // The flag joins several matching entries before one step into a single result: "launch
      // read", "launch read", "step launch" gives just "launch". An entry that no step follows
      // gives nothing.
      if (entry.startsWith(prefix)) pending = true;
      if (pending && entry.startsWith(u"step "_s)) {
        found << entry.mid(5);
        pending = false;
      }
    }
    return found;
  }

  // Declared first so that it is destroyed last, after the window and whatever else may still use
  // the folder.
  QTemporaryDir home;
  Launch launch;
  QStringList journal;
  bool makesWindow = true;
  bool signedIn = true;
  FakeSession* session = nullptr;
  std::unique_ptr<QQuickWindow> window;
  // Empty until the producer seam has run, so a test can tell that from parts full of null
  // pointers.
  std::optional<CorvaneApp::ProducerParts> producerParts;
  Desk* modesDesk = nullptr;
};

}  // namespace

TEST_F(Startup, TakesEveryStepInOrderEachSeamInItsOwn) {
  CorvaneApp app(seamsWithAnalytics());
  ASSERT_EQ(app.start(), CorvaneApp::Started::running);
  QStringList expected;
  for (const auto& [step, name] : stepNames) expected << QString::fromUtf8(name);
  EXPECT_EQ(steps(), expected);

  const QString episodes = QDir(home.path()).filePath(u"Music/Corvane"_s);
  EXPECT_EQ(stepsOf(u"launch read"_s), QStringList{u"launch"_s});
  // The folder is part of the prefix, so this checks which library was claimed as well as when.
  EXPECT_EQ(stepsOf(u"claim "_s + episodes), QStringList{u"claim"_s});
  // The journal is searched directly here because `stepsOf` would miss an entry written after the
  // last step.
  EXPECT_TRUE(journal.filter(u"connection watched"_s).isEmpty()) << "not before the window's first frame";
  EXPECT_TRUE(journal.filter(u"client made"_s).isEmpty()) << "not before the window's first frame";
  EXPECT_TRUE(journal.filter(u"analytics"_s).isEmpty()) << "not before the window's first frame";
  EXPECT_EQ(stepsOf(u"settings"_s), QStringList{u"show store"_s});
  EXPECT_EQ(stepsOf(u"backend read"_s), QStringList{u"session"_s}) << "the session reads the user settings";
  EXPECT_EQ(StudioSettings().fileName(), QDir(home.path()).filePath(u".config/corvane/corvane.conf"_s))
      << "with --home the user settings lie under it";
  EXPECT_EQ(stepsOf(u"agents "_s + QDir(launch.support).filePath(u"Producer"_s)), QStringList{u"agents"_s});
  EXPECT_EQ(stepsOf(u"producer"_s), QStringList{u"producer"_s});
  EXPECT_EQ(stepsOf(u"fonts registered"_s), QStringList{u"fonts"_s});
  EXPECT_EQ(stepsOf(u"file limit raised"_s), QStringList{u"file limit"_s});
  EXPECT_EQ(stepsOf(u"window 1512x982"_s), QStringList{u"window"_s});
  EXPECT_TRUE(stepsOf(u"launch modes"_s).isEmpty()) << "the launch modes wait for the window's first showing";

  // What each step made, as the later ones found it.
  EXPECT_EQ(app.desk()->openEpisode(), nullptr);
  // No event loop has run yet, so the library's scan cannot have reported back.
  EXPECT_EQ(app.library()->state(), Library::State::loading);
  EXPECT_EQ(app.router()->route(), Route::to(Route::Kind::home));
  ASSERT_TRUE(producerParts);
  EXPECT_EQ(producerParts->desk, app.desk());
  EXPECT_EQ(producerParts->router, app.router());
  EXPECT_EQ(producerParts->library, app.library());
  EXPECT_EQ(producerParts->agents, app.agents());
  EXPECT_TRUE(app.panel()->isOpen());
  // Until the window is first shown the delegate holds nothing: a quit ends at once.
  EXPECT_EQ(app.delegate().desk, nullptr);
  // Nothing waits between the call and the check, so the confirmation has to come within the call
  // itself.
  bool confirmed = false;
  app.delegate().applicationShouldTerminate([&] { confirmed = true; });
  EXPECT_TRUE(confirmed);
}

TEST_F(Startup, TheFirstRouteAndTheWindowSizeComeFromTheLaunch) {
  const QString package = QDir(home.path()).filePath(u"Night.corvane"_s);
  ASSERT_TRUE(QDir().mkpath(package));
  const struct {
    QStringList options;
    Route route;
    QString window;
  } cases[] = {
      {{}, Route::to(Route::Kind::home), u"window 1512x982"_s},
      {{u"--open"_s, package}, Route::episode(package, EpisodeStage::edit), u"window 1512x982"_s},
      {{u"--open"_s, package, u"--stage"_s, u"mix"_s},
       Route::episode(package, EpisodeStage::mix),
       u"window 1512x982"_s},
      {{u"--window"_s, u"1600x1000"_s}, Route::to(Route::Kind::home), u"window 1600x1000"_s},
      // A bad option never stops start-up: it changes nothing.
      {{u"--window"_s, u"0x-5"_s, u"--stage"_s, u"nowhere"_s}, Route::to(Route::Kind::home), u"window 1512x982"_s},
  };
  for (const auto& c : cases) {
    // Without this the window entry of an earlier case could satisfy the check for a later one.
    journal.clear();
    launchWith(c.options);
    // Made inside the loop so that it ends with the case and gives up its claim on the library.
    // Otherwise the next start would find another studio running.
    CorvaneApp app(seams());
    ASSERT_EQ(app.start(), CorvaneApp::Started::running) << c.options.join(u' ').toStdString();
    EXPECT_EQ(app.router()->route(), c.route) << c.options.join(u' ').toStdString();
    EXPECT_TRUE(journal.contains(c.window)) << c.options.join(u' ').toStdString();
  }
}

TEST_F(Startup, TheProducerPanelOpensUnlessTheSettingSaysFalse) {
  const struct {
    // An invalid QVariant stands for a setting that was never stored. It comes first: that start
    // moves the user settings under .config, and the later cases then write where the app reads.
    // Text that is not a plain false, such as "later", leaves the panel open.
    QVariant stored;
    bool open;
  } cases[] = {{QVariant(), true}, {QVariant(false), false}, {QVariant(true), true}, {QVariant(u"later"_s), true}};
  for (const auto& c : cases) {
    StudioSettings settings;
    if (c.stored.isValid())
      settings.setValue(u"producer.open"_s, c.stored);
    else
      settings.remove(u"producer.open"_s);
    // Writes the value to its file before the app starts and reads the settings through an object
    // of its own.
    settings.sync();
    CorvaneApp app(seams());
    ASSERT_EQ(app.start(), CorvaneApp::Started::running);
    EXPECT_EQ(app.panel()->isOpen(), c.open) << c.stored.toString().toStdString();
  }
}

// Older studios kept their settings in two other folders of the user's config folder: start-up
// brings them into the one file, private in the folder named after the program, keeping what
// that file already holds, and then removes them; another program's file beside them stays. An
// old file stays while the one file cannot be written.
TEST_F(Startup, TheSettingsOfOlderStudiosComeIntoTheOneFile) {
  const QDir config(QDir(home.path()).filePath(u".config"_s));
  const QString one = config.filePath(u"corvane/corvane.conf"_s);
  const QString unknown = config.filePath(u"Unknown Organization/Corvane.conf"_s);
  const QString panel = config.filePath(u"Corvane/Corvane.conf"_s);
  const QString another = config.filePath(u"Unknown Organization/Another.conf"_s);
  const QString library = QDir(home.path()).filePath(u"Shows elsewhere"_s);
  const QString takes = QDir(home.path()).filePath(u"Takes"_s);
  ASSERT_TRUE(QDir().mkpath(library) && QDir().mkpath(takes));
  // The sections beyond [General] show whether the whole file came over and not just its first
  // keys. The folders they name lie in the test's home and are real.
  const QString used =
      u"[account]\nlocalUse=true\n[library]\nfolder=%1\n[choosers]\nrecordings=%2\n"_s.arg(library, takes);
  const QString brain = u"[General]\nproducer.brain=codex\n"_s;
  const QString closed = u"[General]\nproducer.open=false\n"_s;
  // A null text means the file is not written at all. `brought` says whether the codex brain and
  // the values of `used` are found after the start, and `open` whether the panel is. In the fifth
  // case the old file says true and the one file false, and false wins. In the blocked case
  // neither old file is taken in, so the panel falls back to open.
  const struct {
    const char* layout;
    QString unknown, panel, one;
    bool blocked, brought, open;
  } cases[] = {
      {"only Unknown Organization", brain + used, {}, {}, false, true, true},
      {"only Corvane", {}, closed, {}, false, false, false},
      {"both", brain + used, closed, {}, false, true, false},
      {"already brought in", {}, {}, closed + u"producer.brain=codex\n"_s + used, false, true, false},
      {"an old value the one file holds too", {}, u"[General]\nproducer.open=true\n"_s, closed, false, false, false},
      {"the one file cannot be written", brain + used, closed, {}, true, false, true},
  };
  auto write = [](const QString& file, const QString& text) {
    if (text.isNull()) return;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  };
  auto mode = [](const QString& path) {
    struct stat facts {};
    // The mask drops the file type and leaves the permission bits. A path that cannot be read
    // gives 0, which fails the comparison.
    return ::stat(QFile::encodeName(path).constData(), &facts) == 0 ? facts.st_mode & 07777 : 0u;
  };
  for (const auto& c : cases) {
    // Each case starts from an empty config folder. Removing one that does not exist succeeds too,
    // as in the first case.
    ASSERT_TRUE(QDir(config.path()).removeRecursively());
    write(unknown, c.unknown);
    write(panel, c.panel);
    write(one, c.one);
    write(another, u"[General]\nkept=true\n"_s);
    if (c.blocked) {
      // A folder standing at the file's own path keeps the file from being written. The blocked
      // case has no text for that file, so the path is free.
      ASSERT_TRUE(QDir().mkpath(one));
    }
    auto live = seams();
    // The fixture's seam would hand over its own settings.ini. The live one uses the user settings
    // this test is about.
    live.settings = CorvaneApp::Seams::live().settings;
    {
      CorvaneApp app(std::move(live));
      ASSERT_EQ(app.start(), CorvaneApp::Started::running) << c.layout;
      EXPECT_EQ(app.panel()->isOpen(), c.open) << c.layout;
      EXPECT_EQ(app.agents()->chosen(), c.brought ? std::optional(Brain::codex) : std::nullopt) << c.layout;
      // Without the old settings the library stays at the folder the launch chose.
      EXPECT_EQ(app.library()->folder().toStdString(), (c.brought ? library : launch.episodes).toStdString())
          << c.layout;
      // Compared with `brought` so that one line checks both ways: the folder arrives when it
      // should and is absent when it should not be there.
      EXPECT_EQ(ChooserFolders().folder(u"recordings"_s) == QUrl::fromLocalFile(takes), c.brought) << c.layout;
    }
    EXPECT_TRUE(QFileInfo::exists(another)) << c.layout;
    if (c.blocked) {
      EXPECT_TRUE(QFileInfo::exists(unknown) && QFileInfo::exists(panel)) << c.layout;
      // The checks below read the one file, which in the blocked case is a folder.
      continue;
    }
    const QSettings read(one, QSettings::IniFormat);
    EXPECT_EQ(read.value(u"account/localUse"_s).toString() == u"true"_s, c.brought) << c.layout;
    EXPECT_EQ(read.value(u"producer.open"_s, true).toBool(), c.open) << c.layout;
    EXPECT_FALSE(QFileInfo::exists(unknown)) << c.layout;
    // The old Corvane folder goes as a whole because nothing else lay in it, while Unknown
    // Organization stays for the other program's file. Upper and lower case tell Corvane and
    // corvane apart on a case-sensitive file system.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(panel).path())) << c.layout;
    EXPECT_EQ(mode(QFileInfo(one).path()), 0700u) << c.layout;
    EXPECT_EQ(mode(one), 0600u) << c.layout;
  }
}

TEST_F(Startup, AnotherStudioOverTheSameLibraryStopsBeforeAnythingIsMade) {
  // Holds the library as a running studio would. The claim has to stay in this variable, since the
  // app must find it still held.
  auto running = SingleStudio::claim(launch.episodes);
  ASSERT_TRUE(running);
  CorvaneApp app(seams());
  EXPECT_EQ(app.start(), CorvaneApp::Started::anotherStudio);
  // The claim step is told even when the claim fails, and nothing after it is.
  EXPECT_EQ(steps(), (QStringList{u"delegate"_s, u"launch"_s, u"claim"_s}));
  EXPECT_EQ(app.desk(), nullptr);
  EXPECT_EQ(app.library(), nullptr);
  EXPECT_FALSE(QDir(launch.episodes).exists(u"Shows.json"_s));
}

TEST_F(Startup, AWindowThatCannotBeMadeStopsAndQuitsAtOnce) {
  makesWindow = false;
  CorvaneApp app(seams());
  EXPECT_EQ(app.start(), CorvaneApp::Started::noWindow);
  EXPECT_EQ(steps().constLast(), u"window"_s);
  // A first showing reported after the failed start must begin no work, so the launch modes stay
  // out of the journal.
  app.contentShown();
  EXPECT_TRUE(journal.filter(u"launch modes"_s).isEmpty());
  bool confirmed = false;
  app.delegate().applicationShouldTerminate([&] { confirmed = true; });
  EXPECT_TRUE(confirmed);
}

TEST_F(Startup, TheFirstShowingHandsOverTheDeskAndStartsTheWorkOnce) {
  CorvaneApp app(seamsWithAnalytics());
  ASSERT_EQ(app.start(), CorvaneApp::Started::running);
  // Called by hand in place of the window's first frame, as the test's window is never shown.
  app.contentShown();
  EXPECT_EQ(journal.filter(u"connection watched"_s).size(), 1) << "long before any sign-in can fail";
  EXPECT_EQ(app.delegate().desk, app.desk());
  // No engine program in the fake agents: no engine client for the quit to close.
  EXPECT_EQ(app.delegate().ostrel, nullptr);
  // The hosted brain follows the session the studio signed in with.
  EXPECT_EQ(app.agents()->signedIn(), app.session()->isSignedIn());
  EXPECT_EQ(modesDesk, app.desk());
  // The work it started ends on its own: the library scanned, the starter sounds made, the look done.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The sounds are waited for until they are no longer being prepared and not until they are
        // ready. A failure then ends the wait at once and is reported by the check that follows.
        return app.library()->state() == Library::State::loaded &&
               app.sounds()->state() != SoundLibrary::State::preparing && app.agents()->looked();
      },
      20'000));
  EXPECT_EQ(app.sounds()->state(), SoundLibrary::State::ready);
  // A second showing must change nothing, which the counts below confirm.
  app.contentShown();
  EXPECT_EQ(journal.filter(u"launch modes"_s).size(), 1);
  EXPECT_EQ(journal.filter(u"client made"_s).size(), 1) << "once";
  EXPECT_EQ(journal.filter(u"analytics"_s).size(), 1) << "once";
  // With the desk held a quit waits for it (it has no endings) and then confirms.
  bool confirmed = false;
  app.delegate().applicationShouldTerminate([&] { confirmed = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return confirmed; }, 5000));
}

TEST_F(Startup, TheHostedBrainAndAnalyticsFollowTheSignIn) {
  // Set before the app starts, because the session seam reads it when it makes the session.
  signedIn = false;
  EventRecorder events;
  // Events is given a bare pointer to a local recorder, so it is cleared again at the end of the
  // test.
  Events::setAnalytics(&events);
  CorvaneApp app(seams());
  ASSERT_EQ(app.start(), CorvaneApp::Started::running);
  app.contentShown();
  EXPECT_FALSE(app.agents()->signedIn()) << "nobody is signed in: no hosted brain";
  Events::signInStarted(u"email"_s);
  EXPECT_TRUE(events.events().isEmpty()) << "no analytics while nobody is signed in";
  session->set(true);
  // No event loop runs between the change and this check, so the agents must have followed the
  // signal directly.
  EXPECT_TRUE(app.agents()->signedIn());
  Events::signInFinished(u"email"_s);
  // One event and not two: the sign-in started while nobody was signed in was dropped and not kept
  // for later.
  EXPECT_EQ(events.events().size(), 1);
  session->set(false);
  EXPECT_FALSE(app.agents()->signedIn());
  Events::setAnalytics(nullptr);
}

TEST_F(Startup, ASecondStartRaisesTheRunningWindow) {
  CorvaneApp app(seams());
  ASSERT_EQ(app.start(), CorvaneApp::Started::running);
  // The window exists but has not been shown, so becoming visible later can be put down to the
  // second start.
  ASSERT_FALSE(window->isVisible());
  CorvaneApp second(seams());
  // The second app stops at its claim and never reaches the window seam, so `window` is still the
  // first app's.
  EXPECT_EQ(second.start(), CorvaneApp::Started::anotherStudio);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000)) << "the running window was not raised";
}

TEST_F(Startup, AQuitWaitsForTheTakeTheExportAndTheSaveThenClosesTheEngine) {
  const QString engineLog = home.filePath(u"engine.log"_s);
  // Set before the app exists, because the engine program takes over the environment it is started
  // with.
  qputenv("FAKE_ENGINE_LOG", engineLog.toUtf8());
  auto made = seams();
  // The engine program is there: looking for the agents starts it.
  made.agents = [](const QString& folder) {
    return std::make_unique<Agents>(folder, QString::fromUtf8(CORVANE_FAKE_ENGINE));
  };
  CorvaneApp app(std::move(made));
  ASSERT_EQ(app.start(), CorvaneApp::Started::running);
  app.contentShown();
  ASSERT_NE(app.delegate().ostrel, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.agents()->looked(); }, 20'000));

  const auto package = finished(app.library()->create(u"Night talk"_s));
  ASSERT_TRUE(package);
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(package->url.string()));
  const auto opened = finished(OpenEpisode::open(url, {}));
  ASSERT_TRUE(opened);
  const std::shared_ptr<OpenEpisode> episode = opened.episode;

  // Saves that take a while, each noting whether the engine had been told to close by then.
  std::atomic<int> synced = 0;
  std::atomic<bool> closedDuringSave = false;
  auto calls = VezuveVor::FileCalls::system();
  // Wraps the real sync, which is copied into the function before `calls.sync` is replaced. The
  // log is read after the delay, so a close sent while the save was held up is noticed. The
  // counters are atomic because a save may run on another thread.
  calls.sync = [&, sync = calls.sync](int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (engineClosed(engineLog)) closedDuringSave = true;
    ++synced;
    return sync(fd);
  };
  // These calls are used for every episode and refer to this test's local variables, so they are
  // taken out again before the test ends.
  OpenEpisode::useFileCalls(calls);

  QStringList events;
  QObject take;  // a take recording: its ending stops it and commits it
  // The desk calls this when the quit asks for its endings. The object `take` stands for the
  // recording that registered it.
  app.desk()->addEnding(&take, [&] { return stopTake(episode.get(), &events); });
  ExportData exporting(
      [episode] {
        return ExportData::Snapshot{episode->episode(), episode->package()};
      },
      home.filePath(u"Exports"_s), app.desk());
  exporting.setRun([](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                      const StudioAudio::ExportProgressHandler&, std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError>(
        std::unexpected(StudioAudio::ExportError::cancel()));
  });
  QObject::connect(&exporting, &ExportData::ended, [&] { events << u"export ended"_s; });
  exporting.exportFiles();
  // Makes sure there is something to wait for, or the quit could confirm at once and prove
  // nothing.
  ASSERT_TRUE(app.desk()->hasEndings());

  bool confirmed = false;
  app.delegate().applicationShouldTerminate([&] {
    // The log is read at the moment of confirmation, so "engine closed" in the list means the
    // engine was told before the quit went through.
    events << (engineClosed(engineLog) ? u"engine closed"_s : u"engine open"_s);
    confirmed = true;
  });
  // The endings need the event loop, so the quit cannot have been confirmed inside the call.
  EXPECT_FALSE(confirmed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed; }, 30'000));
  OpenEpisode::useFileCalls(std::nullopt);
  qunsetenv("FAKE_ENGINE_LOG");

  // One ending at a time, in whichever order the desk took them, then the engine.
  const QStringList takeFirst{u"take stopping"_s, u"take kept"_s, u"export ended"_s, u"engine closed"_s};
  const QStringList exportFirst{u"export ended"_s, u"take stopping"_s, u"take kept"_s, u"engine closed"_s};
  EXPECT_THAT(events, AnyOf(takeFirst, exportFirst));
  EXPECT_EQ(exporting.state().kind, ExportData::Kind::ready) << "the export was cancelled and ended";
  // The save the take started was written before the engine heard "close".
  EXPECT_GT(synced, 0);
  EXPECT_FALSE(closedDuringSave);
  // Reads the file from disk to show that the rename made by `stopTake` was saved, and not merely
  // held in memory.
  QFile document(QDir(url.toLocalFile()).filePath(u"episode.json"_s));
  ASSERT_TRUE(document.open(QIODevice::ReadOnly));
  EXPECT_TRUE(document.readAll().contains("Night talk, take 1"));
}
