/*
 * Decides once, at construction, whether the program updates itself, then mirrors the controller's
 * readiness in canCheck_, which gates the user's check. The controller is started only when
 * selfUpdating() accepts the identifier and key and a controller was given.
 */
#include "AppUpdater.hpp"

#include "UpdateController.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

namespace Corvane {

bool AppUpdater::selfUpdating(const QString& identifier, const QVariant& signingKey) {
  if (identifier != QStringLiteral("app.corvane.mac")) return false;
  // Tested before the conversion, since toString() would also turn a number such as 5 into text.
  if (signingKey.typeId() != QMetaType::QString) return false;
  return !signingKey.toString().trimmed().isEmpty();
}

AppUpdater::AppUpdater(const QString& identifier, const QVariant& signingKey, UpdateController* controller,
                       QObject* parent)
    : QObject(parent), on_(selfUpdating(identifier, signingKey) && controller), controller_(controller) {
  if (!on_) return;
  controller_->startUpdater();
  // Read directly once, because the connection below brings only the changes signalled after it is
  // made.
  setCanCheck(controller_->canCheckForUpdates());
  connect(controller_, &UpdateController::canCheckForUpdatesChanged, this,
          [this] { setCanCheck(on_ && controller_ && controller_->canCheckForUpdates()); });
}

AppUpdater& AppUpdater::shared() {
  // No update signing key and no update framework on this system.
  static AppUpdater* made =
      new AppUpdater(QGuiApplication::desktopFileName(), QVariant(), nullptr, QCoreApplication::instance());
  return *made;
}

void AppUpdater::checkForUpdates() {
  if (canCheck_ && controller_) controller_->checkForUpdates();
}

void AppUpdater::setCanCheck(bool can) {
  if (canCheck_ == can) return;
  canCheck_ = can;
  Q_EMIT canCheckForUpdatesChanged();
}

}  // namespace Corvane

#include "moc_AppUpdater.cpp"
