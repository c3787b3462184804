/*
 * Keeps the one account object that C++ and the QML engine share, and tells the views when its
 * sign-in service changes.
 */
#include "Account.hpp"

#include <QCoreApplication>
#include <QJSEngine>

namespace Corvane {

Account* Account::shared() {
  static Account* made = new Account(QCoreApplication::instance());
  return made;
}

Account* Account::create(QQmlEngine*, QJSEngine*) {
  Account* account = shared();
  // Keeps the engine from deleting an object that C++ callers of shared() also hold.
  QJSEngine::setObjectOwnership(account, QJSEngine::CppOwnership);
  return account;
}

void Account::use(AuthService* auth) {
  // Setting the service already in use emits nothing, so bindings are not evaluated again for no
  // change.
  if (auth_ == auth) return;
  auth_ = auth;
  Q_EMIT authChanged();
}

}  // namespace Corvane

#include "moc_Account.cpp"
