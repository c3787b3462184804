#pragma once

#include "AuthService.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// What the window's views reach of the account: the sign-in service in use, none until the
// backend client's sign-in facade is given (`use`).
class Account : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(Corvane::AuthService* auth READ auth NOTIFY authChanged)
 public:
  static Account* shared();
  static Account* create(QQmlEngine*, QJSEngine*);

  AuthService* auth() const { return auth_; }
  void use(AuthService* auth);

 Q_SIGNALS:
  void authChanged();

 private:
  using QObject::QObject;
  QPointer<AuthService> auth_;
};

}  // namespace Corvane
