// The transcription area in a real window under Xvfb with Mesa, over a job on a scripted service:
// the gate's rows (consent, waiting for a connection, stopped by the service, stopped by the
// person, and on this computer without an account) and the progress with its Stop, each pressed
// as a person would, with one count over both tracks of an episode heard on this computer (its view
// model let go while the job works, and made again), and a take heard on its own holding the place
// without a Stop. Screenshots light and dark at two window sizes in $CORVANE_ARTIFACTS.
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "MixFixture.hpp"
#include "OpenEpisode.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "TranscribeData.hpp"
#include "TranscribeTesting.hpp"
#include "TranscribeTexts.hpp"
#include "Transfer.hpp"
#include "WindowShot.hpp"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <thread>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TranscribePlugin)

using namespace Corvane;
using namespace Qt::StringLiterals;
using Corvane::ItemTree::allNamed;
using State = TranscriptionJob::State;
using TranscribeTesting::ScriptedService;
namespace fs = std::filesystem;

namespace {

QQuickItem* shown(QQuickItem* under, const QString& name) {
  for (QQuickItem* item : allNamed(under, name))
    if (item->isVisible() && item->opacity() > 0) return item;
  return nullptr;
}

QString textOf(QQuickItem* under, const QString& name) {
  QQuickItem* item = shown(under, name);
  return item ? item->property("text").toString() : QString();
}

void press(QQuickWindow* window, QQuickItem* item) {
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
}

// Whether the condition holds within a bound that a loaded machine's drawing and polling meet.
bool until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 30000); }

struct Size {
  int width;
  int height;
};

}  // namespace

TEST(TranscribeWindow, EveryRowShowsItsTextsAndItsButtonsAct) {
  QTemporaryDir settingsDir;
  const QString settingsFile = settingsDir.filePath(u"settings.ini"_s);
  for (const bool dark : {false, true}) {
    for (const Size size : {Size{1512, 982}, Size{1180, 700}}) {
      Theme::shared()->setDark(dark);
      QSettings(settingsFile, QSettings::IniFormat).remove(u"transcriptConsent"_s);
      MixTesting::MixEpisode fixture(1);
      // A minute of quiet tone, as a take to compress and send.
      fixture.tone("voice", 60, 0);
      auto service = std::make_shared<ScriptedService>();
      bool signedIn = true;
      TranscriptionJob::Seams seams;
      seams.service = [service] { return service; };
      seams.transfer = std::make_shared<Transfer>();
      seams.hosted = [&signedIn] { return signedIn; };
      seams.settings = [settingsFile] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); };
      seams.hear = [](const TranscriptionJob::Seams::Listen&) { return std::optional<StudioAudio::Dictation::HeardWords>{}; };
      seams.canHear = [](const std::string&) { return true; };
      seams.now = [] { return std::chrono::steady_clock::now(); };
      seams.poll = std::chrono::hours(1);
      seams.firstBackOff = std::chrono::hours(1);
      auto data = std::make_shared<TranscriptionJob>(fixture.open(), seams);
      auto view = std::make_unique<TranscribeData>(data);

      QQmlApplicationEngine engine;
      engine.addImportPath(u"qrc:/"_s);
      Icons::install(&engine);
      engine.setInitialProperties({{u"transcribe"_s, QVariant::fromValue<QObject*>(view.get())},
                                   {u"width"_s, size.width},
                                   {u"height"_s, size.height}});
      engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Transcribe
Window {
    id: shown
    property QtObject transcribe
    visible: true
    color: Theme.colors.bg
    TranscribeArea { anchors.fill: parent; transcribe: shown.transcribe }
})");
      ASSERT_FALSE(engine.rootObjects().isEmpty());
      auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      QQuickItem* root = window->contentItem();
      QQuickItem* area = root->childItems().first();
      const QString tag = (dark ? u"dark-"_s : u"light-"_s) + QString::number(size.width) + u"x"_s +
                          QString::number(size.height);
      const auto shot = [&](const QString& name) {
        QTest::qWait(400);  // springs settle
        WindowShot::shot(window, u"transcribe-"_s + name + u"-"_s + tag);
      };

      // Consent: the hosted button and the one on this computer.
      data->begin();
      ASSERT_EQ(data->state(), State::consent);
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeGate"_s) != nullptr; }));
      EXPECT_EQ(textOf(root, u"transcribeTitle"_s), TranscribeTexts::consentTitle);
      EXPECT_NE(shown(root, u"transcribeHere"_s), nullptr);
      shot(u"consent"_s);

      // Consent given: the job runs and shows its progress; Stop ends it with the stopped row.
      // A job of an earlier run, still under way on the service.
      ASSERT_TRUE(fixture.package.setPendingTranscript("J1", fixture.episode.sources[0].id));
      service->starts.push_back(TranscriptService::Job{u"J1"_s, u"running"_s, {}, {}});
      press(window, shown(root, u"transcribeAction"_s));
      EXPECT_TRUE(QSettings(settingsFile, QSettings::IniFormat).value(u"transcriptConsent"_s).toBool());
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeWorking"_s) != nullptr; }));
      shot(u"working"_s);
      press(window, shown(root, u"transcribeStop"_s));
      ASSERT_TRUE(until([&] { return data->state() == State::stopped; }));
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeGate"_s) != nullptr; }));
      EXPECT_EQ(textOf(root, u"transcribeReason"_s), TranscribeTexts::userStoppedReason);
      shot(u"stopped"_s);

      // Stopped by the service; Try again runs again.
      data->tryAgain();
      ASSERT_TRUE(until([&] { return data->state() == State::failed; })) << int(data->state()) << " " << service->calls.join(u", "_s).toStdString();
      EXPECT_EQ(textOf(root, u"transcribeReason"_s), TranscribeTexts::serviceReason);
      shot(u"failed"_s);

      // No network: waiting for it, with Try again.
      service->asks.push_back(std::unexpected(TranscriptService::Failure{TranscriptService::Failure::Kind::network, {}}));
      press(window, shown(root, u"transcribeAction"_s));
      ASSERT_TRUE(until([&] { return data->state() == State::offline; }));
      EXPECT_EQ(textOf(root, u"transcribeTitle"_s), TranscribeTexts::offlineTitle);
      shot(u"offline"_s);
      data->stop();

      // Without an account the road on this computer is the one button.
      signedIn = false;
      auto local = std::make_shared<TranscriptionJob>(fixture.open(), seams);
      view = std::make_unique<TranscribeData>(local);
      area->setProperty("transcribe", QVariant::fromValue<QObject*>(view.get()));
      local->begin();
      ASSERT_TRUE(until([&] { return textOf(root, u"transcribeTitle"_s) == TranscribeTexts::localTitle; }));
      EXPECT_EQ(shown(root, u"transcribeAction"_s)->property("title").toString(), TranscribeTexts::here);
      EXPECT_EQ(shown(root, u"transcribeHere"_s), nullptr);
      // What needs an account is the transcript service, never the road on this computer.
      EXPECT_EQ(textOf(root, u"needsAccountText"_s),
                u"Transcribing with the transcript service needs a Corvane account: sign in to use it."_s);
      shot(u"local"_s);

      // On this computer, two tracks are one job: the host's words come while the guest is heard,
      // and the area still shows one count over both tracks' parts with the bar agreeing, and one
      // Stop; stopped, the guest has no words and the area says so.
      MixTesting::MixEpisode pair(2);
      pair.tone("host", 2, 0);
      pair.tone("guest", 4, 1);
      const std::int64_t hostFrames = 2 * 48000;
      auto listening = seams;
      listening.parts = [](std::int64_t frames, const std::vector<VezuveVor::FrameRange>&, const std::string&) {
        return std::size_t(frames / 48000);
      };
      listening.hear = [hostFrames](const TranscriptionJob::Seams::Listen& listen) {
        using Words = std::optional<StudioAudio::Dictation::HeardWords>;
        if (listen.frames == hostFrames) {
          listen.progress(1.0, 2, 2);
          return Words(StudioAudio::Dictation::HeardWords{{{"Hello", 100, 2000}}, std::nullopt});
        }
        listen.progress(0.25, 1, 4);
        while (!listen.stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Words();
      };
      const auto opened = pair.open();
      auto here = std::make_shared<TranscriptionJob>(opened, listening);
      view = std::make_unique<TranscribeData>(here);
      area->setProperty("transcribe", QVariant::fromValue<QObject*>(view.get()));
      here->begin();
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeAction"_s) != nullptr; }));
      press(window, shown(root, u"transcribeAction"_s));
      const QString heard = u"3 of 6 parts heard"_s;
      ASSERT_TRUE(until([&] { return textOf(root, u"transcribePieces"_s) == heard; }))
          << textOf(root, u"transcribePieces"_s).toStdString() << " for " << heard.toStdString();
      EXPECT_TRUE(opened->transcripts().contains(pair.episode.sources[0].id)) << "the host's words are in";
      EXPECT_NE(shown(root, u"transcribeWorking"_s), nullptr) << "the area still shows the job";
      EXPECT_DOUBLE_EQ(here->progress(), 0.5);
      EXPECT_TRUE(until([&] {
        return std::abs(shown(root, u"transcribeProgress"_s)->property("value").toDouble() - 0.5) < 0.02;
      })) << "the bar stands at half, as the count";
      shot(u"local-parts"_s);
      // The view model goes while the job works (the stage is left) and comes back: the area lets
      // go of it without a fault, and a new one finds the job where it has got to.
      view.reset();
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeArea"_s) == nullptr; }));
      view = std::make_unique<TranscribeData>(here);
      area->setProperty("transcribe", QVariant::fromValue<QObject*>(view.get()));
      ASSERT_TRUE(until([&] { return textOf(root, u"transcribePieces"_s) == heard; }));
      EXPECT_EQ(here->state(), State::working);
      press(window, shown(root, u"transcribeStop"_s));
      ASSERT_TRUE(until([&] { return here->state() == State::stopped; }));
      EXPECT_EQ(textOf(root, u"transcribePieces"_s), QString());
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeGate"_s) != nullptr; }))
          << "one speaker's words are not shown as the transcript";
      EXPECT_EQ(textOf(root, u"transcribeReason"_s), TranscribeTexts::userStoppedReason);
      QTest::qWait(200);
      EXPECT_FALSE(opened->transcripts().contains(pair.episode.sources[1].id)) << "no guest words reached the episode";
      EXPECT_FALSE(fs::exists(pair.package.transcripts() / (pair.episode.sources[1].id.value + ".json")));

      // The engine fails on a part: the row names it and offers Go on, which hears from that part
      // and stores the whole, the word heard before it kept.
      auto failing = seams;
      failing.hear = [](const TranscriptionJob::Seams::Listen& listen) {
        const std::int64_t from = listen.from;
        StudioAudio::Dictation::HeardWords heard{{{"Hello", from + 48000, from + 72000}}, std::nullopt};
        if (from == 0) heard.unheard = StudioAudio::Dictation::Unheard{20 * 48000, 40 * 48000};
        return std::optional{heard};
      };
      const auto reopened = fixture.open();
      auto partly = std::make_shared<TranscriptionJob>(reopened, failing);
      view = std::make_unique<TranscribeData>(partly);
      area->setProperty("transcribe", QVariant::fromValue<QObject*>(view.get()));
      partly->begin();
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeAction"_s) != nullptr; }));
      press(window, shown(root, u"transcribeAction"_s));
      ASSERT_TRUE(until([&] { return partly->state() == State::failed; }));
      const QString sentence = u"Couldn't hear 0:20 to 0:40 of voice: the speech engine failed on it."_s;
      ASSERT_TRUE(until([&] { return textOf(root, u"transcribeReason"_s) == TranscribeTexts::partKept.arg(sentence); }))
          << textOf(root, u"transcribeReason"_s).toStdString();
      EXPECT_EQ(shown(root, u"transcribeAction"_s)->property("title").toString(), TranscribeTexts::goOn);
      shot(u"engine-failed"_s);
      press(window, shown(root, u"transcribeAction"_s));
      ASSERT_TRUE(until([&] { return partly->state() == State::idle; }));
      const auto source = fixture.episode.sources[0].id;
      ASSERT_TRUE(reopened->transcripts().contains(source));
      std::vector<std::int64_t> starts;
      for (const auto& word : reopened->transcripts().at(source).words) starts.push_back(word.start);
      EXPECT_EQ(starts, (std::vector<std::int64_t>{48000, 21 * 48000}));

      // A take heard on its own (what a stop left of it) holds the place as a job does, without a
      // Stop, until its words come; then the area gives way to them.
      MixTesting::MixEpisode taken(1);
      taken.tone("voice", 2, 0);
      const auto held = taken.open();
      auto alone = std::make_shared<TranscriptionJob>(held, seams);
      view = std::make_unique<TranscribeData>(alone);
      area->setProperty("transcribe", QVariant::fromValue<QObject*>(view.get()));
      const auto let = std::make_shared<bool>(false);
      const auto takeSource = taken.episode.sources[0].id;
      const auto words = [](std::shared_ptr<bool> let, VezuveVor::EntityID source) -> QCoro::Task<OpenEpisode::Stored> {
        while (!*let) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return OpenEpisode::Stored{
            {source, VezuveVor::Transcript{"en", {{"Hello", 0, 4800, VezuveVor::Transcript::Word::Kind::word, 0}}}}};
      };
      held->hearTakes({takeSource}, words(let, takeSource));
      alone->begin();
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeWorking"_s) != nullptr; }));
      EXPECT_EQ(shown(root, u"transcribeStop"_s), nullptr) << "the take's own hearing is not the job's to stop";
      shot(u"take-heard"_s);
      *let = true;
      ASSERT_TRUE(until([&] { return shown(root, u"transcribeArea"_s) == nullptr; }));
      EXPECT_TRUE(held->transcripts().contains(takeSource));
      window->close();
      view.reset();
    }
  }
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
