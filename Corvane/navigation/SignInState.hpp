#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// What the router reads of the sign-in session: whether someone is signed in, and when that
// changes.
class SignInState : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY signedInChanged)
 public:
  using QObject::QObject;
  virtual bool isSignedIn() const = 0;
 signals:
  void signedInChanged();
};

}  // namespace Corvane
