#pragma once

#include "DriveDesk.hpp"

#include <QDBusMessage>
#include <QObject>

namespace Corvane {

// The driver's command channel: the signal "drive" of the interface "app.corvane.mac" on the
// session bus, from any path, carrying one string. Only signals whose sender runs as this
// process's user are taken; the session bus itself reaches no one else.
class DriveChannel : public QObject {
  Q_OBJECT

 public:
  explicit DriveChannel(DriveDesk* desk, QObject* parent = nullptr);
  // Whether the bus took the subscription.
  bool listening() const { return listening_; }

 private slots:
  void received(const QDBusMessage& message);

 private:
  DriveDesk* desk_;
  bool listening_ = false;
};

}  // namespace Corvane
