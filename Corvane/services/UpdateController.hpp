#pragma once

#include <QObject>

namespace Corvane {

// What the studio needs of a self-update framework: a controller started or not, a check the
// user asks for, and whether a check may start now. No such framework exists on this system.
class UpdateController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void startUpdater() = 0;
  virtual void checkForUpdates() = 0;
  virtual bool canCheckForUpdates() const = 0;

 Q_SIGNALS:
  void canCheckForUpdatesChanged();
};

}  // namespace Corvane
