#pragma once

#include <QObject>

namespace Corvane {

// What the router reads of the sign-in session: whether someone is signed in, and when that
// changes.
class SignInState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool isSignedIn() const = 0;
 signals:
  void signedInChanged();
};

}  // namespace Corvane
