#pragma once

#include "DriveCanvas.hpp"
#include "DriveEpisode.hpp"

#include <QList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

namespace Corvane {

// What the driver reads of the application's desk: the open episode, its edit stage and timeline,
// and the new-episode screen's bring handler. Each part is none until the screen that owns it
// exists; the desk of the application answers for them.
class DriveDesk {
 public:
  virtual ~DriveDesk() = default;

  virtual std::optional<DriveEpisode> episode() const { return std::nullopt; }
  // The edit stage's model of the open episode exists.
  virtual bool editing() const { return false; }
  // The live timeline canvas of the edit stage, or none.
  virtual DriveCanvas* canvas() const { return nullptr; }
  // Moves the open episode's playhead (kept within the episode) and brings it into view.
  virtual void seek(std::int64_t /*frame*/) {}
  // The handler that brings files in as a new episode, set while the new-episode screen shows.
  virtual std::function<void(const QList<QUrl>&)> bring() const { return {}; }
  // The place the window shows, in words: "home", "newEpisode", "episode STAGE PACKAGE"...;
  // empty when nothing says.
  virtual QString place() const { return {}; }
  // Files the next file chooser answers with instead of asking; false when nothing takes them.
  virtual bool choose(const QList<QUrl>& /*files*/) { return false; }
};

}  // namespace Corvane
