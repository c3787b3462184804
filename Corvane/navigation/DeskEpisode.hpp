#pragma once

#include "DriveEpisode.hpp"

#include <QString>
#include <QtPlugin>
#include <optional>

namespace VezuveVor {
struct Episode;
}

namespace Corvane {

// What the window's frame asks of the open episode on the desk: its package folder and current
// document (the palette's stage places and title), and its undo history (the menu's Undo and
// Redo). The object the desk holds as its episode implements it, declares
// Q_INTERFACES(Corvane::DeskEpisode) and emits a signal `historyChanged()` whenever its document
// or either undo title changes.
class DeskEpisode {
 public:
  virtual ~DeskEpisode() = default;

  virtual QString packagePath() const = 0;
  virtual const VezuveVor::Episode& document() const = 0;
  // The menu titles of the steps undo and redo would take ("Undo Split", "Redo Recording"); none
  // when there is nothing to undo or redo.
  virtual std::optional<QString> undoTitle() const = 0;
  virtual std::optional<QString> redoTitle() const = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
  // What the automation driver's status reports of it; none when it does not say.
  virtual std::optional<DriveEpisode> driven() const { return std::nullopt; }
};

}  // namespace Corvane

Q_DECLARE_INTERFACE(Corvane::DeskEpisode, "app.corvane.DeskEpisode")
