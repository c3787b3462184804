/*
 * Drives the studio's command table with a router, a desk and the text-editing state, and with
 * small fakes for the shows, the episode and the edit. A test sets the place, what lies on the
 * desk and where the keyboard focus is, then reads titles and enabled states or triggers commands
 * by id or key. The fakes record what reached them, which tells whose step an undo took. Their
 * signals after a change are what the tests of the table's own changed signal build on.
 */
#include "SignedIn.hpp"
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "DeskEdit.hpp"
#include "DeskEpisode.hpp"
#include "NavigationTexts.hpp"
#include "PackageUpdates.hpp"
#include "ShowStore.hpp"
#include "SignInState.hpp"
#include "StudioCommands.hpp"
#include "TextEditing.hpp"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <VezuveVor/document/Episode.hpp>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Kind = Route::Kind;
using Brand = ShowStore::BrandChange;

namespace {

using CorvaneTesting::SignedIn;

// Keeps brand changes as two stacks, the last entry being the next step. With type and then
// colours done, undo offers colours.
class Shows : public ShowStore {
 public:
  std::vector<Brand> done, undone;
  bool hasShows() const override { return true; }
  std::optional<Brand> undoBrandChange() const override {
    return done.empty() ? std::nullopt : std::optional(done.back());
  }
  std::optional<Brand> redoBrandChange() const override {
    return undone.empty() ? std::nullopt : std::optional(undone.back());
  }
  void undoBrand() override { move(done, undone); }
  void redoBrand() override { move(undone, done); }
  void change(Brand brand) {
    done.push_back(brand);
    // A new change ends the chance to redo, as the undone steps belonged to a state that is now
    // gone.
    undone.clear();
    Q_EMIT brandStepsChanged();
  }

 private:
  void move(std::vector<Brand>& from, std::vector<Brand>& to) {
    // With nothing to move there is no signal either, so listeners hear only of real steps.
    if (from.empty()) return;
    to.push_back(from.back());
    from.pop_back();
    Q_EMIT brandStepsChanged();
  }
};

// An open episode whose history holds named steps.
class Episode : public QObject, public DeskEpisode {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEpisode)
 public:
  QStringList done, undone;
  VezuveVor::Episode doc;
  QString packagePath() const override { return u"/lib/A.corvane"_s; }
  const VezuveVor::Episode& document() const override { return doc; }
  // No value means there is nothing to undo; the table then shows a plain, disabled Undo. After a
  // step named Split the title is "Undo Split".
  std::optional<QString> undoTitle() const override {
    return done.isEmpty() ? std::nullopt : std::optional(u"Undo "_s + done.last());
  }
  std::optional<QString> redoTitle() const override {
    return undone.isEmpty() ? std::nullopt : std::optional(u"Redo "_s + undone.last());
  }
  void undo() override { step(done, undone); }
  void redo() override { step(undone, done); }
  void apply(const QString& name) {
    done << name;
    undone.clear();
    Q_EMIT historyChanged();
  }
 Q_SIGNALS:
  // DeskEpisode is an interface beside QObject, so the signal is declared here, on the concrete
  // class.
  void historyChanged();

 private:
  // Undo and redo are the same move in opposite directions. Taking from the end and adding to the
  // end keeps the order, so several undos are redone last undone first.
  void step(QStringList& from, QStringList& to) {
    if (from.isEmpty()) return;
    to << from.takeLast();
    Q_EMIT historyChanged();
  }
};

// Counts the calls it gets, so a test can tell a command that ran from one that was refused.
class Edit : public QObject, public DeskEdit {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEdit)
 public:
  bool selected = false;
  int splits = 0, duplicates = 0;
  bool hasSelectedClip() const override { return selected; }
  void split() override { ++splits; }
  void duplicate() override { ++duplicates; }
  // Signals even when the value stays the same; whether that alters the table is for the commands
  // to work out.
  void select(bool value) {
    selected = value;
    Q_EMIT selectionChanged();
  }
 Q_SIGNALS:
  void selectionChanged();
};

// A window whose text field can take the keyboard focus, so that text is being edited.
class Typing {
 public:
  Typing() {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nWindow { width: 200; height: 60; TextInput { objectName: \"field\"; "
        "width: 180; height: 30 } }",
        QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    field = window->findChild<QQuickItem*>(u"field"_s);
    window->show();
    window->requestActivate();
    // Key events and the application's focus object belong to the active window, so nothing may be
    // typed before this one is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void type(const char* keys) {
    // Every character goes to the window as a press and release, and reaches the field only while
    // that has the focus.
    for (const char* key = keys; *key; ++key) QTest::keyClick(window.get(), *key);
  }
  void focus(bool on) {
    if (on)
      field->forceActiveFocus();
    else
      field->setFocus(false);
    // Lets pending events through, so that whoever follows the focus is up to date when the caller
    // looks.
    QCoreApplication::processEvents();
  }
  // Has to stand before window: members are destroyed in reverse order, and the QML objects in the
  // window need their engine until they are gone.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* field = nullptr;
};

// The order of the members matters. The router points to the session and the shows, and the
// commands to the desk, the router and the typing state, so those are built earlier and destroyed
// later. The desk starts empty: episode and edit exist from the beginning, but a test has to put
// them on it.
struct Commands : ::testing::Test {
  SignedIn session;
  Shows shows;
  Desk desk;
  AppRouter router{Route::to(Kind::home), &session, &shows};
  TextEditing typing;
  StudioCommands commands{&desk, &router, &typing};
  std::shared_ptr<Episode> episode = std::make_shared<Episode>();
  std::shared_ptr<Edit> edit = std::make_shared<Edit>();

  // The id has to be one the table holds, as the result is dereferenced directly. What comes back
  // is a copy, so ask again after every change.
  Command get(const QString& id) { return *commands.command(id); }
};

}  // namespace

TEST_F(Commands, TheTableInMenuOrderWithItsKeys) {
  QStringList ids, keys;
  for (const Command& command : commands.commands()) {
    ids << command.id;
    // The portable form spells keys the same on every platform and in every language, unlike the
    // native form.
    keys << command.shortcut.toString(QKeySequence::PortableText);
  }
  // Both lists run in the table's order, so a new command needs an entry at the same index in
  // each.
  EXPECT_EQ(ids, (QStringList{u"newEpisode"_s, u"undo"_s, u"redo"_s, u"split"_s, u"duplicate"_s, u"palette"_s,
                              u"export"_s, u"checkForUpdates"_s, u"quit"_s}));
  EXPECT_EQ(keys, (QStringList{u"Ctrl+N"_s, u"Ctrl+Z"_s, u"Ctrl+Shift+Z"_s, u"Ctrl+T"_s, u"Ctrl+D"_s, u"Ctrl+K"_s,
                               u"Ctrl+E"_s, u""_s, u"Ctrl+Q"_s}));
  EXPECT_EQ(get(u"quit"_s).menu, Command::Menu::file);
  EXPECT_TRUE(get(u"quit"_s).enabled);
  EXPECT_EQ(get(u"palette"_s).title, u"Ask or Jump To\u2026"_s);
  EXPECT_EQ(get(u"export"_s).title, u"Export\u2026"_s);
  EXPECT_TRUE(get(u"split"_s).separatorBefore);
  // Not self-updating here: the package manager is asked.
  EXPECT_TRUE(get(u"checkForUpdates"_s).enabled);
}

// Context by place, desk and typing: the undo and redo titles and states, and the states of the
// commands that depend on the desk and the place.
TEST_F(Commands, TitlesAndStatesFollowTheContext) {
  struct Case {
    const char* name;
    Kind place;
    bool withEpisode, withEdit, selected, typed;
    std::vector<Brand> brandDone, brandUndone;
    QStringList episodeDone, episodeUndone;
    // The fields above set up the case; those from here on are what the table should then say.
    QString undo;
    bool canUndo;
    QString redo;
    // Export follows the episode on the desk and split the edit, while duplicate also needs a
    // selected clip. The palette is refused at the sound check alone.
    bool canRedo, split, duplicate, palette, exportable;
  };
  // Undo has three possible owners. While text is being edited it is the field, with plain titles
  // and both commands enabled whatever the lists hold. On the brand kit it is the shows, and
  // elsewhere the episode. "brand kit, no change yet" tells the last two apart: the episode has
  // Split to undo, yet undo is disabled.
  const std::vector<Case> cases{
      {"home, nothing open",
       Kind::home,
       false,
       false,
       false,
       false,
       {},
       {},
       {},
       {},
       u"Undo"_s,
       false,
       u"Redo"_s,
       false,
       false,
       false,
       true,
       false},
      {"episode with steps both ways",
       Kind::home,
       true,
       false,
       false,
       false,
       {},
       {},
       {u"Split"_s},
       {u"Lower Under Voices"_s},
       u"Undo Split"_s,
       true,
       u"Redo Lower Under Voices"_s,
       true,
       false,
       false,
       true,
       true},
      {"episode with nothing to undo",
       Kind::home,
       true,
       false,
       false,
       false,
       {},
       {},
       {},
       {},
       u"Undo"_s,
       false,
       u"Redo"_s,
       false,
       false,
       false,
       true,
       true},
      {"edit model, no clip selected",
       Kind::home,
       true,
       true,
       false,
       false,
       {},
       {},
       {},
       {},
       u"Undo"_s,
       false,
       u"Redo"_s,
       false,
       true,
       false,
       true,
       true},
      {"edit model with a selected clip",
       Kind::settings,
       true,
       true,
       true,
       false,
       {},
       {},
       {},
       {},
       u"Undo"_s,
       false,
       u"Redo"_s,
       false,
       true,
       true,
       true,
       true},
      {"brand kit, no change yet",
       Kind::brandKit,
       true,
       false,
       false,
       false,
       {},
       {},
       {u"Split"_s},
       {},
       u"Undo"_s,
       false,
       u"Redo"_s,
       false,
       false,
       false,
       true,
       true},
      {"brand kit after changes",
       Kind::brandKit,
       false,
       false,
       false,
       false,
       {Brand::type, Brand::colours},
       {Brand::music},
       {},
       {},
       u"Undo Colours"_s,
       true,
       u"Redo Music"_s,
       true,
       false,
       false,
       true,
       false},
      {"brand kit, names undone",
       Kind::brandKit,
       false,
       false,
       false,
       false,
       {},
       {Brand::names},
       {},
       {},
       u"Undo"_s,
       false,
       u"Redo Names"_s,
       true,
       false,
       false,
       true,
       false},
      {"typing on the brand kit",
       Kind::brandKit,
       false,
       false,
       false,
       true,
       {Brand::colours},
       {},
       {},
       {},
       u"Undo"_s,
       true,
       u"Redo"_s,
       true,
       false,
       false,
       true,
       false},
      {"typing over an episode",
       Kind::home,
       true,
       false,
       false,
       true,
       {},
       {},
       {u"Split"_s},
       {},
       u"Undo"_s,
       true,
       u"Redo"_s,
       true,
       false,
       false,
       true,
       true},
      {"sound check",
       Kind::soundCheck,
       false,
       false,
       false,
       false,
       {},
       {},
       {},
       {},
       u"Undo"_s,
       false,
       u"Redo"_s,
       false,
       false,
       false,
       false,
       false},
  };
  // One window serves all cases; only its focus changes from case to case.
  Typing text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lists are written directly, without the signals that change and apply send, so the
    // titles below have to come from what the lists hold now.
    shows.done = c.brandDone;
    shows.undone = c.brandUndone;
    episode->done = c.episodeDone;
    episode->undone = c.episodeUndone;
    // Set in every case, null included, since the fixture lives through the whole loop and would
    // keep the episode of the case before.
    desk.setEpisode(c.withEpisode ? episode : nullptr);
    desk.setEdit(c.withEdit ? edit : nullptr);
    edit->select(c.selected);
    router.go(Route::to(c.place));
    text.focus(c.typed);
    // Stops the test here if the focus is not as the case wants it, as the undo and redo
    // expectations would mean nothing.
    ASSERT_EQ(typing.active(), c.typed);
    EXPECT_EQ(get(u"undo"_s).title, c.undo);
    EXPECT_EQ(get(u"undo"_s).enabled, c.canUndo);
    EXPECT_EQ(get(u"redo"_s).title, c.redo);
    EXPECT_EQ(get(u"redo"_s).enabled, c.canRedo);
    EXPECT_EQ(get(u"split"_s).enabled, c.split);
    EXPECT_EQ(get(u"duplicate"_s).enabled, c.duplicate);
    EXPECT_EQ(get(u"palette"_s).enabled, c.palette);
    EXPECT_EQ(get(u"export"_s).enabled, c.exportable);
    EXPECT_TRUE(get(u"newEpisode"_s).enabled);
  }
  text.focus(false);
}

TEST_F(Commands, UndoAndRedoTakeTheStepsOfTheirContext) {
  desk.setEpisode(episode);
  episode->apply(u"Split"_s);
  // The episode stays on the desk with its Split step, so from here both histories have something
  // to undo and the place alone decides.
  router.go(Route::to(Kind::brandKit));
  shows.change(Brand::colours);
  EXPECT_EQ(get(u"undo"_s).title, u"Undo Colours"_s);
  EXPECT_TRUE(commands.trigger(u"undo"_s));
  EXPECT_EQ(get(u"redo"_s).title, u"Redo Colours"_s);
  EXPECT_EQ(episode->done, QStringList{u"Split"_s}) << "the brand kit's undo took an episode step";
  // The enabled state guards trigger as well: a disabled command returns false and does nothing,
  // even though the episode still has a step.
  EXPECT_FALSE(commands.trigger(u"undo"_s)) << "nothing left to undo on the brand kit";

  router.go(Route::to(Kind::home));
  EXPECT_TRUE(commands.trigger(u"undo"_s));
  EXPECT_EQ(episode->undone, QStringList{u"Split"_s});
  EXPECT_EQ(get(u"redo"_s).title, u"Redo Split"_s);
  EXPECT_TRUE(commands.trigger(u"redo"_s));
  EXPECT_EQ(get(u"undo"_s).title, u"Undo Split"_s);
  // The colours undone on the brand kit still wait to be redone, so the redo at home took the
  // episode's step and left this one.
  EXPECT_EQ(shows.undone, std::vector<Brand>{Brand::colours});
}

TEST_F(Commands, WhileTypingUndoBelongsToTheFieldOnly) {
  desk.setEpisode(episode);
  episode->apply(u"Split"_s);
  Typing text;
  // From here the commands go to the field, and each check of the episode's list shows that its
  // Split step was not touched.
  text.focus(true);
  // An empty field has nothing to undo; the episode's step stays where it is.
  EXPECT_TRUE(commands.trigger(u"undo"_s));
  EXPECT_EQ(episode->done, QStringList{u"Split"_s});
  // Text set through the property is not a step of the field's history. The three letters typed
  // after it undo as one, so "helloabc" goes back to "hello" and not to an empty field.
  text.field->setProperty("text", u"hello"_s);
  text.type("abc");
  ASSERT_EQ(text.field->property("text").toString(), u"helloabc"_s);
  EXPECT_TRUE(commands.trigger(u"undo"_s));
  EXPECT_EQ(text.field->property("text").toString(), u"hello"_s);
  EXPECT_TRUE(commands.trigger(u"redo"_s));
  EXPECT_EQ(text.field->property("text").toString(), u"helloabc"_s);
  EXPECT_EQ(episode->done, QStringList{u"Split"_s});
  text.focus(false);
  // The same command with the focus gone takes the episode's step again, without any change to the
  // desk or the place.
  EXPECT_TRUE(commands.trigger(u"undo"_s));
  EXPECT_TRUE(episode->done.isEmpty());
}

TEST_F(Commands, ActionsReachTheirTargets) {
  // New Episode from anywhere closes the palette and the sheet.
  router.setPaletteOpen(true);
  // Both are left open on purpose: the trigger below has to clear them as well as change the
  // route.
  router.setSheet(Sheet::exportSheet);
  EXPECT_TRUE(commands.trigger(u"newEpisode"_s));
  EXPECT_EQ(router.route(), Route::to(Kind::newEpisode));
  EXPECT_FALSE(router.isPaletteOpen());
  EXPECT_EQ(router.sheet(), Sheet::none);
  // The palette key toggles.
  EXPECT_TRUE(commands.trigger(u"palette"_s));
  EXPECT_TRUE(router.isPaletteOpen());
  EXPECT_TRUE(commands.trigger(u"palette"_s));
  EXPECT_FALSE(router.isPaletteOpen());
  // Export, split and duplicate need their targets.
  EXPECT_FALSE(commands.trigger(u"export"_s));
  EXPECT_FALSE(commands.trigger(u"split"_s));
  desk.setEpisode(episode);
  desk.setEdit(edit);
  EXPECT_TRUE(commands.trigger(u"export"_s));
  EXPECT_EQ(router.sheet(), Sheet::exportSheet);
  EXPECT_TRUE(commands.trigger(u"split"_s));
  EXPECT_FALSE(commands.trigger(u"duplicate"_s));
  edit->select(true);
  EXPECT_TRUE(commands.trigger(u"duplicate"_s));
  // Split and duplicate were each triggered twice, once while disabled. A count of 1 shows that
  // the refused trigger did not reach the edit.
  EXPECT_EQ(edit->splits, 1);
  EXPECT_EQ(edit->duplicates, 1);
  // A test program is no package's: the check says so, and the command waits while it runs.
  PackageUpdates* updates = PackageUpdates::shared();
  EXPECT_TRUE(commands.trigger(u"checkForUpdates"_s));
  // The check is under way as soon as trigger returns, and the command is disabled for that time,
  // so a second check can't start over the first.
  EXPECT_TRUE(updates->checking());
  EXPECT_FALSE(get(u"checkForUpdates"_s).enabled);
  EXPECT_FALSE(commands.trigger(u"checkForUpdates"_s));
  // The answer arrives through the event loop. The minute is only a ceiling, as the wait ends once
  // checking is over.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !updates->checking(); }, 60'000));
  EXPECT_EQ(updates->answer(), NavigationTexts::updatesNotPackaged);
  EXPECT_TRUE(updates->shown());
  EXPECT_TRUE(get(u"checkForUpdates"_s).enabled);
  // The updates object is shared by the whole process, so the answer is put away before other
  // tests run.
  updates->setShown(false);
  // An unknown id is refused like a disabled command.
  EXPECT_FALSE(commands.trigger(u"nothing"_s));
}

TEST_F(Commands, ChangedOnlyWhenTheTableChanges) {
  // Counts differences in the table, not signals from its sources: opening the palette and going
  // to the settings alter the router, but no title or state.
  QSignalSpy changed(&commands, &StudioCommands::changed);
  router.setPaletteOpen(true);
  router.go(Route::to(Kind::settings));
  EXPECT_EQ(changed.count(), 0) << "nothing the menu shows changed";
  desk.setEpisode(episode);
  // An episode on the desk enables export, which is one change.
  EXPECT_EQ(changed.count(), 1);
  episode->apply(u"Trim"_s);
  EXPECT_EQ(changed.count(), 2);
  desk.setEdit(edit);
  edit->select(true);
  // Two more changes: the edit enables split, then the selected clip enables duplicate, so 2
  // becomes 4.
  EXPECT_EQ(changed.count(), 4);
  router.go(Route::to(Kind::soundCheck));
  // The sound check disables the palette, so this move, unlike the one to the settings, shows in
  // the table.
  EXPECT_EQ(changed.count(), 5);
}

TEST_F(Commands, ShortcutsInTheWindowFollowTheirCommands) {
  Typing text;
  commands.attach(text.window.get());
  // Without the focus in the field, Ctrl+Z below goes to the episode and not to the text.
  text.focus(false);
  QTest::keyClick(text.window.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(router.isPaletteOpen());
  // The palette is still open from the key before, and the shortcut has to work all the same.
  QTest::keyClick(text.window.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(router.route(), Route::to(Kind::newEpisode));
  desk.setEpisode(episode);
  episode->apply(u"Cut"_s);
  QTest::keyClick(text.window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(episode->done.isEmpty());
  QTest::keyClick(text.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(episode->done, QStringList{u"Cut"_s});
  QTest::keyClick(text.window.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(router.sheet(), Sheet::exportSheet);
  desk.setEdit(edit);
  edit->select(true);
  QTest::keyClick(text.window.get(), Qt::Key_T, Qt::ControlModifier);
  QTest::keyClick(text.window.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(edit->splits, 1);
  EXPECT_EQ(edit->duplicates, 1);
  // In the field, Ctrl+Z is the field's own.
  text.focus(true);
  text.type("ab");
  QTest::keyClick(text.window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text.field->property("text").toString(), u""_s);
  // One Ctrl+Z took back "ab" as a single step. Had the shortcut fired too, the episode's Cut
  // would be gone.
  EXPECT_EQ(episode->done, QStringList{u"Cut"_s});
  text.focus(false);
}

// Ctrl+Q closes the window as its close button does, so the close that ends the run is the same.
TEST_F(Commands, QuitClosesTheWindowLikeItsCloseButton) {
  struct Closes : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Close) ++count;
      // Lets the event go on to the window. Returning true would swallow the close, and the window
      // would stay visible.
      return false;
    }
  } closes;
  Typing text;
  text.window->installEventFilter(&closes);
  commands.attach(text.window.get());
  // The field has the focus here, so quitting is shown to work while text is being edited.
  text.focus(true);
  QTest::keyClick(text.window.get(), Qt::Key_Q, Qt::ControlModifier);
  // Exactly one close event: a quit that went round the window would give 0, and one that closed
  // it twice would give 2.
  EXPECT_EQ(closes.count, 1);
  EXPECT_FALSE(text.window->isVisible());
}

#include "StudioCommandsTests.moc"
