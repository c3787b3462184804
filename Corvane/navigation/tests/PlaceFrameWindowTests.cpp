// The studio window under Xvfb opened by launch options: the place and stage they name, and the
// page frame with and without the Producer panel, light and dark. Screenshots are kept in
// $CORVANE_ARTIFACTS.
#include "ColorCatalogue.hpp"
#include "Launch.hpp"
#include "Navigation.hpp"
#include "QmlFaults.hpp"
#include "StudioCommands.hpp"
#include "Studio.hpp"
#include "StudioSetup.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"
#include "StudioSettings.hpp"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShowsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PalettePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ExportPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_HomePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_EpisodeScreenPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MixPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PackagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TimelinePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PlanPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Plan_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NewEpisodePlugin)

using namespace Corvane;
using namespace Qt::StringLiterals;
using WindowShot::near;

namespace {

QRectF frameOf(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// An item of the window by name, through the visual tree (views made by repeaters included).
QQuickItem* named(QQuickItem* under, const QString& name) {
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = named(child, name)) return found;
  return nullptr;
}

// The pixels of two pictures of one size that differ by more than `tolerance` in a channel.
int differing(const QImage& a, const QImage& b, int tolerance = 2) {
  if (a.size() != b.size()) return a.width() * a.height();
  const QImage one = a.convertToFormat(QImage::Format_RGB32), other = b.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < one.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(one.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(other.constScanLine(y));
    for (int x = 0; x < one.width(); ++x)
      if (std::abs(qRed(p[x]) - qRed(q[x])) > tolerance || std::abs(qGreen(p[x]) - qGreen(q[x])) > tolerance ||
          std::abs(qBlue(p[x]) - qBlue(q[x])) > tolerance)
        ++count;
  }
  return count;
}

QQmlApplicationEngine* engine = nullptr;
QQuickWindow* window = nullptr;
QTemporaryDir* home = nullptr;

}  // namespace

TEST(StudioPlace, OpensAtTheLaunchOptionsPlaceAndStage) {
  EXPECT_EQ(window->size(), QSize(1504, 900));
  Navigation* navigation = Navigation::shared();
  const Route place = navigation->router()->place();
  EXPECT_EQ(place.kind, Route::Kind::episode);
  EXPECT_EQ(place.stage, EpisodeStage::mix);
  EXPECT_EQ(place.package, QDir(home->path()).filePath(u"Music/Corvane/Morning Show.corvane"_s));

  // The package holds no document: the episode screen says so in place of the stage's page,
  // with an empty title, a length of 0 and a dimmed Export.
  auto* problem = named(window->contentItem(), u"homeProblemText"_s);
  ASSERT_NE(problem, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return problem->isVisible(); }, 5000));
  EXPECT_EQ(problem->property("text").toString(), u"This episode can't be opened."_s);
  EXPECT_EQ(named(window->contentItem(), u"episodeTitle"_s)->property("text").toString(), QString());
  EXPECT_EQ(named(window->contentItem(), u"episodeCaption"_s)->property("text").toString(), u"Corvane · 0:00"_s);
  auto* exportButton = named(window->contentItem(), u"exportButton"_s);
  EXPECT_FALSE(exportButton->isEnabled());
  EXPECT_DOUBLE_EQ(exportButton->opacity(), 0.4);
  auto* stages = named(window->contentItem(), u"stageSwitch"_s);
  ASSERT_NE(stages, nullptr);
  EXPECT_TRUE(stages->isVisible());
  // The episode is not loaded: every stage from plan on, none ticked, mix the shown one.
  const QVariantList items = stages->property("items").toList();
  ASSERT_EQ(items.size(), 7);
  EXPECT_TRUE(items[3].toMap()[u"active"_s].toBool());

  // For a screen reader each stage is one button named by its title; only the shown one is
  // selected.
  QAccessible::setActive(true);
  QStringList selected;
  for (const QVariant& entry : items) {
    QQuickItem* view = named(stages, u"stage-"_s + entry.toMap()[u"title"_s].toString());
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), entry.toMap()[u"title"_s].toString());
    if (element->state().selected) selected << element->text(QAccessible::Name);
  }
  EXPECT_EQ(selected, QStringList{u"Mix"_s});

  // Picking the shown stage asks for it again and changes nothing.
  QSignalSpy routes(navigation->router(), &AppRouter::routeChanged);
  QTest::mouseClick(window, Qt::LeftButton, {}, frameOf(named(stages, u"stage-Mix"_s)).center().toPoint());
  EXPECT_EQ(routes.count(), 0);

  // Picking a stage goes to the same package at that stage.
  auto* edit = named(window->contentItem(), u"stage-Edit"_s);
  ASSERT_NE(edit, nullptr);
  const QPointF middle = frameOf(edit).center();
  QTest::mouseClick(window, Qt::LeftButton, {}, middle.toPoint());
  EXPECT_TRUE(QTest::qWaitFor([&] { return navigation->router()->place().stage == EpisodeStage::edit; }, 2000));
  EXPECT_EQ(navigation->router()->place().package, place.package);
  navigation->router()->goToStage(EpisodeStage::mix);
}

TEST(StudioPlace, PageFrameWithAndWithoutTheProducer) {
  Navigation* navigation = Navigation::shared();
  auto* mainPanel = named(window->contentItem(), u"mainPanel"_s);
  auto* producer = named(window->contentItem(), u"producerArea"_s);
  auto* split = named(window->contentItem(), u"producerSplit"_s);
  auto* toggle = named(window->contentItem(), u"producerToggle"_s);
  auto* palette = named(window->contentItem(), u"paletteButton"_s);
  auto* light = named(window->contentItem(), u"windowLight"_s);
  auto* shadow = named(window->contentItem(), u"mainPanelShadow"_s);
  ASSERT_TRUE(mainPanel && producer && split && toggle && palette && light && shadow);
  // Cached, the light and the shadow are shown from textures, each glow drawn over its reach
  // alone and the shadow around the panel's inside alone; else all is drawn anew with every
  // frame, each glow over the whole window and the shadow under the whole panel.
  const auto cache = [&](bool cached) {
    light->setProperty("cached", cached);
    light->setProperty("bounded", cached);
    shadow->setProperty("cached", cached);
    shadow->setProperty("opaque", cached);
  };

  struct Case {
    int windowWidth;  // the split gets the window less the sidebar, its margins and the page's margins
    bool open;
    double mainWidth;
    const char* name;
  };
  const Case cases[] = {
      {1508, true, 900, "frame-1248-columns"},
      {1507, true, 1247, "frame-1247-over"},
      {1180, true, 920, "frame-1180-over"},
      {1508, false, 1248, "frame-closed"},
  };
  for (const Case& c : cases) {
    window->resize(c.windowWidth, 982);  // the studio's own height
    navigation->producer()->setOpen(c.open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == c.windowWidth; }, 2000));
    for (const bool dark : {true, false}) {
      Theme::shared()->setDark(dark);
      const QString name = QString::fromLatin1(c.name) + (dark ? u"-dark"_s : u"-light"_s);
      const QImage image = WindowShot::shot(window, name, 3);
      // Shown from their textures, the window's light (its glows over their reach) and the main
      // panel's shadow (around its inside) are what they are drawn with every frame, at every
      // size and in both appearances.
      cache(false);
      const QImage drawn = WindowShot::shot(window, name + u"-drawn"_s, 3);
      cache(true);
      EXPECT_EQ(differing(image, drawn), 0) << name.toStdString();
      const qreal scale = window->effectiveDevicePixelRatio();
      const QRectF area = frameOf(split);
      const QRectF main = frameOf(mainPanel);
      EXPECT_EQ(area.width(), c.windowWidth - 260) << name.toStdString();
      EXPECT_EQ(main.width(), c.mainWidth) << name.toStdString();
      EXPECT_EQ(main.left(), area.left());
      EXPECT_EQ(producer->isVisible(), c.open);
      if (c.open) {
        const QRectF panel = frameOf(producer);
        EXPECT_EQ(panel.width(), 340);
        EXPECT_EQ(panel.right(), area.right());
        EXPECT_EQ(panel.height(), area.height());
        // Lying over the page, the panel is solid: the page never shows through it.
        if (c.mainWidth > 1000) {
          const QColor body = *ColorCatalogue::shared().set(u"bg"_s, dark ? Appearance::dark : Appearance::light);
          const QPointF inPanel(panel.left() + 12, panel.top() + panel.height() * 0.6);
          const QColor under = image.pixelColor((inPanel * scale).toPoint());
          EXPECT_TRUE(near(under, body, 4)) << name.toStdString() << " " << under.name().toStdString();
        }
      }
      const auto appearance = dark ? Appearance::dark : Appearance::light;
      const QColor surface = *ColorCatalogue::shared().set(u"surface"_s, appearance);
      const QPointF inMain = main.center() - QPointF(c.mainWidth / 4, 0);
      const QColor seen = image.pixelColor((inMain * scale).toPoint());
      EXPECT_TRUE(near(seen, surface, 4)) << name.toStdString() << " " << seen.name().toStdString();
      // The toolbar's trailing pair stands at the trailing end, the toggle last; where the page's
      // own items leave no room for the palette's words, it shows its magnifying glass alone.
      EXPECT_LT(frameOf(palette).right(), frameOf(toggle).left());
      if (c.windowWidth < 1248) {
        EXPECT_TRUE(palette->property("compact").toBool()) << name.toStdString();
      }
      // ...short of the window's own buttons when the desktop puts them on the right.
      const QVariantMap buttons = navigation->windowButtons();
      const qreal room = buttons[u"right"_s].toBool() ? buttons[u"studioReach"_s].toReal() - 6 : 0;
      EXPECT_NEAR(frameOf(toggle).right(), area.right() - 6 - room, 0.5);
      EXPECT_EQ(toggle->property("label").toString(), c.open ? u"Hide Producer"_s : u"Show Producer"_s);
      EXPECT_EQ(toggle->property("selected").toBool(), c.open);
    }
  }
  Theme::shared()->setDark(true);

  // The toggle flips the panel and keeps its state for the next run.
  navigation->producer()->setOpen(true);
  QTest::mouseClick(window, Qt::LeftButton, {}, frameOf(toggle).center().toPoint());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !producer->isVisible(); }, 2000));
  EXPECT_FALSE(StudioSettings().value(u"producer.open"_s).toBool());
  QTest::mouseClick(window, Qt::LeftButton, {}, frameOf(toggle).center().toPoint());
  EXPECT_TRUE(QTest::qWaitFor([&] { return producer->isVisible(); }, 2000));
  EXPECT_TRUE(StudioSettings().value(u"producer.open"_s).toBool());

  // The button shows the palette's key in this desktop's words, as the menu does.
  const auto paletteCommand = navigation->commands()->command(u"palette"_s);
  ASSERT_TRUE(paletteCommand);
  EXPECT_EQ(paletteCommand->shortcut.toString(QKeySequence::NativeText), u"Ctrl+K"_s);
  EXPECT_EQ(named(palette, u"paletteKeys"_s)->property("text").toString(), u"Ctrl+K"_s);

  // The palette button opens the palette; its dimmed layer then lies over the button, and a
  // click there closes the palette again.
  QSignalSpy opened(navigation->router(), &AppRouter::paletteOpenChanged);
  QTest::mouseClick(window, Qt::LeftButton, {}, frameOf(palette).center().toPoint());
  EXPECT_TRUE(navigation->router()->isPaletteOpen());
  EXPECT_EQ(opened.count(), 1);
  QTest::qWait(50);
  QTest::mouseClick(window, Qt::LeftButton, {}, frameOf(palette).center().toPoint());
  EXPECT_FALSE(navigation->router()->isPaletteOpen());
  EXPECT_EQ(opened.count(), 2);
}

TEST(StudioPlace, AWindowsFirstFrameDrawsTheLightStraightAndTheFramesAfterFromItsTexture) {
  QQmlComponent component(engine);
  component.setData("import QtQuick\nimport Corvane.Navigation\n"
                    "Window { width: 320; height: 200; WindowLight { anchors.fill: parent } }",
                    QUrl());
  std::unique_ptr<QQuickWindow> other(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_TRUE(other) << component.errorString().toStdString();
  auto* light = named(other->contentItem(), u"windowLight"_s);
  ASSERT_NE(light, nullptr);
  const QQmlProperty layered(light, u"layer.enabled"_s);
  EXPECT_FALSE(layered.read().toBool()) << "no frame shown yet";
  QSignalSpy swapped(other.get(), &QQuickWindow::frameSwapped);
  other->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return layered.read().toBool(); }, 5000));
  EXPECT_GE(swapped.count(), 1) << "the texture comes after a frame was on the screen";

  // An item that comes into the window later reads the same at once; out of any window, not yet.
  QQmlComponent later(engine);
  later.setData("import QtQuick\nimport Corvane.Design\nItem { property bool shown: WindowFrames.firstShown }", QUrl());
  std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(later.create()));
  ASSERT_TRUE(item) << later.errorString().toStdString();
  EXPECT_FALSE(item->property("shown").toBool());
  item->setParentItem(other->contentItem());
  EXPECT_TRUE(item->property("shown").toBool());
  item.reset();
}

TEST(StudioPlace, EscapeAndGoingElsewhereCloseTheMenus) {
  Navigation* navigation = Navigation::shared();
  const Route episode = navigation->router()->route();
  QQuickItem* content = window->contentItem();
  auto* menuButton = named(content, u"studioMenu"_s);
  auto* switcher = named(content, u"showSwitcher"_s);
  ASSERT_TRUE(menuButton && switcher);
  QObject* shows = switcher->parentItem()->property("model").value<QObject*>();
  ASSERT_TRUE(shows);
  const auto press = [&](QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, {}, frameOf(item).center().toPoint());
  };
  // The palette of the test before has faded out.
  auto* paletteLayer = named(content, u"paletteLayer"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !paletteLayer->property("active").toBool(); }, 5000));
  // Keys reach the window's shortcuts while it has the keyboard.
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  // The application's menu closes on Escape though the episode page holds the focus.
  press(named(content, u"pageFocus"_s));
  press(menuButton);
  // The menus are made on their first opening.
  auto* popup = menuButton->findChild<QObject*>(u"studioMenuPopup"_s);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 2000));
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 2000)) << "Escape left the menu";

  // The shows menu closes on Escape, and on going anywhere.
  press(switcher);
  ASSERT_TRUE(shows->property("open").toBool());
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(shows->property("open").toBool());
  press(switcher);
  ASSERT_TRUE(shows->property("open").toBool());
  navigation->router()->go(Route::to(Route::Kind::settings));
  EXPECT_FALSE(shows->property("open").toBool());
  navigation->router()->go(episode);
}

int main(int argc, char** argv) {
  // The settings and folders of this run live in a home of its own.
  QTemporaryDir dir;
  home = &dir;
  qputenv("XDG_CONFIG_HOME", dir.filePath(u"config"_s).toUtf8());
  QDir(dir.path()).mkpath(u"Music/Corvane/Morning Show.corvane"_s);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(u"corvane-frame-tests"_s);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();

  const Launch launch = Launch::parse({u"corvane"_s, u"--home"_s, dir.path(), u"--window"_s, u"1504x900"_s, u"--open"_s,
                                       dir.filePath(u"Music/Corvane/Morning Show.corvane"_s), u"--stage"_s, u"mix"_s});
  // A show exists, so the window shows the place asked for rather than the welcome.
  StudioSetup setup(launch.episodes, nullptr);
  setup.add(u"Morning"_s, StudioSetup::People::solo);
  Navigation::start(launch, &setup);
  QQmlApplicationEngine qml;
  engine = &qml;
  window = Studio::start(qml, launch);
  if (!window || !QTest::qWaitForWindowExposed(window)) return 1;
  return RUN_ALL_TESTS();
}
