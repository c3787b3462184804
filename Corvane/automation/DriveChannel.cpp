#include "DriveChannel.hpp"

#include "Drive.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// The value of one key of a D-Bus address entry ("unix:path=/run/user/1000/bus,guid=..."),
// its escapes undone; none when the key is missing.
std::optional<QByteArray> addressValue(const QString& entry, const QString& key) {
  const qsizetype colon = entry.indexOf(u':');
  if (colon < 0) return std::nullopt;
  for (const QString& pair : entry.mid(colon + 1).split(u',')) {
    const qsizetype equals = pair.indexOf(u'=');
    if (equals > 0 && pair.left(equals) == key) return QByteArray::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
  }
  return std::nullopt;
}

}  // namespace

bool DriveChannel::isPrivate(const QString& address, uid_t user) {
  const QString entry = address.section(u';', 0, 0);
  if (!entry.startsWith(u"unix:"_s)) return false;
  // An abstract socket or one made in a folder the bus chose is reachable by name alone.
  for (const auto& other : {u"abstract"_s, u"tmpdir"_s, u"dir"_s, u"runtime"_s})
    if (addressValue(entry, other)) return false;
  const auto path = addressValue(entry, u"path"_s);
  if (!path || path->isEmpty() || !path->startsWith('/')) return false;
  struct stat socket{};
  if (::lstat(path->constData(), &socket) != 0 || !S_ISSOCK(socket.st_mode) || socket.st_uid != user) return false;
  // Connecting takes write permission on the socket file.
  if ((socket.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  // Or search permission on its folder.
  const QByteArray folder = QFileInfo(QString::fromUtf8(*path)).path().toUtf8();
  struct stat parent{};
  if (::stat(folder.constData(), &parent) != 0 || !S_ISDIR(parent.st_mode)) return false;
  return parent.st_uid == user && (parent.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool DriveChannel::ownsBus(uid_t user) {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (!bus) return false;
  const auto owner = bus->serviceUid(u"org.freedesktop.DBus"_s);
  return owner.isValid() && owner.value() == uint(user);
}

QString DriveChannel::sessionAddress() {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return runtime.isEmpty() ? QString() : u"unix:path="_s + runtime + u"/bus"_s;
}

DriveChannel::DriveChannel(DriveDesk* desk, QObject* parent) : QObject(parent), desk_(desk) {
  listening_ = QDBusConnection::sessionBus().connect(QString(), QString(), u"app.corvane.Corvane"_s, u"drive"_s, this,
                                                     SLOT(received(QDBusMessage)));
  if (!listening_)
    qWarning("The automation driver cannot listen: no session bus (%s).",
             qPrintable(QDBusConnection::sessionBus().lastError().message()));
  // Checked once: the connection stays on the bus it was made to. A bus daemon of this user's
  // own (dbus-run-session's, whose socket may lie in the shared temporary folder) admits only its
  // owner, as a session bus's rules do unless its configuration names others.
  private_ = listening_ && (isPrivate(sessionAddress(), ::getuid()) || ownsBus(::getuid()));
}

void DriveChannel::received(const QDBusMessage& message) {
  // On a shared bus the sender is looked up; a sender that has already left (as dbus-send does)
  // cannot be told apart from a stranger, so only a private bus takes every signal.
  if (!private_) {
    const auto uid = QDBusConnection::sessionBus().interface()->serviceUid(message.service());
    if (!uid.isValid() || uid.value() != uint(::getuid())) return;
  }
  const QVariantList arguments = message.arguments();
  const QString line = !arguments.isEmpty() && arguments.first().userType() == QMetaType::QString
                           ? arguments.first().toString()
                           : QString();
  // One task per command; it runs on the main thread until it ends or first waits.
  Drive::run(line, desk_);
}

}  // namespace Corvane

#include "moc_DriveChannel.cpp"
