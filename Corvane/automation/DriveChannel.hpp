#pragma once

#include "DriveDesk.hpp"

#include <QDBusMessage>
#include <QObject>
#include <sys/types.h>

namespace Corvane {

// The driver's command channel: the signal "drive" of the interface "app.corvane.Corvane" on the
// session bus, from any path, carrying one string. Only this user drives the studio: on a bus
// that admits no one else (its socket closed to others, or its daemon run by this user) every
// signal is taken; on any other bus only signals whose sender runs as this process's user.
class DriveChannel : public QObject {
  Q_OBJECT

 public:
  explicit DriveChannel(DriveDesk* desk, QObject* parent = nullptr);
  // Whether the bus took the subscription.
  bool listening() const { return listening_; }
  // Whether the session bus admits only this user, so that senders need no check.
  bool privateBus() const { return private_; }

  // Whether the bus at the address (the first of a D-Bus address list) admits only the user:
  // a Unix socket file, not an abstract name, owned by the user and closed to everyone else,
  // either itself (no write for group and others) or by its folder (the user's, with no access
  // for group and others). Anything else, and anything unreadable, is not private.
  static bool isPrivate(const QString& address, uid_t user);
  // Whether the session bus's daemon runs as the user, by its own credentials: such a daemon
  // admits connections of its owner alone unless its configuration allows others.
  static bool ownsBus(uid_t user);
  // The session bus's address as the D-Bus library finds it: DBUS_SESSION_BUS_ADDRESS, else the
  // bus of the user's runtime folder.
  static QString sessionAddress();

 private Q_SLOTS:
  void received(const QDBusMessage& message);

 private:
  DriveDesk* desk_;
  bool listening_ = false;
  bool private_ = false;
};

}  // namespace Corvane
