#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// What the router and the screens read of the sign-in session: whether someone is signed in,
// whether the studio is used on this computer without an account, whether this copy has a hosted
// service at all, and when any of it changes (`signedInChanged`).
//
// A place that starts a hosted job asks `isSignedIn` before it sends anything. While it is false
// it sends nothing and shows `NavigationTexts::needsAccount` with a "Sign in" button that calls
// `AppRouter::askSignIn()` (the QML view `NeedsAccount` is exactly that), or, without a hosted
// service, `NavigationTexts::noHostedService` alone.
class SignInState : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY signedInChanged)
  Q_PROPERTY(bool localUse READ localUse NOTIFY signedInChanged)
  Q_PROPERTY(bool opensStudio READ opensStudio NOTIFY signedInChanged)
  Q_PROPERTY(bool hasHostedService READ hasHostedService CONSTANT)
 public:
  using QObject::QObject;
  virtual bool isSignedIn() const = 0;
  // The user chose to use the studio on this computer. The choice stays while someone is signed
  // in, so that signing out returns to it.
  virtual bool localUse() const { return false; }
  // This copy names a hosted service to sign in to.
  virtual bool hasHostedService() const { return true; }
  // The studio opens (rather than the sign-in card) when someone is signed in or local use was
  // chosen.
  bool opensStudio() const { return isSignedIn() || localUse(); }
 Q_SIGNALS:
  // The sign-in state or the local-use choice changed.
  void signedInChanged();
};

}  // namespace Corvane
