#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// Whether the computer is saving power: the "power-saver" profile of power-profiles-daemon on the
// system bus, which shader fills pause for. Off without the daemon or a system bus. (There is no
// thermal state to read on this system; fills never pause for heat.)
class PowerSaving : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool on READ on NOTIFY onChanged)

 public:
  static PowerSaving* shared();
  static PowerSaving* create(QQmlEngine*, QJSEngine*);
  // Follows the daemon on `bus`: its profile now, and every change it announces.
  explicit PowerSaving(const QDBusConnection& bus, QObject* parent = nullptr);

  bool on() const { return on_; }

  // The daemon's names, newest first: its own since 0.20, and the older ones Debian 12 has.
  struct Daemon {
    const char* service;
    const char* path;
    const char* interface;
  };
  static const Daemon daemons[2];

 Q_SIGNALS:
  void onChanged();

 private Q_SLOTS:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void read(const Daemon& daemon);
  void set(bool on);
  QDBusConnection bus_;
  bool on_ = false;
};

}  // namespace Corvane
