#pragma once

#include <QObject>
#include <QtPlugin>
#include <cstdint>

namespace Corvane {

class DriveCanvas;

// What the menu and the driver ask of the edit stage's model on the desk: whether a clip is
// selected, splitting at the playhead, duplicating the selected clip, the timeline and seeking. The object the desk holds as its edit model
// implements it, declares Q_INTERFACES(Corvane::DeskEdit) and emits a signal
// `selectionChanged()` whenever the selection comes or goes.
class DeskEdit {
 public:
  virtual ~DeskEdit() = default;

  virtual bool hasSelectedClip() const = 0;
  virtual void split() = 0;
  virtual void duplicate() = 0;
  // The live timeline canvas as the driver sees it, or none.
  virtual DriveCanvas* canvas() const { return nullptr; }
  // Moves the playhead (kept within the episode) and brings it into view.
  virtual void seek(std::int64_t /*frame*/) {}
};

}  // namespace Corvane

Q_DECLARE_INTERFACE(Corvane::DeskEdit, "app.corvane.DeskEdit")
