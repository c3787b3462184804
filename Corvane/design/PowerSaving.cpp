/*
 * Keeps one boolean, whether the active power profile is the power saver, in step with whichever
 * of two daemon names is on the system bus. The constructor subscribes to both names and asks each
 * for its current profile without waiting for the answer. Replies, change signals and a daemon
 * leaving the bus all end in set(). Until a first reply or signal arrives the value is false.
 */
#include "PowerSaving.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString properties = u"org.freedesktop.DBus.Properties"_s;
const QString profile = u"ActiveProfile"_s;
const QString saver = u"power-saver"_s;

}  // namespace

const PowerSaving::Daemon PowerSaving::daemons[2] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

PowerSaving* PowerSaving::shared() {
  static PowerSaving* saving = new PowerSaving(QDBusConnection::systemBus());
  return saving;
}

PowerSaving* PowerSaving::create(QQmlEngine*, QJSEngine*) {
  // Without this the QML engine would own the object that create() returns and delete it on
  // shutdown, while shared() still hands it out.
  QQmlEngine::setObjectOwnership(shared(), QQmlEngine::CppOwnership);
  return shared();
}

PowerSaving::PowerSaving(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) return;
  for (const Daemon& daemon : daemons) {
    const QString service = QString::fromLatin1(daemon.service);
    // Subscribed before the first read, so a change made while that read is under way is still
    // announced.
    bus_.connect(service, QString::fromLatin1(daemon.path), properties, u"PropertiesChanged"_s, this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // A daemon that starts later is read then; one that goes saves nothing any more.
    auto* watcher = new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    // The captured reference stays valid because daemons is a static array.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this, &daemon] { read(daemon); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { set(false); });
    read(daemon);
  }
}

void PowerSaving::read(const Daemon& daemon) {
  QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(daemon.service),
                                                    QString::fromLatin1(daemon.path), properties, u"Get"_s);
  get << QString::fromLatin1(daemon.interface) << profile;
  // Asked without starting the daemon: a computer without it is simply not saving power.
  get.setAutoStartService(false);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // An error reply, such as from a daemon that is not running, leaves the value as it was.
    if (!reply.isError()) set(reply.value().variant().toString() == saver);
    call->deleteLater();
  });
}

void PowerSaving::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated) {
  for (const Daemon& daemon : daemons) {
    if (interface != QString::fromLatin1(daemon.interface)) continue;
    // The signal may carry the new value or only name the property as invalidated; in the second
    // case the value has to be fetched.
    if (changed.contains(profile))
      set(changed.value(profile).toString() == saver);
    else if (invalidated.contains(profile))
      read(daemon);
  }
}

void PowerSaving::set(bool on) {
  if (on == on_) return;
  on_ = on;
  Q_EMIT onChanged();
}

}  // namespace Corvane

#include "moc_PowerSaving.cpp"
