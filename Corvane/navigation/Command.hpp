#pragma once

#include <QKeySequence>
#include <QString>

namespace Corvane {

// One menu command as the menu shows it at this moment: its identity, the menu it sits in, its
// title, its key, whether it can run, and whether a separator goes before it.
struct Command {
  enum class Menu { application, file, edit, view };

  QString id;
  Menu menu = Menu::file;
  QString title;
  QKeySequence shortcut;  // empty for a command without a key
  bool enabled = false;
  bool separatorBefore = false;

  friend bool operator==(const Command&, const Command&) = default;
};

}  // namespace Corvane
