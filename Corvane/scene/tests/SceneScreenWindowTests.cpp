// The scene screen in a real window under Xvfb over packages made in the test: the real buttons
// pressed with the mouse (cards, chips, record, Done, the art confirmation, make, the phone), the
// lines lit and locked while recording, the behind panel's cards by whether the episode has a
// photo, signed out the drawn scenes' account note; the phone's frame against the rendered
// video's first frame. Screenshots light and dark at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.
#include "ScenePackage.hpp"

#include "AppRouter.hpp"
#include "Desk.hpp"
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "MediaProbe.hpp"
#include "Navigation.hpp"
#include "ScenePhone.hpp"
#include "SceneTexts.hpp"
#include "ShowStore.hpp"
#include "SignInState.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <fstream>

// Statically linked QML modules must be imported by name, or the linker may drop them and the
// imports in the window's QML fail.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ScenePlugin)

using namespace Corvane;
using namespace SceneTest;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;

namespace {

// Signing in or out emits the change, so a window that is already open follows it.
struct Session final : SignInState {
  bool in = true;
  bool isSignedIn() const override { return in; }
  void set(bool signedIn) {
    in = signedIn;
    Q_EMIT signedInChanged();
  }
};

// Built once on the first call and kept for the whole process, because the router and navigation
// are installed globally. The state therefore carries over between tests, and a test that signs
// out must sign in again.
Session& session() {
  static Session* made = [] {
    auto* s = new Session;
    auto* router = new AppRouter(Route::to(Route::Kind::home), s, nullptr);
    Navigation::install(new Desk, router, nullptr);
    return s;
  }();
  return *made;
}

SceneVideo fourLines() {
  return script({line("Hook", "What if the news came at night"), line("Beat 2", "We record after the city sleeps"),
                 line("Beat 3", "The kettle is on and the phones are off"), line("Closing", "This is Talk, episode three")});
}

// One window over one stage. Members are destroyed in reverse order, so the QML engine and its
// window go before the model they are bound to, and the model goes before the stage its callbacks
// point into. The window belongs to the engine; the pointer here only refers to it.
struct Shown {
  std::unique_ptr<Stage> stage;
  std::unique_ptr<SceneData> data;
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;

  Shown(std::optional<SceneVideo> scene, int width = 1512, int height = 982) {
    // Called for its effect: navigation has to be installed before the QML loads.
    session();
    stage = std::make_unique<Stage>(std::move(scene));
    data = stage->model();
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    // These must be set before loadData, since `scene` is a required property and the window can't
    // be created without it.
    engine.setInitialProperties({{u"scene"_s, QVariant::fromValue(data.get())}, {u"width"_s, width}, {u"height"_s, height}});
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Scene
Window {
    id: shown
    required property SceneData scene
    visible: true
    color: Theme.colors.surface
    SceneScreen { anchors.fill: parent; scene: shown.scene }
})");
    EXPECT_FALSE(engine.rootObjects().isEmpty());
    // Leaves `window` null after a failed load.
    if (engine.rootObjects().isEmpty()) return;
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    // Drawing and mouse presses need a window that is really on the screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  ~Shown() {
    // A test that stops at a failed assertion may leave a recording or a job running, so it is
    // cancelled while the stage is still there.
    if (data) data->cancel();
  }
  // Several items can share a name, for example the rows of the script, so the first visible one
  // is taken. Null when none is visible.
  QQuickItem* item(const QString& name) const {
    for (QQuickItem* found : ItemTree::allNamed(window->contentItem(), name))
      if (found->isVisible()) return found;
    return nullptr;
  }
  // Stricter than item(): Qt counts a fully transparent item as visible, so the item and its
  // parents are also checked for zero opacity. A dimmed row at 0.45 still counts as shown.
  bool shows(const QString& name) const {
    QQuickItem* found = item(name);
    if (!found) return false;
    for (QQuickItem* up = found; up; up = up->parentItem())
      if (!up->isVisible() || up->opacity() == 0) return false;
    return true;
  }
  // Presses the item with the mouse at its middle.
  void press(const QString& name) {
    QQuickItem* found = item(name);
    ASSERT_TRUE(found) << name.toStdString();
    // The position is worked out after this wait; taken earlier, it could point to where the item
    // was while still moving.
    QTest::qWait(400);  // entrance motions
    const QPointF middle = found->mapToScene(QPointF(found->width() / 2, found->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, middle.toPoint());
  }
  void shot(const QString& name) {
    QTest::qWait(1200);  // the entrance motions settle
    WindowShot::shot(window, name);
  }
};

const std::pair<int, int> sizes[] = {{1512, 982}, {1180, 700}};

// For example, "empty", dark and 1512 by 982 give "scene-empty-dark-1512x982".
QString named(const QString& what, bool dark, std::pair<int, int> size) {
  return u"scene-%1-%2-%3x%4"_s.arg(what, dark ? u"dark"_s : u"light"_s).arg(size.first).arg(size.second);
}

}  // namespace

// First goes through both themes and sizes with an empty and a written script, then changes the
// scene with the mouse in one light window.
TEST(SceneScreen, EmptyAndWrittenScriptsCardsAndChips) {
  for (const bool dark : {false, true}) {
    for (const auto& size : sizes) {
      Theme::shared()->setDark(dark);
      {
        // The inner block closes this window before the written one opens.
        Shown empty(std::nullopt, size.first, size.second);
        ASSERT_TRUE(empty.window);
        EXPECT_TRUE(empty.shows(u"sceneEmpty"_s));
        EXPECT_TRUE(empty.shows(u"writeScript"_s));
        EXPECT_FALSE(empty.item(u"writeScript"_s)->isEnabled()) << "no Producer: dimmed";
        EXPECT_FALSE(empty.shows(u"useExcerpt"_s)) << "no clips";
        EXPECT_FALSE(empty.shows(u"makeVideo"_s));
        EXPECT_FALSE(empty.shows(u"sceneLength"_s));
        empty.shot(named(u"empty"_s, dark, size));
      }
      Shown written(fourLines(), size.first, size.second);
      EXPECT_TRUE(written.shows(u"sceneWork"_s));
      EXPECT_TRUE(written.shows(u"sceneLength"_s));
      EXPECT_TRUE(written.shows(u"makeVideo"_s));
      EXPECT_FALSE(written.item(u"makeVideo"_s)->isEnabled()) << "nothing recorded";
      // One row for each line of the script.
      EXPECT_EQ(ItemTree::allNamed(written.window->contentItem(), u"sceneLine"_s).size(), 4);
      EXPECT_TRUE(written.shows(u"behind_cover"_s));
      EXPECT_FALSE(written.shows(u"behind_photo"_s)) << "three cards without a photo";
      EXPECT_EQ(written.item(u"phoneNote"_s)->property("text").toString(), SceneTexts::recordNote);
      EXPECT_FALSE(written.shows(u"playBadge"_s));
      written.shot(named(u"script"_s, dark, size));
    }
  }
  // The theme is shared by the whole process, so it is put back to light for what follows.
  Theme::shared()->setDark(false);

  // The cards and chips answer the mouse; a photo brings the fourth card; "None" hides the sizes.
  Shown shown(fourLines());
  shown.press(u"behind_waveform"_s);
  // Waits on the episode and not on the card's look, which shows that the press reached the stored
  // scene.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.stage->scene()->behind == VezuveVor::Moment::Behind::waveform; }, 5000));
  shown.press(u"captions_line"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.stage->scene()->captions == VezuveVor::Moment::Captions::line; }, 5000));
  shown.press(u"size_large"_s);
  // Compared exactly, so the button has to store 1.2 itself and not a value computed near it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.stage->scene()->captionScale == 1.2; }, 5000));
  shown.press(u"captions_none"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.shows(u"size_large"_s); }, 5000));
  auto episode = shown.stage->open->episode();
  // Only the path is set and no picture is written here; the card depends on the episode naming a
  // photo.
  episode.packaging.photo = "media/photo.jpg";
  ASSERT_TRUE(shown.stage->open->apply(VezuveVor::Edit::setPackaging(episode.packaging), Change::cover));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"behind_photo"_s); }, 5000)) << "four cards with a photo";
  // Signed out, drawn scenes offer the account instead of the job.
  shown.press(u"behind_scenes"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"artControls"_s); }, 5000));
  EXPECT_TRUE(shown.shows(u"generateStills"_s));
  // The open window has to follow the signal, without being built again.
  session().set(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.shows(u"generateStills"_s); }, 5000));
  EXPECT_TRUE(shown.shows(u"artNeedsAccount"_s));
  shown.shot(u"scene-signed-out-light-1512x982"_s);
  // The session outlives this test, so the next one must find it signed in.
  session().set(true);
}

// Reads the first line through the fake dictation, checks which row is lit, then keeps the take
// and looks at the phone's note.
TEST(SceneScreen, RecordingLightsTheLineAndLocksTheRest) {
  for (const bool dark : {false, true}) {
    for (const auto& size : sizes) {
      Theme::shared()->setDark(dark);
      Shown shown(fourLines(), size.first, size.second);
      shown.press(u"recordScene"_s);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.data->phase() == SceneData::Phase::recording; }, 10000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"sceneRecordStrip"_s); }, 5000));
      EXPECT_FALSE(shown.shows(u"recordRow"_s));
      // These seven words are the whole first line without its capital, so the reading moves on to
      // the second line, index 1.
      shown.stage->heard->lists.push_back(
          {{"what", 1000}, {"if", 2000}, {"the", 3000}, {"news", 4000}, {"came", 5000}, {"at", 6000}, {"night", 7000}});
      // An empty optional never equals 1, so this also waits through the time before any line is
      // current.
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.data->current() == 1u; }, 10000));
      // Lets the rows finish fading before their opacity is measured.
      QTest::qWait(700);
      const auto rows = ItemTree::allNamed(shown.window->contentItem(), u"sceneLine"_s);
      ASSERT_EQ(rows.size(), 4);
      // The line already read is dimmed, and the one to read now is at full strength.
      EXPECT_NEAR(rows[0]->opacity(), 0.45, 0.01);
      EXPECT_NEAR(rows[1]->opacity(), 1.0, 0.01);
      for (auto* field : ItemTree::allNamed(shown.window->contentItem(), u"sceneLineText"_s))
        EXPECT_FALSE(field->isEnabled()) << "locked while recording";
      shown.shot(named(u"recording"_s, dark, size));
      QTest::qWait(800);  // past one second
      // Done on the strip keeps the take.
      QQuickItem* strip = shown.item(u"sceneRecordStrip"_s);
      ASSERT_TRUE(strip);
      // Calls the strip's `done` by name, so this step doesn't depend on where its button lies.
      QMetaObject::invokeMethod(strip, "done");
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.data->phase() == SceneData::Phase::off; }, 20000));
      // Checked as soon as the phase is off, so the voice must already be stored in the scene by
      // then.
      EXPECT_TRUE(shown.stage->scene()->voice);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"playBadge"_s); }, 5000));
      // The last digit of the seconds is left open, because the length depends on how long the
      // waits took; a take under ten seconds matches.
      EXPECT_TRUE(shown.item(u"phoneNote"_s)->property("text").toString().startsWith(u"Your voice · 0:0"_s));
      EXPECT_TRUE(shown.item(u"phoneNote"_s)->property("text").toString().endsWith(u" · click to play"_s));
    }
  }
  Theme::shared()->setDark(false);
}

// Takes one window through a drawing job and then a saved video, with both the job and the
// renderer replaced by fakes.
TEST(SceneScreen, ArtBeingDrawnAndTheSavedVideo) {
  for (const bool dark : {false, true}) {
    for (const auto& size : sizes) {
      Theme::shared()->setDark(dark);
      auto scene = fourLines();
      scene.behind = VezuveVor::Moment::Behind::scenes;
      Shown shown(scene, size.first, size.second);
      // A job that is still running when the picture is taken.
      SceneArt art;
      art.start = [](SceneArt::Ask) -> QCoro::Task<std::expected<SceneArt::Started, MediaJob::Stop>> {
        // Far longer than the five second wait for the progress row and the pause before the
        // picture, so the job can't end under them.
        co_await QCoro::sleepFor(60s);
        co_return std::unexpected(MediaJob::Stop::network);
      };
      shown.data->setArt(art);
      // The first press only opens the confirmation; the job starts with the second.
      shown.press(u"generateStills"_s);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"artConfirm"_s); }, 5000));
      shown.press(u"artGenerate"_s);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"artProgress"_s) && shown.shows(u"drawingStrip"_s); }, 5000));
      shown.shot(named(u"drawing"_s, dark, size));

      // The saved video's row, and "Plan the release" in the bar.
      auto recorded = *shown.stage->scene();
      // Uses the stage's own voice as the recording, so the video can be made without going
      // through the microphone.
      recorded.voice = SceneVideo::Voice{shown.stage->voice, {{"What", 4800, 9600}, {"if", 12000, 16000}}};
      shown.stage->setScene(recorded);
      // Stands in for the real renderer and writes a file under the name a vertical clip would
      // get. The file holds no video, only a known number of bytes.
      shown.data->setRenderer([](const ClipRender::Clip& clip, const ClipRender::Played&, const ClipRender::Look&,
                                 const fs::path& into, std::stop_token) -> std::expected<std::vector<fs::path>, ClipRender::Failure> {
        fs::create_directories(into);
        const fs::path file = into / ClipRender::movieName(clip.name, VezuveVor::Moment::Size::vertical).toStdString();
        // The saved row counts a kilobyte as 1000 bytes: 123456 gives "123 KB", where 1024 would
        // give about 120.
        std::ofstream(file) << std::string(123456, 'x');
        return std::vector<fs::path>{file};
      });
      shown.data->make({}, shown.stage->root / "Movies" / "Talk");
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.shows(u"showSaved"_s); }, 20000));
      EXPECT_TRUE(shown.shows(u"planRelease"_s));
      // The saved row takes the place of the make button.
      EXPECT_FALSE(shown.shows(u"makeVideo"_s));
      EXPECT_TRUE(shown.item(u"savedText"_s)->property("text").toString().contains(u"123 KB"_s));
      shown.shot(named(u"saved"_s, dark, size));
    }
  }
  Theme::shared()->setDark(false);
}

// Uses the real renderer, so the phone's picture is compared with a frame read back from the
// finished file.
TEST(SceneScreen, ThePhoneDrawsTheFrameTheVideoWillHave) {
  Shown shown(fourLines());
  auto scene = *shown.stage->scene();
  // The first word starts at 0, so the frame at the very start already falls inside a spoken word.
  scene.voice = SceneVideo::Voice{shown.stage->voice, {{"What", 0, 9600}, {"if", 12000, 16000}}};
  shown.stage->setScene(scene);
  const fs::path folder = shown.stage->root / "Movies";
  // The look comes from the model itself, not the empty one used with the fake renderer.
  shown.data->make(shown.data->frameLook(), folder);
  // Waits for any end of the work, so a failed render is reported by the next check at once
  // instead of after the full four minutes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.data->making().kind != SceneData::Making::Kind::working; }, 240000));
  ASSERT_EQ(shown.data->making().kind, SceneData::Making::Kind::saved);
  QQuickItem* item = shown.item(u"scenePhone"_s);
  ASSERT_TRUE(item);
  auto* phone = qobject_cast<ScenePhone*>(item);
  ASSERT_TRUE(phone);
  // Both pictures are brought to the same pixel format before they are compared.
  const QImage drawn = phone->frame().convertToFormat(QImage::Format_RGB32);
  const auto frames = MediaProbe::frames(QString::fromStdString(shown.data->making().file.string()), 1080, 1920, {0});
  ASSERT_EQ(frames.size(), 1u);
  const QImage first = frames[0].convertToFormat(QImage::Format_RGB32);
  double total = 0;
  int counted = 0;
  // Every eighth pixel each way is enough: 240 rows of 135 make 32400 samples.
  for (int y = 0; y < 1920; y += 8)
    for (int x = 0; x < 1080; x += 8) {
      total += MediaProbe::distance(drawn.pixelColor(x, y), first.pixelColor(x, y));
      ++counted;
    }
  // An average with some room, since encoding a video changes pixel values slightly and an exact
  // match can't be expected.
  EXPECT_LT(total / counted, 12.0) << "the phone shows the renderer's first frame";
  EXPECT_EQ(item->width(), 236);
  // The height keeps the video's 9 to 16 shape: 236 * 1920 / 1080 is about 419.56.
  EXPECT_NEAR(item->height(), 419.56, 0.01);

  // Clicking the phone plays the preview, and again stops it; its name stays.
  shown.press(u"scenePhoneBox"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.data->playing(); }, 30000));
  EXPECT_EQ(shown.item(u"phoneNote"_s)->property("text").toString(), SceneTexts::playingNote);
  shown.press(u"scenePhoneBox"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.data->playing(); }, 30000));
  // The column is drawn only when the shown words or their lit count change.
  const int draws = phone->columnDraws();
  for (int i = 0; i < 5; ++i) phone->frame();
  EXPECT_EQ(phone->columnDraws(), draws);
}
