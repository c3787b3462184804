#pragma once

#include <QtPlugin>

namespace Corvane {

// What the menu asks of the edit stage's model on the desk: whether a clip is selected, splitting
// at the playhead and duplicating the selected clip. The object the desk holds as its edit model
// implements it, declares Q_INTERFACES(Corvane::DeskEdit) and emits a signal
// `selectionChanged()` whenever the selection comes or goes.
class DeskEdit {
 public:
  virtual ~DeskEdit() = default;

  virtual bool hasSelectedClip() const = 0;
  virtual void split() = 0;
  virtual void duplicate() = 0;
};

}  // namespace Corvane

Q_DECLARE_INTERFACE(Corvane::DeskEdit, "app.corvane.DeskEdit")
