#pragma once

#include "AuthService.hpp"
#include "SignInState.hpp"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The application's view of whether the user is signed in, over the backend client's sign-in
// state; it holds no token and asks the state on every read. Without that state it reads the
// `held` flag, which nothing sets. Main thread only.
class Session : public SignInState {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at start")
  Q_PROPERTY(QString email READ emailText NOTIFY signedInChanged)
 public:
  explicit Session(AuthService* auth, std::optional<QString> heldEmail = std::nullopt, QObject* parent = nullptr);

  bool isSignedIn() const override;
  std::optional<QString> email() const;
  QString emailText() const { return email().value_or(QString()); }
  AuthService* auth() const { return auth_; }

  // Signs out through the sign-in state (which then reads signed out), or drops `held`.
  QCoro::Task<> signOut();

 private:
  QPointer<AuthService> auth_;
  bool hasAuth_;
  bool held_ = false;
  std::optional<QString> heldEmail_;
};

}  // namespace Corvane
