#pragma once

#include "Command.hpp"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QShortcut;
class QWindow;

namespace Corvane {

class AppRouter;
class Desk;
class TextEditing;

// The studio's menu commands, one model for the menu, the keys and the palette: a new episode,
// undo and redo of what the user is working on (typed text, the brand kit or the open episode),
// splitting and duplicating on the timeline, the command palette, exporting the open episode, and
// the update check, and quitting. Titles and enabled states are read from the live state of the desk, the
// router, its show store and the text being edited; `changed` tells when any of them changes.
//
// Areas take part through what the desk and the show store hold: the open episode implements
// `DeskEpisode` (title, undo and redo), the edit stage's model `DeskEdit` (split, duplicate), the
// show store its brand steps (`ShowStore::undoBrandChange`...).
class StudioCommands : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at start")
  Q_PROPERTY(QVariantList items READ items NOTIFY changed)
  Q_PROPERTY(QStringList menus READ menus CONSTANT)
 public:
  // Whose steps Undo and Redo take.
  enum class UndoContext { text, brandKit, episode };

  StudioCommands(Desk* desk, AppRouter* router, TextEditing* typing, QObject* parent = nullptr);

  UndoContext undoContext() const;
  // Every command, in menu order, as it stands now.
  QList<Command> commands() const;
  std::optional<Command> command(const QString& id) const;
  // Runs the command when it is enabled; tells whether it ran.
  Q_INVOKABLE bool trigger(const QString& id);
  // Gives the window one shortcut per command with a key, enabled while its command is; Quit
  // closes this window.
  void attach(QWindow* window);

  // For the menu views: one map per command (id, menu, title, shortcut, keys, enabled, separator).
  QVariantList items() const;
  // The menus' names in the order they are shown: the application's, File, Edit, View.
  static QStringList menus();

 Q_SIGNALS:
  void changed();

 private Q_SLOTS:
  void refresh();

 private:
  void followDesk();
  void undo();
  void redo();

  QPointer<Desk> m_desk;
  QPointer<AppRouter> m_router;
  QPointer<TextEditing> m_typing;
  QPointer<QWindow> m_window;
  QList<Command> m_told;
  QList<QPointer<QShortcut>> m_shortcuts;
  QMetaObject::Connection m_episodeSteps;
  QMetaObject::Connection m_editSelection;
};

}  // namespace Corvane
