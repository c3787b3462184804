#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Corvane {

class UpdateController;

// The "Check for Updates…" command's state. Self-updating is on only for the release build
// ("app.corvane.mac") that carries an update signing key, and only with an update framework;
// there is none on this system, so the command stays disabled and nothing is downloaded.
class AppUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
 public:
  // `identifier` is the program's application identifier, `signingKey` the update key it
  // carries (anything but a non-blank text counts as none); `controller` is the framework's, or
  // none.
  AppUpdater(const QString& identifier, const QVariant& signingKey, UpdateController* controller = nullptr,
             QObject* parent = nullptr);

  // This program's own, over its identifier and no update framework; made on first use.
  static AppUpdater& shared();

  static bool selfUpdating(const QString& identifier, const QVariant& signingKey);

  bool isOn() const { return on_; }
  bool canCheckForUpdates() const { return canCheck_; }
  // The user's check; nothing happens while the command is disabled.
  Q_INVOKABLE void checkForUpdates();

 Q_SIGNALS:
  void canCheckForUpdatesChanged();

 private:
  void setCanCheck(bool can);

  bool on_ = false;
  bool canCheck_ = false;
  QPointer<UpdateController> controller_;
};

}  // namespace Corvane
