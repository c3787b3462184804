#include "DriveChannel.hpp"

#include "Drive.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Corvane {

DriveChannel::DriveChannel(DriveDesk* desk, QObject* parent) : QObject(parent), desk_(desk) {
  listening_ = QDBusConnection::sessionBus().connect(QString(), QString(), u"app.corvane.mac"_s, u"drive"_s, this,
                                                     SLOT(received(QDBusMessage)));
  if (!listening_)
    qWarning("The automation driver cannot listen: no session bus (%s).",
             qPrintable(QDBusConnection::sessionBus().lastError().message()));
}

void DriveChannel::received(const QDBusMessage& message) {
  // The session bus admits only this user's processes; the sender is checked all the same.
  const auto uid = QDBusConnection::sessionBus().interface()->serviceUid(message.service());
  if (!uid.isValid() || uid.value() != uint(::getuid())) return;
  const QVariantList arguments = message.arguments();
  const QString line = !arguments.isEmpty() && arguments.first().userType() == QMetaType::QString
                           ? arguments.first().toString()
                           : QString();
  // One task per command; it runs on the main thread until it ends or first waits.
  Drive::run(line, desk_);
}

}  // namespace Corvane
