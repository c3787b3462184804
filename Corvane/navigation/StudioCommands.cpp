/*
 * Turns the state of the desk, the router, the text field in use and the updaters into one list of
 * commands, which feeds the menu, the keyboard shortcuts and the trigger alike. Nothing is kept up
 * piecemeal: a signal from any source leads to refresh, which rebuilds the list, sets the
 * shortcuts and tells listeners if something differs. Undo and redo go to one of three histories,
 * chosen by the same function for the title and for the action.
 */
#include "StudioCommands.hpp"

#include "AppRouter.hpp"
#include "AppUpdater.hpp"
#include "Desk.hpp"
#include "DeskEdit.hpp"
#include "DeskEpisode.hpp"
#include "NavigationTexts.hpp"
#include "PackageUpdates.hpp"
#include "ShowStore.hpp"
#include "TextEditing.hpp"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QShortcut>
#include <QThread>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QString brandWord(ShowStore::BrandChange change) {
  switch (change) {
    case ShowStore::BrandChange::colours:
      return NavigationTexts::brandColours;
    case ShowStore::BrandChange::type:
      return NavigationTexts::brandType;
    case ShowStore::BrandChange::music:
      return NavigationTexts::brandMusic;
    case ShowStore::BrandChange::names:
      return NavigationTexts::brandNames;
  }
  return {};
}

QString menuName(Command::Menu menu) {
  switch (menu) {
    case Command::Menu::application:
      return NavigationTexts::applicationMenu;
    case Command::Menu::file:
      return NavigationTexts::fileMenu;
    case Command::Menu::edit:
      return NavigationTexts::editMenu;
    case Command::Menu::view:
      return NavigationTexts::viewMenu;
  }
  return {};
}

// Null without a desk, without an open episode, or when the open object is of another class, so
// callers need only one check.
DeskEpisode* episodeOf(const Desk* desk) {
  return desk ? qobject_cast<DeskEpisode*>(desk->openEpisode().get()) : nullptr;
}

DeskEdit* editOf(const Desk* desk) { return desk ? qobject_cast<DeskEdit*>(desk->edit().get()) : nullptr; }

void onMainThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }

}  // namespace

// Desk, router and typing may each be null; their commands then fall back to defaults. The closing
// followDesk also does the first refresh, so the list is filled before anyone asks.
StudioCommands::StudioCommands(Desk* desk, AppRouter* router, TextEditing* typing, QObject* parent)
    : QObject(parent), m_desk(desk), m_router(router), m_typing(typing) {
  if (desk) {
    connect(desk, &Desk::episodeChanged, this, &StudioCommands::followDesk);
    connect(desk, &Desk::editChanged, this, &StudioCommands::followDesk);
  }
  if (router) {
    connect(router, &AppRouter::placeChanged, this, &StudioCommands::refresh);
    if (router->setup()) connect(router->setup(), &ShowStore::brandStepsChanged, this, &StudioCommands::refresh);
  }
  if (typing) connect(typing, &TextEditing::activeChanged, this, &StudioCommands::refresh);
  connect(&AppUpdater::shared(), &AppUpdater::canCheckForUpdatesChanged, this, &StudioCommands::refresh);
  connect(PackageUpdates::shared(), &PackageUpdates::changed, this, &StudioCommands::refresh);
  followDesk();
}

// Moves the two connections to the objects that are open now. The old ones are dropped first, or a
// former episode that still lives would go on causing refreshes and reopening it would connect
// twice.
void StudioCommands::followDesk() {
  // The open episode's history and the edit model's selection change the titles and states too.
  disconnect(m_episodeSteps);
  disconnect(m_editSelection);
  // The signals are looked up by name because the objects are handled as plain QObjects here. This
  // needs refresh to be known to the meta-object system under exactly this signature.
  const auto slot = metaObject()->method(metaObject()->indexOfMethod("refresh()"));
  if (QObject* episode = m_desk ? m_desk->openEpisode().get() : nullptr) {
    const int signal = episode->metaObject()->indexOfSignal("historyChanged()");
    // An object without the signal gives -1 and is simply not followed.
    if (signal >= 0) m_episodeSteps = connect(episode, episode->metaObject()->method(signal), this, slot);
  }
  if (QObject* edit = m_desk ? m_desk->edit().get() : nullptr) {
    const int signal = edit->metaObject()->indexOfSignal("selectionChanged()");
    if (signal >= 0) m_editSelection = connect(edit, edit->metaObject()->method(signal), this, slot);
  }
  refresh();
}

// The order decides: a text field in use wins even on the brand kit page, and the episode is what
// remains, also when there is no router.
StudioCommands::UndoContext StudioCommands::undoContext() const {
  if (m_typing && m_typing->active()) return UndoContext::text;
  if (m_router && m_router->place().kind == Route::Kind::brandKit) return UndoContext::brandKit;
  return UndoContext::episode;
}

// Computed from the current state on every call, so a caller never sees an old title or enabled
// flag.
QList<Command> StudioCommands::commands() const {
  using Menu = Command::Menu;
  const ShowStore* setup = m_router ? m_router->setup() : nullptr;
  const DeskEpisode* episode = episodeOf(m_desk);
  const bool onboarding = m_router && m_router->isOnboarding();

  QString undoTitle = NavigationTexts::undo;
  QString redoTitle = NavigationTexts::redo;
  // These stay true for a text field, whose own history is not asked; undo with nothing to take
  // back is left to the field.
  bool canUndo = true;
  bool canRedo = true;
  switch (undoContext()) {
    case UndoContext::text:
      break;
    case UndoContext::brandKit: {
      // With a colours step done and none undone, undo gets the colours word and is enabled, while
      // redo keeps its plain title and is disabled.
      const auto done = setup ? setup->undoBrandChange() : std::nullopt;
      const auto undone = setup ? setup->redoBrandChange() : std::nullopt;
      if (done) undoTitle += u' ' + brandWord(*done);
      if (undone) redoTitle += u' ' + brandWord(*undone);
      canUndo = done.has_value();
      canRedo = undone.has_value();
      break;
    }
    case UndoContext::episode: {
      const auto undo = episode ? episode->undoTitle() : std::nullopt;
      const auto redo = episode ? episode->redoTitle() : std::nullopt;
      // The episode's title doubles as the sign that a step exists: no title means the plain word
      // and a disabled command.
      undoTitle = undo.value_or(undoTitle);
      redoTitle = redo.value_or(redoTitle);
      canUndo = undo.has_value();
      canRedo = redo.has_value();
      break;
    }
  }
  const DeskEdit* edit = editOf(m_desk);
  const bool editing = m_desk && m_desk->edit();
  // Each id needs its branch in trigger; one without it would report success and do nothing. The
  // order counts too, since a reordered list compares as changed in refresh.
  return {
      {u"newEpisode"_s, Menu::file, NavigationTexts::newEpisodeCommand, QKeySequence(u"Ctrl+N"_s), true, false},
      {u"undo"_s, Menu::edit, undoTitle, QKeySequence(u"Ctrl+Z"_s), canUndo, false},
      {u"redo"_s, Menu::edit, redoTitle, QKeySequence(u"Ctrl+Shift+Z"_s), canRedo, false},
      {u"split"_s, Menu::edit, NavigationTexts::splitAtPlayhead, QKeySequence(u"Ctrl+T"_s), editing, true},
      {u"duplicate"_s, Menu::edit, NavigationTexts::duplicate, QKeySequence(u"Ctrl+D"_s),
       edit && edit->hasSelectedClip(), false},
      {u"palette"_s, Menu::view, NavigationTexts::askOrJumpTo, QKeySequence(u"Ctrl+K"_s), !onboarding, false},
      {u"export"_s, Menu::file, NavigationTexts::exportCommand, QKeySequence(u"Ctrl+E"_s), episode != nullptr, false},
      // A studio that updates itself checks while its update controller can; any other asks the
      // package manager, while no such check runs.
      {u"checkForUpdates"_s,
       Menu::application,
       NavigationTexts::checkForUpdates,
       {},
       AppUpdater::shared().isOn() ? AppUpdater::shared().canCheckForUpdates() : !PackageUpdates::shared()->checking(),
       false},
      // Quits as the window's close button does: the window is closed, and its close ends the run.
      {u"quit"_s, Menu::file, NavigationTexts::quit, QKeySequence(u"Ctrl+Q"_s), true, true},
  };
}

std::optional<Command> StudioCommands::command(const QString& id) const {
  for (const Command& command : commands())
    if (command.id == id) return command;
  return std::nullopt;
}

// Looks the command up afresh instead of relying on the caller's view of it, so a stale menu entry
// cannot run a disabled command. False means unknown or disabled, with nothing done; true means it
// was enabled when asked.
bool StudioCommands::trigger(const QString& id) {
  onMainThread();
  const auto found = command(id);
  if (!found || !found->enabled) return false;
  if (id == u"newEpisode"_s) {
    if (m_router) m_router->go(Route::to(Route::Kind::newEpisode));
  } else if (id == u"undo"_s) {
    undo();
  } else if (id == u"redo"_s) {
    redo();
  } else if (id == u"split"_s) {
    if (DeskEdit* edit = editOf(m_desk)) edit->split();
  } else if (id == u"duplicate"_s) {
    if (DeskEdit* edit = editOf(m_desk)) edit->duplicate();
  } else if (id == u"palette"_s) {
    // A toggle: the same key opens the palette and closes it again.
    if (m_router) m_router->setPaletteOpen(!m_router->isPaletteOpen());
  } else if (id == u"export"_s) {
    if (m_router) m_router->setSheet(Sheet::exportSheet);
  } else if (id == u"checkForUpdates"_s) {
    // The same choice as the enabled flag in commands, so the updater that was asked whether it
    // can check is the one that checks.
    if (AppUpdater::shared().isOn())
      AppUpdater::shared().checkForUpdates();
    else
      PackageUpdates::shared()->check();
  } else if (id == u"quit"_s) {
    // Set by attach; before that there is no window to close.
    if (m_window) m_window->close();
  }
  // Catches changes that the action made without a signal this class follows.
  refresh();
  return true;
}

// The context is worked out again here. Text is returned only with a typing object and brandKit
// only with a router, which is why neither pointer is checked below.
void StudioCommands::undo() {
  switch (undoContext()) {
    case UndoContext::text:
      // The field's own step, or nothing: an episode change is never undone out of sight.
      m_typing->undo();
      return;
    case UndoContext::brandKit:
      if (ShowStore* setup = m_router->setup()) setup->undoBrand();
      return;
    case UndoContext::episode:
      if (DeskEpisode* episode = episodeOf(m_desk)) episode->undo();
      return;
  }
}

void StudioCommands::redo() {
  switch (undoContext()) {
    case UndoContext::text:
      m_typing->redo();
      return;
    case UndoContext::brandKit:
      if (ShowStore* setup = m_router->setup()) setup->redoBrand();
      return;
    case UndoContext::episode:
      if (DeskEpisode* episode = episodeOf(m_desk)) episode->redo();
      return;
  }
}

// The window becomes the parent of the shortcuts and deletes them with itself. Call it after
// construction, once per window, as each call adds a full set.
void StudioCommands::attach(QWindow* window) {
  m_window = window;
  for (const Command& command : commands()) {
    // A command without keys, such as checkForUpdates, is reached through trigger alone.
    if (command.shortcut.isEmpty()) continue;
    auto* shortcut = new QShortcut(command.shortcut, window);
    // The object name carries the id by which refresh finds the command for this shortcut.
    shortcut->setObjectName(command.id);
    shortcut->setEnabled(command.enabled);
    // The id is copied into the handler, since the command lives only as long as this loop.
    connect(shortcut, &QShortcut::activated, this, [this, id = command.id] { trigger(id); });
    m_shortcuts.append(shortcut);
  }
}

void StudioCommands::refresh() {
  const QList<Command> now = commands();
  for (const QPointer<QShortcut>& shortcut : m_shortcuts) {
    // The shortcut may have gone with its window; its pointer then reads null.
    if (!shortcut) continue;
    for (const Command& command : now)
      if (command.id == shortcut->objectName()) shortcut->setEnabled(command.enabled);
  }
  if (now == m_told) return;
  // Stored before the signal, so a listener that causes another refresh finds nothing new and the
  // recursion ends.
  m_told = now;
  Q_EMIT changed();
}

// The names come from the same function as each item's menu entry, so a view can group the items
// by comparing them.
QStringList StudioCommands::menus() {
  return {menuName(Command::Menu::application), menuName(Command::Menu::file), menuName(Command::Menu::edit),
          menuName(Command::Menu::view)};
}

// The shortcut is given twice: the portable text reads the same on every platform and language,
// the native one is for showing to the user.
QVariantList StudioCommands::items() const {
  QVariantList list;
  for (const Command& command : commands())
    list.append(QVariantMap{{u"id"_s, command.id},
                            {u"menu"_s, menuName(command.menu)},
                            {u"title"_s, command.title},
                            {u"shortcut"_s, command.shortcut.toString(QKeySequence::PortableText)},
                            {u"keys"_s, command.shortcut.toString(QKeySequence::NativeText)},
                            {u"enabled"_s, command.enabled},
                            {u"separatorBefore"_s, command.separatorBefore}});
  return list;
}

}  // namespace Corvane

#include "moc_StudioCommands.cpp"
