// The show views in a real window under Xvfb: the onboarding card makes a show, the sidebar's
// switcher changes the current one, and the show cover at two sizes. Screenshots are kept in
// $CORVANE_ARTIFACTS.
#include "AppRouter.hpp"
#include "ColorCatalogue.hpp"
#include "Icons.hpp"
#include "Library.hpp"
#include "QmlFaults.hpp"
#include "SignInState.hpp"
#include "StudioSetup.hpp"
#include "Theme.hpp"
#include "ItemTree.hpp"
#include "WindowShot.hpp"
#include "CoverPhoto.hpp"
#include "Pictures.hpp"
#include "SignedIn.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules are not registered by themselves. These imports pull them in, and
// without them the import lines in the QML texts below would fail.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShowsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SidebarPlugin)

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;
using WindowShot::near;
using WindowShot::shot;

namespace {

using CorvaneTesting::SignedIn;

// Searches depth first, the item itself before its children, and gives the first match or null. It
// walks visual children, so items made by a Repeater are found too. The item passed in must not be
// null.
QQuickItem* named(QQuickItem* under, const QString& name) {
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = named(child, name)) return found;
  return nullptr;
}

// Scene coordinates are what QTest::mouseClick takes as a position in the window.
QPoint middle(QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint(); }

// A window made from QML text with the given objects as its initial properties.
class Shown {
 public:
  // The import path, the icons and the initial properties must be in place before loadData(),
  // which creates the objects at once. The properties are passed by address, so a test declares
  // its router and library before its Shown, which is then destroyed first.
  Shown(const QByteArray& qml, const QVariantMap& objects) {
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    engine.setInitialProperties(objects);
    engine.loadData(qml);
    // QML that fails to load leaves no root object and so a null window, which each test asserts
    // against before using it.
    window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  }
  // The engine owns the window it has loaded, so the pointer below is good only as long as this
  // object lives.
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

// The name must be one the catalogue knows, as the result is dereferenced unchecked. The dark
// value is given whatever the theme is.
QColor token(const char* name) { return *ColorCatalogue::shared().set(QString::fromUtf8(name), Appearance::dark); }

}  // namespace

TEST(ShowsWindow, TheOnboardingCardMakesAShow) {
  QTemporaryDir dir;
  StudioSetup setup(dir.path(), nullptr);
  SignedIn session;
  AppRouter router(Route::to(Route::Kind::welcome), &session, &setup);
  Shown shown(R"(
import QtQuick
import Corvane.Design
import Corvane.Shows
Window {
    id: shown
    property QtObject router
    width: 760; height: 700; visible: true
    color: Theme.colors.bg
    ShowChoice { anchors { fill: parent; margins: 20 } router: shown.router }
})",
              {{u"router"_s, QVariant::fromValue<QObject*>(&router)}});
  ASSERT_NE(shown.window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
  QQuickItem* root = shown.window->contentItem();
  QTest::qWait(900);  // the card and its rows have entered
  // With no show made yet there is nothing to go back to, so the card offers no cancel.
  EXPECT_EQ(named(root, u"choiceCancel"_s)->isVisible(), false);

  // Continue with no name: the error line, nothing made.
  QQuickItem* next = named(root, u"choiceContinue"_s);
  ASSERT_NE(next, nullptr);
  QTest::mouseClick(shown.window, Qt::LeftButton, {}, middle(next));
  QTest::qWait(50);
  EXPECT_TRUE(named(root, u"nameError"_s)->isVisible());
  EXPECT_TRUE(setup.shows().isEmpty());
  shot(shown.window, u"onboarding-empty"_s);

  QQuickItem* field = named(root, u"showName"_s);
  // The click gives the field the keyboard focus; the key presses that follow go to whatever has
  // it.
  QTest::mouseClick(shown.window, Qt::LeftButton, {}, middle(field));
  for (const QChar c : u"Night Shift"_s) QTest::keyClick(shown.window, c.toLatin1());
  // Row 1 is the co-host row, which the check on people at the end relies on.
  QTest::mouseClick(shown.window, Qt::LeftButton, {}, middle(named(root, u"showRow1"_s)));
  QTest::qWait(400);
  EXPECT_FALSE(named(root, u"nameError"_s)->isVisible());
  // Taken after the wait, so that the colours read from it are those of the settled rows.
  const QImage filled = shot(shown.window, u"onboarding"_s);
  // The chosen row carries the selected fill, the others the subtle one.
  const qreal scale = shown.window->effectiveDevicePixelRatio();
  // Item positions are in logical units and the screenshot is in device pixels, hence the scale.
  // With a ratio of 2, a row at (100, 200) that is 400 wide is read at logical (494, 206), which
  // is pixel (988, 412). The point near the top right corner is meant to hit the row's fill.
  const auto fillAt = [&](const QString& row) {
    QQuickItem* item = named(root, row);
    const QPointF p = item->mapToScene({item->width() - 6, 6});
    return filled.pixelColor(int(p.x() * scale), int(p.y() * scale));
  };
  EXPECT_FALSE(near(fillAt(u"showRow1"_s), fillAt(u"showRow0"_s), 1));
  EXPECT_TRUE(near(fillAt(u"showRow0"_s), fillAt(u"showRow2"_s), 1));

  // Return does what Continue does, even though the last click was on a row and not in the name
  // field.
  QTest::keyClick(shown.window, Qt::Key_Return);
  ASSERT_EQ(setup.shows().size(), 1);
  EXPECT_EQ(setup.show()->name, u"Night Shift"_s);
  EXPECT_EQ(setup.show()->people, StudioSetup::People::cohost);
  EXPECT_EQ(router.route().kind, Route::Kind::soundCheck);
}

TEST(ShowsWindow, TheSwitcherChangesTheCurrentShow) {
  QTemporaryDir dir;
  StudioSetup setup(dir.path(), nullptr);
  setup.add(u"The Night Shift"_s, StudioSetup::People::solo);
  // claim() gives the episode to the current show and add() makes the new show current. So
  // a.corvane goes to the first show, b.corvane and c.corvane to the second.
  setup.claim(u"a.corvane"_s);
  const QString first = setup.show()->id;
  setup.add(u"Radio 4 Live"_s, StudioSetup::People::cohost);
  setup.claim(u"b.corvane"_s);
  setup.claim(u"c.corvane"_s);
  SignedIn session;
  Library library(dir.path(), Library::State::loading, &setup, nullptr);
  // The episodes are published by hand; no such files are written. Their file names match the
  // claimed ones, which is how the sidebar can count per show.
  library.publish(Library::State::loaded, {{QUrl::fromLocalFile(dir.filePath(u"a.corvane"_s)), u"A"_s, {}},
                                           {QUrl::fromLocalFile(dir.filePath(u"b.corvane"_s)), u"B"_s, {}},
                                           {QUrl::fromLocalFile(dir.filePath(u"c.corvane"_s)), u"C"_s, {}}});
  // Starting at the brand kit makes the later arrival at home a real change.
  AppRouter router(Route::to(Route::Kind::brandKit), &session, &setup);
  Shown shown(
      R"(
import QtQuick
import Corvane.Design
import Corvane.Sidebar
Window {
    id: shown
    property QtObject router
    property QtObject library
    width: 480; height: 640; visible: true
    color: Theme.colors.bg
    Sidebar { objectName: "sidebar"; router: shown.router; library: shown.library
              anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 8 } }
})",
      {{u"router"_s, QVariant::fromValue<QObject*>(&router)}, {u"library"_s, QVariant::fromValue<QObject*>(&library)}});
  ASSERT_NE(shown.window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
  QQuickItem* root = shown.window->contentItem();
  EXPECT_EQ(named(root, u"wordmark"_s)->property("text").toString(), u"Radio 4 Live"_s);
  // Three episodes are in the library, but only the two claimed by the current show count.
  EXPECT_EQ(named(root, u"showLine"_s)->property("text").toString(), u"2 episodes"_s);

  QTest::mouseClick(shown.window, Qt::LeftButton, {}, middle(named(root, u"showSwitcher"_s)));
  (void)QTest::qWaitFor([&] { return allNamed(root, u"showMenuRow"_s).size() == 2; }, 20000);
  QTest::qWait(600);  // the menu's entrance, for the screenshot
  const auto rows = allNamed(root, u"showMenuRow"_s);
  // The result of the wait above is dropped. A menu that never filled fails here, before the rows
  // are indexed.
  ASSERT_EQ(rows.size(), 2);
  // Rows stand in the order the shows were made, so the tick belongs to the second, the current
  // one.
  EXPECT_TRUE(named(rows[1], u"showMenuTick"_s)->isVisible());
  EXPECT_FALSE(named(rows[0], u"showMenuTick"_s)->isVisible());
  ASSERT_NE(named(root, u"newShowRow"_s), nullptr);
  shot(shown.window, u"switcher-open"_s);

  QTest::mouseClick(shown.window, Qt::LeftButton, {}, middle(rows[0]));
  (void)QTest::qWaitFor([&] { return router.route().kind == Route::Kind::home; }, 20000);
  QTest::qWait(300);  // the menu's exit
  // Compared by id, as the name alone would not prove which show is current.
  EXPECT_EQ(setup.show()->id, first);
  EXPECT_EQ(router.route().kind, Route::Kind::home);
  EXPECT_EQ(named(root, u"wordmark"_s)->property("text").toString(), u"The Night Shift"_s);
  // A closed menu may be gone or merely hidden, and both are accepted. When no rows are left the
  // check stops there and does not look up a menu that may no longer exist.
  EXPECT_TRUE(allNamed(root, u"showMenuRow"_s).isEmpty() || !named(root, u"showsMenu"_s)->isVisible());
  shot(shown.window, u"switcher-switched"_s);
}

TEST(ShowsWindow, TheCoverAtSixtyAndAThousandPoints) {
  for (const int size : {60, 1000}) {
    SCOPED_TRACE(size);
    // arg() fills every %1 with the size. The window is 40 larger than the cover, which stands at
    // 20, 20, so white shows on all sides: at 60 the window is 100 by 100.
    Shown shown(QStringLiteral(R"(
import QtQuick
import Corvane.Design
import Corvane.Shows
Window {
    width: %1 + 40; height: %1 + 40; visible: true
    color: "white"
    ShowCover { objectName: "cover"; x: 20; y: 20; size: %1; show: "The Night Shift"; title: "A very long goodbye to the old studio"
                number: "Episode 12"; bars: [0.2, 0.6, 1, 0.4, 0.8] }
})")
                    .arg(size)
                    .toUtf8(),
                {});
    ASSERT_NE(shown.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
    const QImage image = shot(shown.window, u"cover-%1"_s.arg(size));
    const qreal scale = shown.window->effectiveDevicePixelRatio();
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * scale), int(y * scale)); };
    // The gradient runs from midnight at the top leading corner to its deep end at the other.
    const double in = size * 0.06;
    // The sample lies 6% in from the corner, 3.6 points at 60 and 60 points at 1000. The gradient
    // has already moved a little there, hence the tolerance of 24.
    EXPECT_TRUE(near(at(20 + in, 20 + in), token("coverMidnight"), 24)) << at(20 + in, 20 + in).name().toStdString();
    EXPECT_TRUE(near(at(20 + size - in, 20 + size - in), token("coverMidnightDeep"), 24));
    // Rounded: the very corner shows the window behind.
    EXPECT_TRUE(near(at(20.5, 20.5), Qt::white, 40));
    // The title stands in the cover's light text above the number row, at the leading inset.
    int lit = 0;
    // Scans from 40% to 85% of the height and 8% to 60% of the width. The step is 5 points at
    // 1000; at 60 it would be 0.3 and is raised to 1, as finer steps would mostly read the same
    // pixels again.
    for (double y = 20 + size * 0.4; y < 20 + size * 0.85; y += std::max(1.0, size / 200.0))
      for (double x = 20 + size * 0.08; x < 20 + size * 0.6; x += std::max(1.0, size / 200.0))
        lit += at(x, y).lightness() > 200 ? 1 : 0;
    // One light sample is enough: the text's shape differs by size, so no exact count is asked
    // for.
    EXPECT_GT(lit, 0);
  }
}

TEST(ShowsWindow, EveryPaletteWithAndWithoutAPhoto) {
  const auto photo = CoverPhoto::cut(PackagePictures::onePerson());
  // The photo is dereferenced for each window below, so a failed cut ends the test here.
  ASSERT_TRUE(photo);
  for (const QSize window : {QSize(1512, 982), QSize(1180, 700)})
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(dark);
      // Set before the window is made, so that it is drawn in this appearance from its first
      // frame.
      Theme::shared()->setDark(dark);
      // Ten covers in five columns: 0 to 4 without the photo, 5 to 9 with it, each column one
      // palette. The side leaves a gap of 24 around every cover. For 1512 by 982 it is the smaller
      // of (1512 - 144) / 5 = 273.6 and (982 - 72) / 2 = 455, so the width decides.
      Shown shown(QStringLiteral(R"(
import QtQuick
import Corvane.Design
import Corvane.Shows
Window {
    id: window
    property var cutout
    width: %1; height: %2; visible: true
    color: Theme.colors.surfaceRaised
    readonly property real side: Math.min((width - 6 * 24) / 5, (height - 3 * 24) / 2)
    Grid {
        x: 24; y: 24; columns: 5; spacing: 24
        Repeater {
            model: 10
            ShowCover {
                required property int index
                objectName: "cover" + index
                size: window.side
                palette: ["midnight", "forest", "paper", "oxblood", "graphite"][index % 5]
                font: index % 5
                show: "The Night Shift"
                title: "A very long goodbye to the old studio"
                number: "EP 12"
                bars: [0.3, 0.6, 1.0, 0.5, 0.8, 0.35, 0.7, 0.45, 0.9, 0.4, 0.6, 0.25]
                photo: index >= 5 ? window.cutout : undefined
            }
        }
    }
})")
                      .arg(window.width())
                      .arg(window.height())
                      .toUtf8(),
                  {{u"cutout"_s, QVariant::fromValue(*photo)}});
      ASSERT_NE(shown.window, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
      const QImage image = shot(shown.window, u"palettes-%1x%2-%3"_s.arg(window.width())
                                                 .arg(window.height())
                                                 .arg(dark ? u"dark"_s : u"light"_s));
      const qreal scale = shown.window->effectiveDevicePixelRatio();
      // Same order as the palette list in the QML, as both are indexed by index % 5.
      const QStringList grounds{u"coverMidnight"_s, u"coverForest"_s, u"coverPaper"_s, u"coverOxblood"_s,
                                u"coverGraphite"_s};
      for (int index = 0; index < 10; ++index) {
        QQuickItem* cover = named(shown.window->contentItem(), u"cover%1"_s.arg(index));
        ASSERT_NE(cover, nullptr);
        // Slightly inside the cover, clear of the rounded corner and still near the start of the
        // gradient.
        const QPointF corner = cover->mapToScene({cover->width() * 0.05, cover->height() * 0.06});
        const QColor seen = image.pixelColor((corner * scale).toPoint());
        // token() gives dark values, so this also requires the cover's ground to be the same in
        // the light appearance.
        EXPECT_TRUE(near(seen, token(grounds[index % 5].toUtf8().constData()), 26))
            << index << " " << seen.name().toStdString();
        // The photo row shows the dark figure in the lower right; the row without it the ground.
        const QPointF figure = cover->mapToScene({cover->width() * 0.66, cover->height() * 0.9});
        const QColor there = image.pixelColor((figure * scale).toPoint());
        if (index >= 5) {
          EXPECT_LT(there.lightness(), 90) << index;
        }
      }
    }
  // The theme is shared by the whole program, so the dark appearance set in main() is put back for
  // whatever runs next.
  Theme::shared()->setDark(true);
}

// A main of its own is needed because the application object must exist before any window does.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Takes effect only if set before the first window is created.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  Theme::shared()->setDark(true);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
