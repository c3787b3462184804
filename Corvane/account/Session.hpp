#pragma once

#include "AuthService.hpp"
#include "SignInState.hpp"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class QSettings;

namespace Corvane {

// The application's view of whether the user is signed in, over the backend client's sign-in
// state; it holds no token and asks the state on every read. Without that state it reads the
// `held` flag, which nothing sets. Beside it, the choice to use the studio on this computer
// without an account, kept in the application's settings ("account/localUse") and read when the
// session is made; and whether this copy has a hosted service to sign in to. Main thread only.
class Session : public SignInState {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at start")
  Q_PROPERTY(QString email READ emailText NOTIFY signedInChanged)
  Q_PROPERTY(Corvane::AuthService* auth READ auth CONSTANT)
 public:
  explicit Session(AuthService* auth, std::optional<QString> heldEmail = std::nullopt, QObject* parent = nullptr);
  // Over the sign-in state, the local-use choice kept in `choices` (none: kept for this run only)
  // and whether this copy names a hosted service.
  Session(AuthService* auth, QSettings* choices, bool hostedService, QObject* parent = nullptr);

  bool isSignedIn() const override;
  bool localUse() const override { return localUse_; }
  bool hasHostedService() const override { return hostedService_; }
  std::optional<QString> email() const;
  QString emailText() const { return email().value_or(QString()); }
  AuthService* auth() const { return auth_; }

  // Chooses local use and keeps the choice; the studio opens without an account.
  Q_INVOKABLE void useLocally();
  // Signs out through the sign-in state (which then reads signed out), or drops `held`. A local
  // use chosen before stays: the studio stays open.
  QCoro::Task<> signOut();

  static const QString localUseKey;
  // Whether `choices` keeps local use chosen: only a kept true counts.
  static bool keptLocalUse(QSettings* choices);

 private:
  QPointer<AuthService> auth_;
  bool hasAuth_;
  bool held_ = false;
  std::optional<QString> heldEmail_;
  QSettings* choices_ = nullptr;
  bool localUse_ = false;
  bool hostedService_ = true;
};

}  // namespace Corvane
