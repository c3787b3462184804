// The studio window's own chrome, its palette and its menu keys, drawn for real under Xvfb.
#include "AppRouter.hpp"
#include "ColorCatalogue.hpp"
#include "Desk.hpp"
#include "DeskEdit.hpp"
#include "DeskEpisode.hpp"
#include "Launch.hpp"
#include "Navigation.hpp"
#include "NavigationTexts.hpp"
#include "WindowButtonLayout.hpp"
#include "ShowStore.hpp"
#include "SignInState.hpp"
#include "Studio.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <VezuveVor/document/Episode.hpp>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Kind = Route::Kind;
using WindowShot::near;
using WindowShot::shot;

namespace {

// Stands in for the sign-in state of someone who has not signed in; with NoShows it gives the
// first test a router for the welcome screen.
class SignedOut : public SignInState {
 public:
  bool isSignedIn() const override { return false; }
};

class NoShows : public ShowStore {
 public:
  bool hasShows() const override { return false; }
};

// An episode whose history is two lists of step names. It starts with one step done, so Undo has
// something to take: undo() moves "Split" from done to undone, and redo() moves it back. Tests
// read the lists directly to see which command arrived.
class Episode : public QObject, public DeskEpisode {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEpisode)
 public:
  VezuveVor::Episode doc{};
  QStringList done{u"Split"_s}, undone;
  QString packagePath() const override { return u"/tmp/Cold open.corvane"_s; }
  const VezuveVor::Episode& document() const override { return doc; }
  std::optional<QString> undoTitle() const override {
    // The title carries the latest step, here "Undo Split"; with nothing to undo there is no title
    // at all.
    return done.isEmpty() ? std::nullopt : std::optional(u"Undo "_s + done.last());
  }
  std::optional<QString> redoTitle() const override {
    return undone.isEmpty() ? std::nullopt : std::optional(u"Redo "_s + undone.last());
  }
  void undo() override {
    // takeLast() needs a list that is not empty, hence the check; the signal goes out even when no
    // step moved.
    if (!done.isEmpty()) undone << done.takeLast();
    Q_EMIT historyChanged();
  }
  void redo() override {
    if (!undone.isEmpty()) done << undone.takeLast();
    Q_EMIT historyChanged();
  }
 Q_SIGNALS:
  void historyChanged();
};

// Counts the edit commands that reach it. A clip is always selected, so no command is held back
// for want of one.
class Edit : public QObject, public DeskEdit {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEdit)
 public:
  int splits = 0, duplicates = 0;
  bool hasSelectedClip() const override { return true; }
  void split() override { ++splits; }
  void duplicate() override { ++duplicates; }
 Q_SIGNALS:
  void selectionChanged();
};

// Searches the whole object tree, hidden items included, and gives null when nothing has the name.
// Use shown() where the item must be visible.
QQuickItem* find(QQuickWindow* window, const QString& name) { return window->findChild<QQuickItem*>(name); }

// Visible items of the visual tree under `root` with the object name, top to bottom.
QList<QQuickItem*> shown(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> found;
  // A hidden item is passed over with all that lies under it. The root itself is not considered,
  // only what it contains.
  for (QQuickItem* item : root->childItems()) {
    if (!item->isVisible()) continue;
    if (item->objectName() == name) found.append(item);
    found.append(shown(item, name));
  }
  // The recursion gathers items in tree order, so they are sorted by their height in the scene;
  // items at the same height come in no fixed order.
  std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
  return found;
}

// In scene coordinates, which are logical pixels: right for a mouse click, but to be multiplied by
// the device pixel ratio before reading a pixel from a shot.
QPointF centreOf(QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}); }

void click(QQuickWindow* window, QPointF point) { QTest::mouseClick(window, Qt::LeftButton, {}, point.toPoint()); }

void typeText(QQuickWindow* window, const char* keys) {
  for (const char* key = keys; *key; ++key) QTest::keyClick(window, *key);
}

QColor token(const char* name) {
  // Looks the colour up in the appearance the theme has at this moment, so call it after
  // setDark(). The result is dereferenced at once: the name must be in the catalogue.
  return *ColorCatalogue::shared().set(QString::fromLatin1(name),
                                       Theme::shared()->dark() ? Appearance::dark : Appearance::light);
}

// Gives each test an engine and a window of its own. The router, desk and theme are shared by the
// whole process, so what a test changes there lasts until TearDown() puts it back.
class Chrome : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size matters: the palette test clicks at fixed points that suit a window of 1280 by 800.
    window = Studio::start(engine, Launch::parse({u"corvane"_s, u"--window"_s, u"1280x800"_s}));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    // Key presses and the focus checks need the window to be active, not merely on screen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    router()->go(Route::to(Kind::home));
  }
  void TearDown() override {
    router()->setPaletteOpen(false);
    router()->go(Route::to(Kind::home));
    // The desk outlives the test, so the test's episode and edit are taken off it here.
    Navigation::shared()->desk()->setEpisode(nullptr);
    Navigation::shared()->desk()->setEdit(nullptr);
    Theme::shared()->setDark(true);
  }
  static AppRouter* router() { return Navigation::shared()->router(); }
  QQuickItem* palette() { return find(window, u"commandPalette"_s); }

  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

}  // namespace

// Runs three screens under two button layouts, six shots in all, and checks each button's place,
// size and look, then what surrounds the buttons. The default layout and the accessible names come
// last.
TEST_F(Chrome, TheWindowButtonsSitByThePlaceOnTheDesktopsSide) {
  EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
  SignedOut out;
  NoShows none;
  // Declared after the two states it points to, so it is destroyed before them.
  AppRouter welcome(Route::to(Kind::home), &out, &none);
  struct Case {
    const char* shot;
    std::function<void()> go;
    QPointF centre;  // of the button nearest the corner, from that corner
    bool onboarding;
  };
  const std::vector<Case> cases{
      {"chrome-studio", [] { router()->go(Route::to(Kind::home)); }, {30, 30}, false},
      {"chrome-soundcheck", [] { router()->go(Route::to(Kind::soundCheck)); }, {24, 22}, true},
      {"chrome-welcome",
       [&] { window->setProperty("router", QVariant::fromValue<QObject*>(&welcome)); },
       {24, 22},
       true},
  };
  // A desktop setting and the order it should give, counted from the window's corner inwards: with
  // buttons on the right, that is from right to left.
  struct Layout {
    const char* name;
    const char* setting;
    QStringList fromCorner;
  };
  const std::vector<Layout> layouts{
      {"right", "", {u"closeButton"_s, u"maximiseButton"_s, u"minimiseButton"_s}},
      {"left", "close,minimize,maximize:appmenu", {u"closeButton"_s, u"minimiseButton"_s, u"maximiseButton"_s}},
  };
  const qreal width = window->width();
  for (const Layout& layout : layouts) {
    const auto buttons = WindowButtonLayout::parse(QString::fromUtf8(layout.setting));
    Navigation::shared()->setWindowButtonLayout(buttons);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.shot) + " " + layout.name);
      c.go();
      // The palette layer never lies over an onboarding screen.
      router()->setPaletteOpen(true);
      // The window may be showing either router, so the palette is opened on both, and closed on
      // both below.
      welcome.setPaletteOpen(true);
      if (c.onboarding) {
        // An item that must not appear gives nothing to wait for, so it is allowed 400 ms to show
        // up before the check.
        QTest::qWait(400);
        EXPECT_EQ(palette(), nullptr);
      } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return palette() != nullptr; }, 5000));
      }
      router()->setPaletteOpen(false);
      welcome.setPaletteOpen(false);
      // The palette must be gone before the shot, or its dimming would change the colours sampled
      // below.
      EXPECT_TRUE(QTest::qWaitFor([&] { return palette() == nullptr; }, 5000));
      const QImage image = shot(window, QString::fromLatin1(c.shot) + u"-"_s + QString::fromLatin1(layout.name));
      const qreal scale = window->effectiveDevicePixelRatio();
      for (int i = 0; i < layout.fromCorner.size(); ++i) {
        // value(0) gives null for an empty list, so a missing button fails the next check instead
        // of reading past the end.
        auto* button = shown(window->contentItem(), layout.fromCorner[i]).value(0);
        ASSERT_NE(button, nullptr) << layout.fromCorner[i].toStdString();
        // Neighbouring centres are 32 apart. In the studio they lie 30, 62 and 94 from the corner,
        // so with a width of 1280 and buttons on the right, at x 1250, 1218 and 1186.
        const qreal fromCorner = c.centre.x() + 32 * i;
        EXPECT_EQ(centreOf(button), QPointF(buttons.right ? width - fromCorner : fromCorner, c.centre.y()))
            << layout.fromCorner[i].toStdString();
        EXPECT_EQ(button->width(), 24);
        // A plain symbol on a quiet ground, not a coloured light.
        const QColor middle = image.pixelColor((centreOf(button) * scale).toPoint());
        EXPECT_FALSE(near(middle, token("destructive"), 60) || near(middle, token("warning"), 60) ||
                     near(middle, token("success"), 60))
            << layout.fromCorner[i].toStdString() << middle.name().toStdString();
        int ink = 0;
        // Looks for the symbol in the middle 12 by 12 of the 24-wide button. The ground colour is
        // read at (4, 12), just left of that box, and more than 6 pixels must differ clearly from
        // it.
        const QRectF box = button->mapRectToScene(QRectF(6, 6, 12, 12));
        const QColor ground = image.pixelColor((button->mapToScene({4, 12}) * scale).toPoint());
        for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
          for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
            ink += !near(image.pixelColor(x, y), ground, 40);
        EXPECT_GT(ink, 6) << layout.fromCorner[i].toStdString() << " shows no symbol";
      }
      EXPECT_EQ(find(window, u"onboardingScreen"_s)->isVisible(), c.onboarding);
      EXPECT_EQ(find(window, u"windowShell"_s)->isVisible(), !c.onboarding);
      // Twice the centre's height, 60 in the studio and 44 elsewhere, which puts the buttons
      // midway down the strip.
      EXPECT_EQ(find(window, u"titleStrip"_s)->height(), 2 * c.centre.y());
      // In the studio the toolbar's trailing end stops short of buttons on the right.
      if (!c.onboarding) {
        const QList<QQuickItem*> toggles = shown(window->contentItem(), u"producerToggle"_s);
        ASSERT_FALSE(toggles.isEmpty());
        const qreal toolbarEnd = toggles[0]->mapToScene({toggles[0]->width(), 0}).x();
        // The third centre is 30 + 64 = 94 from the edge, and half a button more makes 106. At a
        // width of 1280 the buttons start at 1174, so the toolbar must end by 1166.
        const qreal buttonsStart = buttons.right ? width - (30 + 32 * 2 + 12) : width;
        EXPECT_LE(toolbarEnd, buttonsStart - 8);
      }
    }
    // The welcome router lives on this test's stack, so the window must let go of it before the
    // test returns. The next layout's first cases also navigate by the shared router.
    window->setProperty("router", QVariant::fromValue<QObject*>(router()));
  }
  Navigation::shared()->setWindowButtonLayout({});
  router()->go(Route::to(Kind::home));
  QTest::qWait(50);
  EXPECT_EQ(centreOf(shown(window->contentItem(), u"closeButton"_s).value(0)), QPointF(width - 30, 30));
  // The buttons show symbols without words, so a screen reader depends on these names.
  for (const auto& [name, label] : {std::pair{u"closeButton"_s, u"Close"_s}, std::pair{u"minimiseButton"_s, u"Minimise"_s},
                                    std::pair{u"maximiseButton"_s, u"Maximise"_s}}) {
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(shown(window->contentItem(), name).value(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), label);
  }
}

TEST_F(Chrome, ThePaletteOpensWithItsKeyFiltersAndOpensAPage) {
  // Both appearances go through the same steps. The second pass also shows that the query typed in
  // the first is not kept.
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return palette() != nullptr; }, 2000));
    auto* field = find(window, u"paletteField"_s);
    // Keys go to whichever item has focus, so typing before the field has it would lose letters.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 2000)) << "typing does not go to the query";
    EXPECT_EQ(field->property("text").toString(), QString());
    typeText(window, "brand");
    QTest::qWait(300);
    const QImage image = shot(window, dark ? u"palette-dark"_s : u"palette-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    // The panel on the dimmed window, and two rows: the place, then the typed question, highlighted first.
    auto* panel = find(window, u"palettePanel"_s);
    EXPECT_EQ(panel->width(), 640);
    EXPECT_EQ(panel->mapToScene({}).y(), 150);
    EXPECT_TRUE(near(image.pixelColor((panel->mapToScene({320, 8}) * scale).toPoint()), token("surfaceRaised"), 6));
    const QList<QQuickItem*> rows = shown(window->contentItem(), u"paletteRow"_s);
    // shown() sorts from top to bottom, so the first row is the upper one.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->property("title").toString(), u"Brand kit"_s);
    EXPECT_EQ(rows[1]->property("title").toString(), u"brand"_s);
    EXPECT_TRUE(rows[0]->property("selected").toBool());
    EXPECT_TRUE(near(image.pixelColor((rows[0]->mapToScene({4, 4}) * scale).toPoint()), token("surfaceHigh"), 6));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(rows[1]->property("selected").toBool());
    // Goes back to the first row, so that Return opens the brand kit and not the typed question.
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(router()->isPaletteOpen());
    EXPECT_EQ(router()->route(), Route::to(Kind::brandKit));
    // The router's flag falls at once, but the item may stay a little longer, so its going is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return palette() == nullptr; }, 5000)) << "the palette stays after its page opens";
    router()->go(Route::to(Kind::home));
  }

  // Reopened it starts afresh; a click on the panel keeps it, one on the dimmed window closes it.
  QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return palette() != nullptr; }, 2000));
  EXPECT_EQ(find(window, u"paletteField"_s)->property("text").toString(), QString());
  auto* panel = find(window, u"palettePanel"_s);
  // Four pixels inside the panel's bottom edge, where a click still belongs to the panel.
  click(window, panel->mapToScene({320, panel->height() - 4}));
  EXPECT_TRUE(router()->isPaletteOpen());
  click(window, {640, 760});
  EXPECT_FALSE(router()->isPaletteOpen());
  // Escape closes it, and Ctrl+K twice opens and closes it.
  QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
  QTest::qWait(100);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(router()->isPaletteOpen());
  // Lets the closing finish, so the two presses that follow start from a closed palette.
  QTest::qWait(400);
  QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
  // Sent with no wait after the first press, so the key must work even while the palette is still
  // opening.
  QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(router()->isPaletteOpen());
}

TEST_F(Chrome, EveryMenuCommandsKeyReachesItsTarget) {
  Desk* desk = Navigation::shared()->desk();
  // The test keeps its own hold on both objects to read their lists and counts after each key.
  auto episode = std::make_shared<Episode>();
  auto edit = std::make_shared<Edit>();
  desk->setEpisode(episode);
  desk->setEdit(edit);
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(episode->undone, QStringList{u"Split"_s});
  // Puts "Split" back among the steps done; the checks on the field and the menu below rely on
  // finding it there.
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(episode->done, QStringList{u"Split"_s});
  QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(edit->splits, 1);
  EXPECT_EQ(edit->duplicates, 1);
  QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(router()->sheet(), Sheet::exportSheet);
  QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(router()->route(), Route::to(Kind::newEpisode));
  // Going to another page also takes away the export sheet opened just before.
  EXPECT_EQ(router()->sheet(), Sheet::none);

  // With the caret in the palette's field, Ctrl+Z undoes the typing, never the episode's step.
  QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return palette() != nullptr; }, 2000));
  auto* field = find(window, u"paletteField"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 2000));
  typeText(window, "mix");
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  // Pressed twice: the field must end up empty, and neither press may fall through to the episode.
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->property("text").toString(), QString());
  EXPECT_EQ(episode->done, QStringList{u"Split"_s});
  QTest::keyClick(window, Qt::Key_Escape);

  // The menu lists the commands with their keys and runs one when clicked.
  QTest::qWait(400);
  auto* menu = find(window, u"studioMenu"_s);
  ASSERT_NE(menu, nullptr);
  click(window, centreOf(menu));
  QTest::qWait(200);
  shot(window, u"menu"_s);
  QQuickItem* undoItem = nullptr;
  QStringList titles;
  for (auto* item : shown(window->contentItem(), u"menuItem"_s)) {
    // The title is read from the item's second child, so this depends on the order of children in
    // the menu item.
    titles << item->childItems()[1]->property("text").toString();
    if (titles.last() == u"Undo Split"_s) undoItem = item;
  }
  // Undo names its step, while Redo stands bare because nothing has been undone at this point.
  EXPECT_EQ(titles, (QStringList{u"Check for Updates\u2026"_s, u"New Episode"_s, u"Export\u2026"_s, u"Quit"_s, u"Undo Split"_s,
                                 u"Redo"_s, u"Split at Playhead"_s, u"Duplicate"_s, u"Ask or Jump To\u2026"_s}));
  ASSERT_NE(undoItem, nullptr) << "the menu does not name the step Undo takes";
  click(window, centreOf(undoItem));
  EXPECT_EQ(episode->undone, QStringList{u"Split"_s});

  // "Check for Updates…" asks the package manager and says what it found over the window: a test
  // program is no package's. OK takes the answer away.
  click(window, centreOf(menu));
  QTest::qWait(200);
  // The menu has been opened anew, so its items are looked up again.
  QQuickItem* checkItem = nullptr;
  for (auto* item : shown(window->contentItem(), u"menuItem"_s))
    if (item->childItems()[1]->property("text").toString() == u"Check for Updates\u2026"_s) checkItem = item;
  ASSERT_NE(checkItem, nullptr);
  EXPECT_EQ(checkItem->opacity(), 1.0) << "the command is offered";
  click(window, centreOf(checkItem));
  auto* notice = find(window, u"updateNotice"_s);
  ASSERT_NE(notice, nullptr);
  auto* answer = find(window, u"updateAnswer"_s);
  // Waits for the final words and not just for the notice. Asking the package manager can be slow,
  // hence the full minute; on failure the text shown instead is printed.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return notice->isVisible() && answer->property("text").toString() == NavigationTexts::updatesNotPackaged; },
      60'000))
      << answer->property("text").toString().toStdString();
  EXPECT_EQ(find(window, u"updateTitle"_s)->property("text").toString(), NavigationTexts::updatesNotPackagedTitle);
  QTest::qWait(200);
  shot(window, u"updates"_s);
  click(window, centreOf(find(window, u"updateClose"_s)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 2000));
}

#include "StudioChromeTests.moc"
