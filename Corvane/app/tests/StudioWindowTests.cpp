// The studio window drawn for real (Xvfb, Mesa's OpenGL): screenshots are taken, checked at
// named points and kept in $CORVANE_ARTIFACTS.
#include "AppRouter.hpp"
#include "ColorCatalogue.hpp"
#include "Library.hpp"
#include "QmlFaults.hpp"
#include "SignInState.hpp"
#include "StudioSetup.hpp"
#include "Launch.hpp"
#include "Navigation.hpp"
#include "Studio.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"
#include "SignedIn.hpp"

#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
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
using WindowShot::shot;

namespace {

QColor at(const QImage& image, QPointF point, qreal scale) {
  return image.pixelColor(int(point.x() * scale), int(point.y() * scale));
}

// Pixels inside the item that differ from the colour behind it: drawn words or artwork.
int inkIn(const QImage& image, QQuickItem* item, const QColor& behind, qreal scale) {
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  int ink = 0;
  for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
    for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
      ink += !near(image.pixelColor(x, y), behind, 40);
  return ink;
}

// The window light at a point of a window of the size: the background lit by the blue glow from
// the top-left corner and the teal one from the bottom-right.
QColor lightAt(QPointF p, QSizeF size, Appearance appearance) {
  const auto& catalogue = ColorCatalogue::shared();
  const QColor bg = *catalogue.set(u"bg"_s, appearance);
  const QColor blue = *catalogue.set(u"ambientBlue"_s, appearance);
  const QColor teal = *catalogue.set(u"ambientTeal"_s, appearance);
  const auto over = [](const QColor& base, const QColor& top, double alpha) {
    return QColor::fromRgbF(base.redF() * (1 - alpha) + top.redF() * alpha,
                            base.greenF() * (1 - alpha) + top.greenF() * alpha,
                            base.blueF() * (1 - alpha) + top.blueF() * alpha);
  };
  const double nearBlue = 1 - std::min(1.0, std::hypot(p.x(), p.y()) / 820);
  const double nearTeal = 1 - std::min(1.0, std::hypot(size.width() - p.x(), size.height() - p.y()) / 760);
  return over(over(bg, blue, 0.85 * nearBlue * blue.alphaF()), teal, 0.8 * nearTeal * teal.alphaF());
}

QColor glassOver(const QColor& bg, const QColor& surface) {
  return QColor::fromRgbF(bg.redF() * 0.22f + surface.redF() * 0.78f, bg.greenF() * 0.22f + surface.greenF() * 0.78f,
                          bg.blueF() * 0.22f + surface.blueF() * 0.78f);
}

// Items of the visual tree under `root` with the object name (delegates of repeaters included).
QList<QQuickItem*> named(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> found;
  for (QQuickItem* item : root->childItems()) {
    if (item->objectName() == name) found.append(item);
    found.append(named(item, name));
  }
  return found;
}

QQuickItem* titled(const QList<QQuickItem*>& items, const QString& text) {
  for (auto* item : items)
    if (item->property("text").toString() == text) return item;
  return nullptr;
}

// The sidebar rows drawn, in order, by title.
QStringList drawnTitles(QQuickItem* block) {
  QStringList titles;
  QList<QQuickItem*> sorted = named(block, u"rowTitle"_s);
  std::sort(sorted.begin(), sorted.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
  for (auto* item : sorted)
    if (item->isVisible()) titles << item->property("text").toString();
  return titles;
}

LibrarySummary episode(const QString& name, const QString& title, EpisodeStatus::Stage stage) {
  return {.url = QUrl::fromLocalFile(u"/tmp/library/"_s + name), .title = title, .status = {stage, std::nullopt}};
}

using CorvaneTesting::SignedIn;

class StudioWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    launch = Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s});
    window = Studio::start(engine, launch);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  QQmlApplicationEngine engine;
  Launch launch;
  QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(StudioWindow, OpensAtItsSizeDrawnByOpenGL) {
  EXPECT_EQ(window->objectName(), u"studio"_s);
  EXPECT_EQ(window->title(), u"Corvane"_s);
  EXPECT_EQ(window->size(), QSize(1280, 800));
  EXPECT_EQ(window->minimumSize(), QSize(1180, 700));
  ASSERT_NE(window->rendererInterface(), nullptr);
  EXPECT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
}

TEST_F(StudioWindow, DarkAndLightScreenshotsShowTheTokens) {
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const auto appearance = dark ? Appearance::dark : Appearance::light;
    const QImage image = shot(window, dark ? u"studio-dark"_s : u"studio-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    ASSERT_EQ(image.size(), window->size() * scale);
    const auto& catalogue = ColorCatalogue::shared();
    const QColor bg = *catalogue.set(u"bg"_s, appearance);
    const QColor surface = *catalogue.set(u"surface"_s, appearance);
    // Beyond the reach of both glows, the window's background itself.
    EXPECT_TRUE(near(at(image, {1275, 4}, scale), bg)) << at(image, {1275, 4}, scale).name().toStdString();
    // The page's main panel.
    EXPECT_TRUE(near(at(image, {800, 500}, scale), surface)) << at(image, {800, 500}, scale).name().toStdString();
    // The sidebar's glass: the surface over the window light.
    const QColor glass = glassOver(lightAt({120, 600}, window->size(), appearance), surface);
    EXPECT_TRUE(near(at(image, {120, 600}, scale), glass, 4)) << at(image, {120, 600}, scale).name().toStdString();

    auto* wordmark = window->findChild<QQuickItem*>(u"wordmark"_s);
    ASSERT_NE(wordmark, nullptr);
    EXPECT_EQ(wordmark->property("text").toString(), u"Corvane"_s);
    EXPECT_GT(inkIn(image, wordmark, glass, scale), 40) << "the wordmark is not drawn";
  }
  Theme::shared()->setDark(true);
}

TEST_F(StudioWindow, TheSettingsPlaceShowsTheSettingsPageInTheFrame) {
  AppRouter* router = Navigation::shared()->router();
  router->go(Route::to(Route::Kind::settings));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QQuickItem*>(u"settingsScreen"_s) != nullptr; }, 5000));
  auto* settings = window->findChild<QQuickItem*>(u"settingsScreen"_s);
  ASSERT_NE(settings, nullptr);
  QTest::qWait(600);
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const QImage image = shot(window, dark ? u"studio-settings-dark"_s : u"studio-settings-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    const QColor surface = Theme::shared()->design(u"$surface"_s);
    auto* cards = window->findChild<QQuickItem*>(u"cards"_s);
    ASSERT_NE(cards, nullptr);
    EXPECT_GT(inkIn(image, cards, surface, scale), 400) << "the row of cards is not drawn";
    EXPECT_TRUE(window->findChild<QQuickItem*>(u"sidebar"_s)->isVisible());
  }
  Theme::shared()->setDark(true);
  router->go(Route::to(Route::Kind::home));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QQuickItem*>(u"settingsScreen"_s) == nullptr; }, 5000));
}

TEST(StudioWindowSize, OpensAtTheDefaultSizeWithItsMinimum) {
  QQmlApplicationEngine engine;
  QQuickWindow* window = Studio::start(engine, Launch::parse({u"corvane"_s}));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->size(), QSize(1512, 982));
  EXPECT_EQ(window->minimumSize(), QSize(1180, 700));
}

// What the window's making reads from outside (how its scene graph draws) is settled once, when
// everything else is ready and no window is made yet. The view is made meanwhile, as soon as its
// types have loaded, and the window, made after, holds it over the whole of it.
TEST(StudioWindowStart, MakesTheViewWhileWhatTheWindowReadsIsSettledJustBeforeMakingIt) {
  QQmlApplicationEngine engine;
  const std::unique_ptr<QObject> ahead = Studio::loadAhead(engine, Launch::parse({u"corvane"_s}));
  int settled = 0;
  bool windowBefore = false;
  QQuickItem* madeBefore = nullptr;
  QQuickWindow* window = Studio::start(engine, Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s}), {},
                                       [&](const std::function<void()>& meanwhile) {
                                         ++settled;
                                         windowBefore = !engine.rootObjects().isEmpty();
                                         QElapsedTimer waited;
                                         waited.start();
                                         while (!(madeBefore = engine.findChild<QQuickItem*>(u"studioView"_s)) &&
                                                waited.elapsed() < 20000) {
                                           meanwhile();
                                           QThread::usleep(200);
                                         }
                                         windowBefore = windowBefore || !engine.rootObjects().isEmpty();
                                       });
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(settled, 1);
  EXPECT_FALSE(windowBefore) << "the window was made before what it reads was settled";
  ASSERT_NE(madeBefore, nullptr) << "the view was not made while the window's making waited";
  EXPECT_EQ(madeBefore->size(), QSizeF(1280, 800)) << "the view was made at another size than the window's";
  EXPECT_EQ(window->findChild<QQuickItem*>(u"studioView"_s), madeBefore);
  EXPECT_EQ(madeBefore->parentItem(), window->contentItem());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(madeBefore->size(), QSizeF(window->size()));
  // The window's own buttons stay above the view, its edges beneath it.
  auto* buttons = window->findChild<QQuickItem*>(u"windowButtons"_s);
  auto* edges = window->findChild<QQuickItem*>(u"windowEdges"_s);
  ASSERT_TRUE(buttons && edges);
  EXPECT_GT(buttons->z(), madeBefore->z());
  EXPECT_LT(edges->z(), madeBefore->z());
}

// The window's QML begun ahead, still loading or loaded by the time the window is made, gives the
// same window, with the launch's size, drawn.
TEST(StudioWindowAhead, AWindowBegunAheadOpensAsEver) {
  for (const bool waited : {false, true}) {
    SCOPED_TRACE(waited ? "loaded ahead" : "still loading");
    QQmlApplicationEngine engine;
    const std::unique_ptr<QObject> ahead = Studio::loadAhead(engine, Launch::parse({u"corvane"_s}));
    auto* loading = qobject_cast<QQmlComponent*>(ahead.get());
    ASSERT_NE(loading, nullptr);
    if (waited) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !loading->isLoading(); }, 20000));
      EXPECT_TRUE(loading->isReady()) << qPrintable(loading->errorString());
    }
    QQuickWindow* window = Studio::start(engine, Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(engine.rootObjects().size(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    window->requestUpdate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return swapped; }, 10000));
  }
}

// The window's types loading ahead get ready while the main thread, its event loop not yet
// running, only answers what the loader thread waits for of it.
TEST(StudioWindowAhead, ItsTypesGetReadyWhileTheMainThreadServesTheLoader) {
  QQmlApplicationEngine engine;
  const std::unique_ptr<QObject> ahead = Studio::loadAhead(engine, Launch::parse({u"corvane"_s}));
  auto* loading = qobject_cast<QQmlComponent*>(ahead.get());
  ASSERT_NE(loading, nullptr);
  QThread::msleep(300);
  EXPECT_TRUE(loading->isLoading()) << "nothing is ready before the main thread answers";
  QElapsedTimer waited;
  waited.start();
  while (loading->isLoading() && waited.elapsed() < 20000) {
    Studio::serveLoadingAhead();
    QThread::usleep(200);
  }
  EXPECT_TRUE(loading->isReady()) << qPrintable(loading->errorString());
}

// X exposes a new window at its map and again as the server shows it; the main thread hears of
// the first frame before a second one is drawn for the second expose, and that one is still drawn.
TEST(StudioWindowFirstFrame, IsHeardBeforeAnotherFrameIsDrawnAndTheWindowIsDrawnAgainAfter) {
  QQmlApplicationEngine engine;
  QQuickWindow* window = Studio::start(engine, Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s}));
  ASSERT_NE(window, nullptr);
  auto drawn = std::make_shared<std::atomic<int>>(0);
  QObject::connect(window, &QQuickWindow::afterRendering, window, [drawn] { ++*drawn; }, Qt::DirectConnection);
  auto drawnWhenHeard = std::make_shared<int>(-1);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [drawn, drawnWhenHeard] {
    if (*drawnWhenHeard < 0) *drawnWhenHeard = drawn->load();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return *drawnWhenHeard >= 0; }, 10000));
  EXPECT_EQ(*drawnWhenHeard, 1) << "the main thread heard of the first frame only after another was drawn";
  EXPECT_TRUE(QTest::qWaitFor([&] { return drawn->load() >= 2; }, 10000))
      << "the window was not drawn again for the expose that came after its first frame";
}

TEST(StudioSidebar, RowsFollowTheRouterAndLibraryLightAndDark) {
  SignedIn session;
  QTemporaryDir folder;
  StudioSetup setup(folder.path(), nullptr);
  Library library(u"/tmp/library"_s, Library::State::loading, &setup, nullptr);
  AppRouter router(Route::to(Route::Kind::home), &session, &setup);
  QQmlApplicationEngine engine;
  QQuickWindow* window = Studio::start(engine, Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s}),
                                       {{u"library"_s, QVariant::fromValue<QObject*>(&library)}});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* sidebar = window->findChild<QQuickItem*>(u"sidebar"_s);
  ASSERT_NE(sidebar, nullptr);
  sidebar->setProperty("router", QVariant::fromValue<QObject*>(&router));
  setup.add(u"Night Shift"_s, StudioSetup::People::solo);
  for (const QString& episode : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}) setup.claim(episode);
  library.publish(Library::State::loaded, {episode(u"a"_s, u"The long goodbye"_s, EpisodeStatus::Stage::editing),
                                           episode(u"b"_s, {}, EpisodeStatus::Stage::planning),
                                           episode(u"c"_s, u"Cold open"_s, EpisodeStatus::Stage::recording),
                                           episode(u"d"_s, u"Out now"_s, EpisodeStatus::Stage::out),
                                           episode(u"e"_s, u"Fifth"_s, EpisodeStatus::Stage::packaging),
                                           episode(u"z"_s, u"Another show's"_s, EpisodeStatus::Stage::editing)});
  auto* places = window->findChild<QQuickItem*>(u"places"_s);
  auto* episodes = window->findChild<QQuickItem*>(u"episodes"_s);
  ASSERT_TRUE(places && episodes);
  // The untitled episode is told apart by its number in the show.
  const QStringList latest{u"The long goodbye"_s, u"5 · Untitled episode"_s, u"Cold open"_s, u"Out now"_s, u"All episodes"_s};
  (void)QTest::qWaitFor([&] { return drawnTitles(episodes) == latest; }, 20000);
  EXPECT_EQ(drawnTitles(places), (QStringList{u"Studio"_s, u"Posting plan"_s, u"Brand kit"_s}));
  EXPECT_EQ(drawnTitles(episodes), latest);
  EXPECT_EQ(window->findChild<QQuickItem*>(u"wordmark"_s)->property("text").toString(), u"Night Shift"_s);

  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const auto appearance = dark ? Appearance::dark : Appearance::light;
    const QImage image = shot(window, dark ? u"sidebar-dark"_s : u"sidebar-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    const auto& catalogue = ColorCatalogue::shared();
    // Home is shown: the Studio row carries the selected fill, and its title is drawn on it.
    auto* studioTitle = titled(named(places, u"rowTitle"_s), u"Studio"_s);
    ASSERT_NE(studioTitle, nullptr);
    const QPointF inStudioRow = studioTitle->mapToScene({-30, studioTitle->height() / 2});
    const QColor glass =
        glassOver(lightAt(inStudioRow, window->size(), appearance), *catalogue.set(u"surface"_s, appearance));
    EXPECT_FALSE(near(at(image, inStudioRow, scale), glass, 2)) << "the selected row has no fill of its own";
    EXPECT_GT(inkIn(image, studioTitle, at(image, inStudioRow, scale), scale), 40) << "the Studio title is not drawn";
  }
  Theme::shared()->setDark(true);

  // A click on an episode row opens it at the stage its row names; "All episodes" goes home
  // and asks for the archive.
  auto* outNow = titled(named(episodes, u"rowTitle"_s), u"Out now"_s);
  ASSERT_NE(outNow, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, outNow->mapToScene({4, 4}).toPoint());
  EXPECT_EQ(router.route(), Route::episode(u"/tmp/library/d"_s, EpisodeStage::publish));
  QTest::qWait(50);
  shot(window, u"sidebar-episode-selected"_s);
  auto* all = titled(named(episodes, u"rowTitle"_s), u"All episodes"_s);  // the rows were made afresh
  ASSERT_NE(all, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, all->mapToScene({4, 4}).toPoint());
  EXPECT_EQ(router.route(), Route::to(Route::Kind::home));
  EXPECT_TRUE(router.wantsAllEpisodes());
}

int main(int argc, char** argv) {
  QTemporaryDir config;  // the settings of this run, apart from the user's
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  // The studio shows its shell once a show exists (without one it welcomes the user over the
  // whole window); the stand-in session reads signed in.
  QTemporaryDir shows;
  StudioSetup setup(shows.path(), nullptr);
  setup.add(u"Morning"_s, StudioSetup::People::solo);
  Navigation::start(Launch::parse({u"corvane"_s}), &setup);
  return RUN_ALL_TESTS();
}
