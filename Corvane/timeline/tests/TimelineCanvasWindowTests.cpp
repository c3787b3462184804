// The timeline area with its canvas in a real window under Xvfb with Mesa, over a fake owner and
// an episode of three tracks made with espeak-ng and sox: what it draws (light and dark, at the
// studio's two window sizes, fitted, zoomed in to one second, with a range), the driver's where,
// zoom and swipe, a window that renders nothing while idle, the zoom meter's double-click, and
// input that edits: a take dragged as one move step, a range cut, Space, and a music clip dragged
// under "Add music", which steps aside. Screenshots are kept in $CORVANE_ARTIFACTS.
#include "FakeTimelineOwner.hpp"
#include "QmlFaults.hpp"
#include "StepAside.hpp"
#include "TimelineCanvas.hpp"
#include "ZoomMeter.hpp"

#include "Drive.hpp"
#include "StudioTestSupport.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically, so nothing else refers to their plugin classes.
// Without these lines the imports of Corvane.Design and Corvane.Timeline in the scene below would
// not resolve.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TimelinePlugin)

namespace Corvane {
namespace {

namespace fs = std::filesystem;
using VezuveVor::EntityID;
using VezuveVor::Placement;
using VezuveVor::Track;

// Frames in one second at 48 kHz. made() has sox resample every wav to that rate, so positions
// written as multiples of this agree with the audio.
constexpr std::int64_t second = 48000;

// Depth first, the item itself before its children, and the first match wins. It walks
// childItems(), the visual tree, so an object that is not an item is not found here. Gives null
// when no item has the name.
QQuickItem* named(QQuickItem* under, const QString& name) {
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = named(child, name)) return found;
  return nullptr;
}

// A wav made by a program, taken in as the studio takes recordings in: its peaks file.
fs::path made(const fs::path& dir, const std::string& name, const QString& program, const QStringList& arguments) {
  // sox reads the raw file and writes the final one, so the two need different names.
  const fs::path raw = dir / (name + ".raw.wav");
  QStringList args = arguments;
  // The text OUT is replaced wherever it occurs in an argument, not only where it is the whole
  // argument, so spoken text passed in must not contain it in capitals.
  for (QString& a : args) a.replace(QStringLiteral("OUT"), QString::fromStdString(raw.string()));
  EXPECT_EQ(QProcess::execute(program, args), 0) << name;
  const fs::path wav = dir / (name + ".wav");
  EXPECT_EQ(QProcess::execute(QStringLiteral("sox"), {QString::fromStdString(raw.string()), QStringLiteral("-r"),
                                                      QStringLiteral("48000"), QStringLiteral("-c"), QStringLiteral("1"),
                                                      QString::fromStdString(wav.string())}),
            0);
  const fs::path peaks = dir / (name + ".peaks");
  EXPECT_TRUE(StudioTest::makeTake(wav, dir / (name + ".caf"), peaks)) << name;
  return peaks;
}

// The source offset starts at zero here; the fixture sets it afterwards for the one block that
// needs another.
Placement placement(Placement::Item item, const char* track, const char* source, std::int64_t start,
                    std::int64_t length) {
  return Placement{std::move(item), EntityID{track}, EntityID{source}, start, length, 0, 0, 0, 0, 0, true, true,
                   VezuveVor::Fade::none, VezuveVor::Fade::none};
}

// The player as the transport clock reads it.
class FakePlayer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPlaying MEMBER playing NOTIFY isPlayingChanged)
  Q_PROPERTY(qint64 restingPosition MEMBER resting NOTIFY restingPositionChanged)
 public:
  // Assigning to these fields from C++ emits nothing. A test that changes one must emit its signal
  // itself, or the QML bindings keep the old value.
  bool playing = false;
  qint64 resting = 0;
  // Stands still even while playing is true, so a reading depends only on what the test put into
  // resting.
  Q_INVOKABLE qint64 position() const { return resting; }
 Q_SIGNALS:
  void isPlayingChanged();
  void restingPositionChanged();
};

// One window, owner and canvas serve the whole suite, because making the audio and the scene is
// slow. What a test leaves behind (zoom, size, theme, placements, recorded calls) is what the next
// one starts with, so tests fit, clear or restore what they depend on.
class TimelineWindow : public testing::Test {
 protected:
  // Pointers rather than plain static objects: Qt objects such as the window may only be made once
  // main() has its QGuiApplication, and they must be gone before it is.
  static inline StudioTest::TempDir* dir = nullptr;
  static inline FakeTimelineOwner* owner = nullptr;
  static inline QQmlApplicationEngine* engine = nullptr;
  static inline QQuickWindow* window = nullptr;
  static inline TimelineCanvas* canvas = nullptr;
  static inline FakePlayer* player = nullptr;

  static void SetUpTestSuite() {
    dir = new StudioTest::TempDir;
    const fs::path host = made(dir->path, "host", QStringLiteral("espeak-ng"),
                               {QStringLiteral("-w"), QStringLiteral("OUT"),
                                QStringLiteral("Welcome back to the show. Today we cut and move takes on the timeline.")});
    const fs::path guest = made(dir->path, "guest", QStringLiteral("espeak-ng"),
                                {QStringLiteral("-v"), QStringLiteral("en+f3"), QStringLiteral("-w"), QStringLiteral("OUT"),
                                 QStringLiteral("Thanks for having me. It is good to be here again.")});
    const fs::path bed = made(dir->path, "bed", QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("OUT"),
                               QStringLiteral("synth"), QStringLiteral("12"), QStringLiteral("pluck"),
                               QStringLiteral("C3"), QStringLiteral("tremolo"), QStringLiteral("2"),
                               QStringLiteral("60"), QStringLiteral("vol"), QStringLiteral("0.6")});
    owner = new FakeTimelineOwner;
    // The order matters: laneMiddle(0), (1) and (2) in the tests mean v1, v2 and m.
    owner->tracks = {Track{EntityID{"v1"}, Track::Kind::voice, "", 0, 0, false, false},
                     Track{EntityID{"v2"}, Track::Kind::voice, "Sam", 1, 0, false, false},
                     Track{EntityID{"m"}, Track::Kind::music, "", 4, 0, false, false}};
    owner->content.sources = {{EntityID{"host"}, {host, ""}},
                              {EntityID{"guest"}, {guest, ""}},
                              {EntityID{"bed"}, {bed, "Morning bed"}}};
    // In seconds: k1 covers 0 to 4 and k3 8 to 10 on v1, k2 covers 4.5 to 7.5 on v2, and the music
    // clip c1 covers 1 to 7. Tests reach k3 as index 2 and c1 as index 3, and rely on the gaps, so
    // moving a block here means checking their drag positions.
    owner->content.placements = {
        placement(Placement::Item::take(EntityID{"k1"}), "v1", "host", 0, 4 * second),
        placement(Placement::Item::take(EntityID{"k2"}), "v2", "guest", 9 * second / 2, 3 * second),
        placement(Placement::Item::take(EntityID{"k3"}), "v1", "host", 8 * second, 2 * second),
        placement(Placement::Item::clip(EntityID{"c1"}), "m", "bed", 1 * second, 6 * second)};
    // k3 plays the host's recording from its third second on, so the two host blocks show
    // different parts of one source.
    owner->content.placements[2].sourceStart = 2 * second;
    // At the end of k1.
    owner->content.joins = {4 * second};
    owner->position = 3 * second;
    // The fields above were written directly, so the refresh has to come after them, and before
    // the scene binds to the owner.
    owner->refresh();

    engine = new QQmlApplicationEngine;
    engine->addImportPath(QStringLiteral("qrc:/"));
    player = new FakePlayer;
    // Has to precede loadData: initial properties are given to the root object as it is created,
    // so bindings such as w.owner.timeline find an owner on their first evaluation.
    engine->setInitialProperties({{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)},
                                  {QStringLiteral("player"), QVariant::fromValue<QObject*>(player)}});
    // The area's top margin of 40 keeps the meter and the clock clear of the canvas, so clicks on
    // one do not land on the other.
    engine->loadData(R"(
import QtQuick
import QtQuick.Window
import Corvane.Design
import Corvane.Timeline
Window {
    id: w
    property QtObject owner
    property QtObject player
    width: 1512
    height: 982
    visible: true
    color: Theme.colors.bg
    ZoomMeter { objectName: "meter"; x: 20; y: 10; timeline: w.owner.timeline }
    TransportClock { x: 200; y: 8; player: w.player; length: 83.45 * 48000 }
    TimelineArea { objectName: "area"; anchors.fill: parent; anchors.topMargin: 40; edit: w.owner }
}
)");
    ASSERT_FALSE(engine->rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    ASSERT_NE(window, nullptr);
    // qobject_cast passes null through, so the one check below covers both an item that is missing
    // and one of the wrong type.
    canvas = qobject_cast<TimelineCanvas*>(named(window->contentItem(), QStringLiteral("timelineCanvas")));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  static void TearDownTestSuite() {
    // The engine goes first, since its scene holds plain pointers to the player and the owner. It
    // takes the root window along, so window and canvas must not be used after this. The directory
    // goes last, as the owner's sources name files in it.
    delete engine;
    delete player;
    delete owner;
    delete dir;
  }

  // Waits until the canvas's clock sleeps and every tile is in.
  static void settle() {
    // qWaitFor runs the event loop between checks, which lets tile answers arrive. Both conditions
    // are needed: a sleeping clock alone does not mean that the requested tiles have come.
    EXPECT_TRUE(QTest::qWaitFor([] { return canvas->asleep() && canvas->asked() == 0; }, 10'000))
        << "asleep " << canvas->asleep() << " asked " << canvas->asked();
  }
  // Scene position of a frame at a height given in canvas coordinates. With an origin of 0 and 480
  // frames per point, second 2 (frame 96,000) stands 200 points right of the header. The result
  // holds only for the current zoom and scroll, so compute it after fit(), not before.
  static QPointF at(std::int64_t frame, double y) {
    return canvas->mapToScene({TimelineCanvas::headerWidth + (double(frame) - canvas->origin()) / canvas->framesPerPoint(), y});
  }
  static double laneMiddle(int lane) {
    const auto& l = canvas->content().lanes[std::size_t(lane)];
    return l.y + l.height / 2;
  }
  // The window's new size reaches the canvas only through events, and fit() works from the
  // canvas's width, so it must wait for the layout. The canvas is 32 points narrower than the
  // window: 1,480 at a window width of 1,512.
  static void resize(QSize size) {
    window->resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->width() == size.width() - 32; }, 5000));
    canvas->fit();
  }
};

TEST_F(TimelineWindow, DrawsTheEpisodeFittedZoomedAndWithARange) {
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    for (const QSize size : {QSize(1512, 982), QSize(1180, 700)}) {
      resize(size);
      const QString tag = QStringLiteral("%1-%2").arg(dark ? "dark" : "light").arg(size.width());
      settle();
      const QImage fitted = WindowShot::shot(window, QStringLiteral("timeline-fitted-") + tag);
      // The fit: frame 0 stands 24 points into the time area, the end 24 from its free edge.
      EXPECT_NEAR(canvas->origin(), -24 * canvas->framesPerPoint(), 1e-6);
      // A loud part of the host's first take is painted in the track colour.
      const QColor trackColor = canvas->colors().track(0);
      // The screenshot is in device pixels while at() gives points, hence the scale. The scan
      // takes each point of the first two seconds at eleven heights around the lane's middle and
      // counts pixels close to the track colour.
      int painted = 0;
      const QPointF top = at(0, laneMiddle(0));
      const double scale = fitted.devicePixelRatio();
      for (double x = top.x(); x < at(2 * second, 0).x(); x += 1)
        for (double dy = -20; dy <= 20; dy += 4)
          painted += WindowShot::near(fitted.pixelColor(int(x * scale), int((top.y() + dy) * scale)), trackColor, 40);
      EXPECT_GT(painted, 20) << tag.toStdString();

      // Zoomed in so that one second fills the time area, around the guest's take.
      canvas->zoom(canvas->framesPerPoint() / (double(second) / canvas->timeWidth()));
      // scroll() takes points, so the frame distance from the left edge to second 5 is divided by
      // the new frames per point; it therefore has to follow the zoom.
      canvas->scroll((double(5 * second) - canvas->origin()) / canvas->framesPerPoint());
      settle();
      WindowShot::shot(window, QStringLiteral("timeline-second-") + tag);
      EXPECT_NEAR(canvas->framesPerPoint(), double(second) / canvas->timeWidth(), 1e-6);

      canvas->fit();
      owner->timelineSelect(TimelineSelection::range({2 * second, 6 * second}));
      settle();
      WindowShot::shot(window, QStringLiteral("timeline-range-") + tag);
      ASSERT_TRUE(canvas->rangeRect());
      // rangeRect() is in canvas coordinates and at() in scene coordinates, so the canvas's own
      // scene position is taken off.
      EXPECT_NEAR(canvas->rangeRect()->left(), at(2 * second, 0).x() - canvas->mapToScene({0, 0}).x(), 0.01);
      // Otherwise the next pass would draw this range into its fitted picture.
      owner->timelineSelect(std::nullopt);
    }
  }
  Theme::shared()->setDark(true);
  resize({1512, 982});
}

TEST_F(TimelineWindow, TheTransportClockCutsTenthsAndKeepsItsWidth) {
  QQuickItem* clock = named(window->contentItem(), QStringLiteral("transportClock"));
  ASSERT_NE(clock, nullptr);
  const double width = clock->width();
  EXPECT_GT(width, 0);
  // 12.37 s is frame 593,760. Cut to tenths it reads 12.3, rounded it would read 12.4, so the
  // value tells the two apart.
  player->resting = std::llround(12.37 * 48000);
  Q_EMIT player->restingPositionChanged();
  QQuickItem* shown = nullptr;
  // Items without a text property yield an empty string and are passed over.
  for (QQuickItem* child : clock->childItems())
    if (child->property("text").toString() == QStringLiteral("0:12.3")) shown = child;
  EXPECT_NE(shown, nullptr) << "tenths are cut, not rounded";
  EXPECT_EQ(clock->width(), width);
}

TEST_F(TimelineWindow, RendersNoFrameWhileIdle) {
  settle();
  QTest::qWait(200);  // the frame that was being made when the clock went to sleep
  int frames = 0;
  const auto counting = QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
  QTest::qWait(2000);
  // The lambda holds a reference to the local counter, so the connection must end before the test
  // returns.
  QObject::disconnect(counting);
  EXPECT_EQ(frames, 0);
  // A press wakes it.
  canvas->wake();
  EXPECT_FALSE(canvas->asleep());
  EXPECT_TRUE(QTest::qWaitFor([] { return canvas->asleep(); }, 3000));
}

TEST_F(TimelineWindow, DoubleClickingTheMeterFitsTheEpisode) {
  auto* meter = qobject_cast<ZoomMeter*>(named(window->contentItem(), QStringLiteral("meter")));
  ASSERT_NE(meter, nullptr);
  canvas->fit();
  // A copy, so it still holds the fitted scale after the zoom below.
  const auto fitted = canvas->scale();
  canvas->zoom(8);
  EXPECT_GT(meter->level(), TimelineController::levelOf(fitted.framesPerPoint));
  // A point in the meter's own coordinates; with the meter at 20, 10 it is 73, 20 in the window.
  const QPoint middle = meter->mapToScene({53, 10}).toPoint();
  QTest::mouseDClick(window, Qt::LeftButton, {}, middle);
  EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->scale() == fitted; }, 2000));
  EXPECT_DOUBLE_EQ(meter->level(), TimelineController::levelOf(fitted.framesPerPoint));
}

TEST_F(TimelineWindow, TheDriverFindsZoomsAndSwipes) {
  canvas->fit();
  DriveCanvas* drive = canvas->drive();
  ASSERT_NE(drive, nullptr);
  const auto where = Drive::place(1.0, *drive);
  ASSERT_TRUE(where);
  const QPointF one = at(second, laneMiddle(0));
  // The driver reports whole scene points, so the expected position is rounded the same way. The
  // second voice lane must follow directly after the first.
  EXPECT_TRUE(where->startsWith(QStringLiteral("drive where 1.0 voice=%1,%2 voice=")
                                    .arg(std::lround(one.x()))
                                    .arg(std::lround(one.y()))))
      << where->toStdString();
  EXPECT_TRUE(where->endsWith(QStringLiteral("shown=yes"))) << where->toStdString();

  const double before = canvas->framesPerPoint();
  drive->zoom(4);
  EXPECT_DOUBLE_EQ(canvas->framesPerPoint(), before / 4);

  const double from = canvas->origin();
  // The swipe is a coroutine. waitFor runs the event loop until it ends, so frames can be drawn
  // meanwhile.
  const QString swiped = QCoro::waitFor(Drive::swipe(600, drive));
  // The closing space is part of the match: a value such as back=0.5 must not pass for back=0.
  EXPECT_TRUE(swiped.contains(QStringLiteral(" back=0 "))) << swiped.toStdString();
  EXPECT_FALSE(swiped.contains(QStringLiteral(" frames=0 "))) << swiped.toStdString();
  EXPECT_GT(canvas->origin(), from);
  canvas->fit();
}

TEST_F(TimelineWindow, DraggingATakeMovesItAsOneStep) {
  canvas->fit();
  settle();
  owner->steps.clear();
  const QPoint from = at(9 * second, laneMiddle(0)).toPoint();  // inside k3
  const QPoint to = at(11 * second, laneMiddle(0)).toPoint();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  // Multiplying before dividing keeps the path even and ends exactly on the target at k = 12. The
  // many small moves matter: a drag that recorded a step for each of them would fail the check
  // below.
  for (int k = 1; k <= 12; ++k) QTest::mouseMove(window, from + (to - from) * k / 12, 5);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  EXPECT_EQ(owner->steps, QStringList{QStringLiteral("move")});
  ASSERT_FALSE(owner->content.placements.empty());
  // Dragged by two seconds, from 8 to 10. The mouse positions are whole points, so press and
  // release can each be off by a fraction of one; two points of tolerance cover that.
  EXPECT_NEAR(double(owner->content.placements[2].start), double(10 * second), canvas->framesPerPoint() * 2);
  // The call list is not cleared in this test, so this counts from the start of the suite: an
  // earlier test that selects k3 would break it.
  EXPECT_EQ(owner->calls.filter(QStringLiteral("select item k3")).size(), 1);
  WindowShot::shot(window, QStringLiteral("timeline-selected-block"));
}

TEST_F(TimelineWindow, ARangeDragThenBackspaceCutsIt) {
  canvas->fit();
  owner->steps.clear();
  // Empty lane space on the second voice lane, before the guest's take.
  const QPoint from = at(1 * second, laneMiddle(1)).toPoint();
  // Ends at second 4, short of k2 at 4.5, so the whole drag stays on empty lane.
  const QPoint to = at(4 * second, laneMiddle(1)).toPoint();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  for (int k = 1; k <= 8; ++k) QTest::mouseMove(window, from + (to - from) * k / 8, 5);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  ASSERT_TRUE(owner->content.selection && owner->content.selection->asRange());
  WindowShot::shot(window, QStringLiteral("timeline-range-dragged"));
  QTest::keyClick(window, Qt::Key_Backspace);
  EXPECT_EQ(owner->steps, QStringList{QStringLiteral("cut")});

  // Leaves only the two toggles for the exact comparison at the end.
  owner->calls.clear();
  QTest::keyClick(window, Qt::Key_Space);
  EXPECT_TRUE(owner->playing);
  // A press stamped with the very millisecond of the key's release is taken for a held key's
  // repeat, as X11 stamps them: a person's second press comes later.
  QTest::qWait(5);
  QTest::keyClick(window, Qt::Key_Space);
  EXPECT_FALSE(owner->playing);
  EXPECT_EQ(owner->calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("toggle")}));
}

TEST_F(TimelineWindow, AMusicClipUnderAddMusicMakesItStepAside) {
  // A copy, taken because each pass drags the music clip. Restoring it makes the second size start
  // with the button in place again.
  const auto original = owner->content.placements;
  for (const QSize size : {QSize(1512, 982), QSize(1180, 700)}) {
    Theme::shared()->setDark(true);
    resize(size);
    owner->content.placements = original;
    owner->refresh();
    canvas->fit();
    settle();
    QQuickItem* add = named(window->contentItem(), QStringLiteral("addMusic"));
    ASSERT_NE(add, nullptr);
    // findChild looks through QObject children, which also reaches objects that are not items. It
    // starts two visual parents above the button, so the lookup depends on how the QML nests it.
    auto* state = add->parentItem()->parentItem()->findChild<StepAsideState*>();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->isAside() && state->opacity() == 1; }, 2000));
    EXPECT_GT(canvas->endRoom(), 8);
    // The bed's block dragged right until it reaches into the button's room.
    const auto& bed = owner->content.placements[3];
    // All of the block's numbers are read before the press, since bed refers into the list that
    // the drag is about to change.
    const QPoint from = at(bed.start + bed.length / 2, laneMiddle(2)).toPoint();
    // Both values are points from the left of the time area. With a width of 1,300, an end room of
    // 140 and the block ending at 900, the room starts at 1,160 and the drag is 290 points, which
    // puts the block's end 30 points inside the room.
    const double room = canvas->timeWidth() - canvas->endRoom();
    const double end = (double(bed.end()) - canvas->origin()) / canvas->framesPerPoint();
    const QPoint to = from + QPoint(int(room - end + 30), 0);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int k = 1; k <= 12; ++k) QTest::mouseMove(window, from + (to - from) * k / 12, 5);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    // Being aside is checked at once, being hidden only after a wait, because the button fades
    // out.
    EXPECT_TRUE(state->isAside());
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->hidden(); }, 2000));
    EXPECT_EQ(state->opacity(), 0);
    for (const bool dark : {false, true}) {
      Theme::shared()->setDark(dark);
      const QString tag = QStringLiteral("%1-%2").arg(dark ? "dark" : "light").arg(size.width());
      WindowShot::shot(window, QStringLiteral("timeline-block-aside-") + tag);
    }
    // The clip still lies under the button, so these pictures show a range together with a button
    // that has stepped aside.
    owner->timelineSelect(TimelineSelection::range({5 * second, 9 * second}));
    for (const bool dark : {false, true}) {
      Theme::shared()->setDark(dark);
      const QString tag = QStringLiteral("%1-%2").arg(dark ? "dark" : "light").arg(size.width());
      WindowShot::shot(window, QStringLiteral("timeline-range-aside-") + tag);
    }
    owner->timelineSelect(std::nullopt);
  }
  Theme::shared()->setDark(true);
}

}  // namespace
}  // namespace Corvane

// The test program has its own main because the suite needs an application object for its window.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The graphics API can only be chosen before the first window is created, so this comes ahead of
  // the tests.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}

#include "TimelineCanvasWindowTests.moc"
