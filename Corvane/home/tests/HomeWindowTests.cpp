// The episode card and the archive row in a real window under Xvfb, light and dark: what they
// say, the archive row's light under the pointer, and a click opening the episode; the page's
// parts made after it first shows, which always come. Screenshots in $CORVANE_ARTIFACTS.
#include "AppRouter.hpp"
#include "EpisodeRowText.hpp"
#include "HomePage.hpp"
#include "Hearings.hpp"
#include "HomeTesting.hpp"
#include "Icons.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "ItemTree.hpp"
#include "WindowShot.hpp"

#include <QCoroTask>
#include <QDateTime>
#include <algorithm>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShowsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_HomePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;
using Stage = EpisodeStatus::Stage;

namespace {

QPoint middle(QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint(); }

LibrarySummary row(QString title, Stage reached, std::optional<std::int64_t> release, std::int64_t seconds,
                   std::optional<VezuveVor::CoverLook> cover = std::nullopt) {
  LibrarySummary summary;
  summary.title = std::move(title);
  summary.length = seconds * 48'000;
  summary.status = EpisodeStatus(reached, release);
  summary.cover = std::move(cover);
  return summary;
}

class HomeRows : public ::testing::TestWithParam<bool> {};

// Gives what is made asynchronously no turn at all, as a window whose frames and timers have
// stopped coming would.
class NoTurns : public QQmlIncubationController {};

// The shown items of that name with room on the page.
qsizetype drawn(QQuickItem* under, const QString& name) {
  const auto items = allNamed(under, name);
  return std::count_if(items.begin(), items.end(),
                       [](QQuickItem* item) { return item->isVisible() && item->width() > 0 && item->height() > 0; });
}

}  // namespace

TEST_P(HomeRows, ShowTheirEpisodesAndOpenThem) {
  const bool dark = GetParam();
  Theme::shared()->setDark(dark);
  const std::int64_t now = QDateTime::currentSecsSinceEpoch();
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  const QVariantList cards{
      EpisodeRowText::card(row(u"The night the power went out"_s, Stage::editing, std::nullopt, 1834,
                               VezuveVor::CoverLook{"forest", "inter", std::nullopt}),
                           14, u"Night Shift"_s, now, locale),
      EpisodeRowText::card(row(QString(), Stage::publishing, now + 86'400, 2710), 15, u"Night Shift"_s, now, locale),
  };
  const QVariantList rows{
      EpisodeRowText::archive(row(u"Pilot: how we started"_s, Stage::publishing, now - 30 * 86'400, 2245), 12, now,
                              locale),
      EpisodeRowText::archive(row(QString(), Stage::recording, std::nullopt, 0), 1234, now, locale),
      EpisodeRowText::archive(row(u"Mailbag"_s, Stage::publishing, now + 3 * 86'400, 1200), 13, now, locale),
  };
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties({{u"cards"_s, cards}, {u"rows"_s, rows}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Home
Window {
    id: shown
    property var cards
    property var rows
    property int opened: 0
    width: 560; height: 460; visible: true
    color: Theme.colors.surface
    Column {
        x: 24; y: 24; width: 512; spacing: 12
        Repeater {
            model: shown.cards
            delegate: EpisodeCard { required property var modelData; width: 512; row: modelData; onOpen: shown.opened++ }
        }
        Item { width: 1; height: 4 }
        Repeater {
            model: shown.rows
            delegate: ArchiveRow { required property var modelData; width: 512; row: modelData; onOpen: shown.opened++ }
        }
    }
})");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QQuickItem* root = window->contentItem();
  const QString look = dark ? u"dark"_s : u"light"_s;

  const auto titles = allNamed(root, u"cardTitle"_s);
  ASSERT_EQ(titles.size(), 2);
  EXPECT_EQ(titles[1]->property("text").toString(), u"15 · Untitled episode"_s);
  const auto whens = allNamed(root, u"cardWhen"_s);
  EXPECT_EQ(whens[0]->property("text").toString(), u"30:34"_s);
  EXPECT_TRUE(whens[1]->property("text").toString().startsWith(u"Due "_s));
  const auto details = allNamed(root, u"archiveDetail"_s);
  ASSERT_EQ(details.size(), 3);
  EXPECT_TRUE(details[0]->property("text").toString().startsWith(u"Out "_s));
  EXPECT_EQ(details[1]->property("text").toString(), u"Recording"_s);
  EXPECT_EQ(allNamed(root, u"archiveTitle"_s)[1]->property("text").toString(), u"1234 · Untitled episode"_s);
  const auto marks = allNamed(root, u"archiveMark"_s);
  EXPECT_EQ(marks[0]->property("icon").toString(), u"sf:checkmark.circle"_s);
  EXPECT_EQ(marks[2]->property("icon").toString(), u"sf:waveform"_s);
  WindowShot::shot(window, u"home-rows-"_s + look);

  // The pointer over a row lights it with the subtle fill; moved away, it clears.
  const auto grounds = allNamed(root, u"archiveGround"_s);
  const QPoint over = middle(allNamed(root, u"archiveRow"_s)[2]);
  QTest::mouseMove(window, over);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grounds[2]->property("color").value<QColor>().alpha() > 0; }, 2000));
  const QImage lit = WindowShot::shot(window, u"home-rows-hovered-"_s + look);
  const QColor ground = lit.pixelColor(allNamed(root, u"archiveRow"_s)[2]->mapToScene({4, 4}).toPoint());
  const QColor page = lit.pixelColor(4, 4);
  EXPECT_NE(ground, page) << "the hovered row stands out";
  QTest::mouseMove(window, {2, 2});
  ASSERT_TRUE(QTest::qWaitFor([&] { return grounds[2]->property("color").value<QColor>().alpha() == 0; }, 2000));

  QTest::mouseClick(window, Qt::LeftButton, {}, over);
  QTest::mouseClick(window, Qt::LeftButton, {}, middle(allNamed(root, u"episodeCard"_s)[0]));
  EXPECT_EQ(window->property("opened").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, HomeRows, ::testing::Bool());

// The card's time line stands beside the stage's chip where the card is wide enough for both, and
// under it, whole, where it is not, whatever day the episode is due and whatever the fonts' widths.
TEST(HomeCard, ItsTimeLineGoesUnderTheChipWhereTheCardIsNarrow) {
  const std::int64_t now = QDateTime::currentSecsSinceEpoch();
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  QVariantList cards;
  for (int days = 1; days <= 6; ++days)
    cards.append(EpisodeRowText::card(row(u"Going live"_s, Stage::publishing, now + days * 86'400, 0), days,
                                      u"Night Shift"_s, now, locale));
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties({{u"cards"_s, cards}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Home
Window {
    id: shown
    property var cards
    width: 800; height: 900; visible: true
    color: Theme.colors.surface
    Column {
        x: 12; y: 12; spacing: 8
        EpisodeCard { objectName: "wideCard"; width: 512; row: shown.cards[0] }
        Repeater {
            model: shown.cards
            delegate: EpisodeCard { required property var modelData; objectName: "narrowCard"; width: 220; row: modelData }
        }
    }
})");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const auto frame = [](QQuickItem* item) { return item->mapRectToScene({0, 0, item->width(), item->height()}); };
  const auto chipAndLine = [&](QQuickItem* card) {
    return std::pair{frame(allNamed(card, u"cardStage"_s).at(0)), allNamed(card, u"cardWhen"_s).at(0)};
  };

  const auto wide = allNamed(window->contentItem(), u"wideCard"_s);
  ASSERT_EQ(wide.size(), 1);
  const auto [wideChip, wideLine] = chipAndLine(wide[0]);
  EXPECT_FALSE(wideLine->property("truncated").toBool());
  EXPECT_GE(frame(wideLine).left(), wideChip.right()) << "beside the chip";
  EXPECT_LT(frame(wideLine).top(), wideChip.bottom());

  const auto narrow = allNamed(window->contentItem(), u"narrowCard"_s);
  ASSERT_EQ(narrow.size(), 6);
  for (QQuickItem* card : narrow) {
    const auto [chip, line] = chipAndLine(card);
    const QString text = line->property("text").toString();
    EXPECT_TRUE(text.startsWith(u"Due "_s)) << text.toStdString();
    EXPECT_FALSE(line->property("truncated").toBool()) << text.toStdString();
    EXPECT_GE(frame(line).top(), chip.bottom()) << "under the chip: " << text.toStdString();
    EXPECT_LE(frame(line).right(), frame(card).right()) << text.toStdString();
  }
  WindowShot::shot(window, u"home-cards-narrow"_s);
}

// The library's failure as the home page shows it in its main panel, at the window's two sizes.
// The studio as built cannot show it here: its show store lives in the same folder, so a library
// folder that cannot be read leaves no show and the window shows the welcome.
TEST_P(HomeRows, TheLibrarysFailureFillsThePage) {
  const bool dark = GetParam();
  Theme::shared()->setDark(dark);
  for (const QSize size : {QSize(1512, 982), QSize(1180, 700)}) {
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    engine.setInitialProperties({{u"width"_s, size.width()}, {u"height"_s, size.height()}});
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Home
Window {
    visible: true
    color: Theme.colors.bg
    Rectangle {
        anchors { fill: parent; margins: 8; leftMargin: 260; topMargin: 60 }
        radius: 22
        color: Theme.colors.surface
        HomeProblem { anchors.fill: parent; message: "The Corvane folder in Music can't be opened." }
    }
})");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto texts = allNamed(window->contentItem(), u"homeProblemText"_s);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->property("text").toString(), u"The Corvane folder in Music can't be opened."_s);
    WindowShot::shot(window, u"home-problem-"_s + (dark ? u"dark-"_s : u"light-"_s) + QString::number(size.width()) +
                                 u"x"_s + QString::number(size.height()));
  }
}

namespace {

// The home page over the library in a 1512x982 window of the engine, and the page's model.
struct ShownHome {
  QQuickWindow* window = nullptr;
  QQuickItem* root = nullptr;
  HomePage* page = nullptr;
};

// The home screen over the library in a window of its own, made and not yet drawn.
QQuickWindow* loadHome(QQmlApplicationEngine& engine, QObject& library, QObject& router) {
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties({{u"library"_s, QVariant::fromValue<QObject*>(&library)},
                               {u"router"_s, QVariant::fromValue<QObject*>(&router)}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Home
Window {
    id: shown
    property var library
    property var router
    width: 1512; height: 982; visible: true
    color: Theme.colors.bg
    HomeScreen { anchors.fill: parent; home: HomePage { library: shown.library; router: shown.router } }
})");
  return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

void showHome(QQmlApplicationEngine& engine, QObject& library, QObject& router, ShownHome& shown) {
  shown.window = loadHome(engine, library, router);
  ASSERT_NE(shown.window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
  shown.root = shown.window->contentItem();
  const auto screens = allNamed(shown.root, u"homeScreen"_s);
  ASSERT_EQ(screens.size(), 1);
  shown.page = qobject_cast<HomePage*>(screens[0]->property("home").value<QObject*>());
  ASSERT_NE(shown.page, nullptr);
}

}  // namespace

// The overview's cards and the archive's rows come once the page shows.
// They come with the window's own turns for asynchronous work and with none, and again when the
// archive was opened and left while the cards were still being made.
TEST(HomeBoard, ItsCardsAndRowsAlwaysCome) {
  for (const bool starved : {false, true}) {
    SCOPED_TRACE(starved ? "no turns" : "the window's turns");
    HomeTesting::Library made;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    QList<LibrarySummary> rows;
    for (int i = 0; i < 5; ++i) {
      LibrarySummary summary = row(u"Episode %1"_s.arg(i), Stage::editing, std::nullopt, 600);
      summary.url = made.url("episode " + std::to_string(i));
      summary.created = now - i * 86'400;
      rows.append(summary);
    }
    made.library.publish(Library::State::loaded, rows);
    AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);
    NoTurns noTurns;
    QQmlApplicationEngine engine;
    if (starved) engine.setIncubationController(&noTurns);
    ShownHome shown;
    ASSERT_NO_FATAL_FAILURE(showHome(engine, made.library, router, shown));
    auto* const window = shown.window;
    QQuickItem* const root = shown.root;
    HomePage* const page = shown.page;

    // The cards, and the parts made in the frames after them: the posts going out and the numbers.
    const auto cardsCome = [&] {
      return QTest::qWaitFor(
          [&] {
            return drawn(root, u"episodeCard"_s) == 3 && drawn(root, u"homeScheduled"_s) == 1 &&
                   drawn(root, u"numberTile"_s) == 3;
          },
          20'000);
    };
    EXPECT_TRUE(cardsCome());
    WindowShot::shot(window, starved ? u"home-board-without-turns"_s : u"home-board"_s);
    // While an episode's recordings are heard its card says so in place of its stage.
    QSignalSpy told(page, &HomePage::changed);
    const QString heard = rows[0].url.toLocalFile();
    Hearings::shared().setHeard(heard, true);
    EXPECT_GT(told.count(), 0);
    EXPECT_EQ(page->latest().value(0).toMap().value(u"stage"_s).toString(), u"Transcribing"_s);
    Hearings::shared().setHeard(heard, false);
    EXPECT_NE(page->latest().value(0).toMap().value(u"stage"_s).toString(), u"Transcribing"_s);
    // The archive opened and left at once, while the cards are made again.
    page->setShowAll(true);
    QTest::qWait(1);
    page->setShowAll(false);
    EXPECT_TRUE(cardsCome());
    page->setShowAll(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(root, u"archiveRow"_s) == 5; }, 20'000));
    EXPECT_EQ(drawn(root, u"episodeCard"_s), 0);
    // A keystroke that keeps the same episodes leaves the rows alone; one that finds fewer redraws them.
    QSignalSpy rowsRead(page, &HomePage::archiveChanged);
    page->setQuery(u"episode"_s);
    EXPECT_EQ(rowsRead.count(), 0);
    page->setQuery(u"Episode 3"_s);
    EXPECT_EQ(rowsRead.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(root, u"archiveRow"_s) == 1; }, 5'000));
    page->backToStudio();
    EXPECT_TRUE(cardsCome());
    page->setShowAll(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(root, u"archiveRow"_s) == 5; }, 20'000));
    page->setShowAll(false);
    EXPECT_TRUE(cardsCome());
  }
}

// While the library loads the page shows a spinner, which turns only once the window has shown a
// frame: turning, it had the window's main thread wait for the render thread's next frames before
// it heard that the first was on the screen and began reading the library.
TEST(HomeBoard, ItsSpinnerTurnsOnceTheWindowHasShownAFrame) {
  HomeTesting::Library made;
  ASSERT_EQ(made.library.state(), Library::State::loading);
  AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);
  QQmlApplicationEngine engine;
  auto* const window = loadHome(engine, made.library, router);
  ASSERT_NE(window, nullptr);
  const auto spinners = allNamed(window->contentItem(), u"spinner"_s);
  ASSERT_EQ(spinners.size(), 1);
  QObject* const turn = spinners[0]->findChild<QObject*>(u"spinnerTurn"_s);
  ASSERT_NE(turn, nullptr);
  // Made and shown, before the window has drawn anything.
  EXPECT_TRUE(spinners[0]->isVisible());
  EXPECT_FALSE(turn->property("running").toBool());
  // It turns once a frame is on the screen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return turn->property("running").toBool(); }, 20'000));
  WindowShot::shot(window, u"home-loading"_s);
}

// Typing into the archive's search on a library of packages with transcripts: the rows found and
// the hits in what was said follow each query in the window, a row changing in place, the rows
// past the hits hidden.
TEST(HomeArchive, ItsRowsAndHitsFollowTheQuery) {
  HomeTesting::Library made;
  made.write("a", HomeTesting::episode("Night owls", 200, 60),
             HomeTesting::spoken(HomeTesting::split("the night shift begins")), 100);
  made.write("b", HomeTesting::episode("Mailbag", 100, 60),
             HomeTesting::spoken(HomeTesting::split("a night to remember")), 100);
  QCoro::waitFor(made.library.refresh());
  ASSERT_EQ(made.library.rows().size(), 2);
  AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);
  QQmlApplicationEngine engine;
  ShownHome shown;
  ASSERT_NO_FATAL_FAILURE(showHome(engine, made.library, router, shown));
  auto* const window = shown.window;
  QQuickItem* const root = shown.root;
  HomePage* const page = shown.page;
  page->setShowAll(true);
  // The texts of the shown items of that name, top to bottom.
  const auto texts = [&](const QString& name) {
    auto items = allNamed(root, name);
    items.removeIf([](QQuickItem* item) { return !item->isVisible() || item->width() <= 0; });
    std::ranges::sort(items, {}, [](QQuickItem* item) { return item->mapToScene({0, 0}).y(); });
    QStringList found;
    for (auto* item : items) found << item->property("text").toString();
    return found;
  };
  const auto shows = [&](const QString& name, const QStringList& expected) {
    const bool came = QTest::qWaitFor([&] { return texts(name) == expected; }, 20'000);
    EXPECT_TRUE(came) << name.toStdString() << ": " << texts(name).join(u" | "_s).toStdString();
  };
  shows(u"archiveTitle"_s, {u"2 · Night owls"_s, u"1 · Mailbag"_s});

  const struct {
    QString query;
    QStringList titles, quotes;
  } typed[] = {
      {u"night"_s, {u"2 · Night owls"_s}, {u"“the night shift begins”"_s, u"“a night to remember”"_s}},
      {u"night shift"_s, {}, {u"“the night shift begins”"_s}},
      {u"a night"_s, {}, {u"“a night to remember”"_s}},
      {u"mailbag"_s, {u"1 · Mailbag"_s}, {}},
      {u""_s, {u"2 · Night owls"_s, u"1 · Mailbag"_s}, {}},
  };
  for (const auto& step : typed) {
    SCOPED_TRACE(step.query.toStdString());
    page->setQuery(step.query);
    shows(u"saidQuote"_s, step.quotes);
    shows(u"archiveTitle"_s, step.titles);
  }
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    page->setQuery(dark ? u"night"_s : u"night shift"_s);
    shows(u"saidQuote"_s, dark ? QStringList{u"“the night shift begins”"_s, u"“a night to remember”"_s}
                               : QStringList{u"“the night shift begins”"_s});
    WindowShot::shot(window, dark ? u"home-archive-said-dark"_s : u"home-archive-said-light"_s);
  }
  Theme::shared()->setDark(false);
}

// The library's failure on the page in its frame with the Producer panel open, at the window's two
// sizes: where the panel lies over the page the sentence stands clear of it, as it does beside it.
TEST_P(HomeRows, TheProblemStandsClearOfTheProducerPanel) {
  const bool dark = GetParam();
  Theme::shared()->setDark(dark);
  for (const QSize size : {QSize(1512, 982), QSize(1180, 700)}) {
    SCOPED_TRACE(size.width());
    HomeTesting::Library made;
    made.library.publish(Library::State::failed, {}, LibraryError::folderUnavailable);
    AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    engine.setInitialProperties({{u"width"_s, size.width()},
                                 {u"height"_s, size.height()},
                                 {u"library"_s, QVariant::fromValue<QObject*>(&made.library)},
                                 {u"router"_s, QVariant::fromValue<QObject*>(&router)}});
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Navigation
import Corvane.Home
Window {
    id: shown
    property var library
    property var router
    visible: true
    color: Theme.colors.bg
    HomeScreen { anchors.fill: parent; home: HomePage { library: shown.library; router: shown.router } }
    Component.onCompleted: Navigation.producer.isOpen = true
})");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem* root = window->contentItem();
    QQuickItem* text = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const auto texts = allNamed(root, u"homeProblemText"_s);
      text = texts.isEmpty() ? nullptr : texts[0];
      return text && text->isVisible() && !text->property("text").toString().isEmpty();
    }, 10'000));
    const auto panels = allNamed(root, u"producerArea"_s);
    ASSERT_EQ(panels.size(), 1);
    QQuickItem* panel = panels[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->width() > 0 && panel->opacity() == 1; }, 10'000));
    const QRectF words = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    const QRectF over = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    EXPECT_LE(words.right(), over.left()) << "the sentence ends under the panel";
    EXPECT_GT(words.width(), 200) << "the sentence keeps room to be read";
    WindowShot::shot(window, u"home-problem-panel-"_s + (dark ? u"dark-"_s : u"light-"_s) +
                                 QString::number(size.width()) + u"x"_s + QString::number(size.height()));
  }
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The Producer panel's open state is kept in the settings: the tests' own, not the user's.
  QStandardPaths::setTestModeEnabled(true);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
