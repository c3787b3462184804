#pragma once

#include "AuthFailure.hpp"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// What the account screens use of the backend client's sign-in facade: its sign-in state, kept on
// the main thread, and the e-mail operations. Calls resume on the main thread.
class AuthService : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  enum class SignInAnswer { signedIn, mfaRequired };
  template <typename T>
  using Result = std::expected<T, AuthFailure>;

  using QObject::QObject;

  virtual bool isSignedIn() const = 0;
  // The signed-in user's address; none without a user or when the user has none.
  virtual std::optional<QString> email() const = 0;

  virtual QCoro::Task<Result<SignInAnswer>> signIn(QString email, QString password) = 0;
  // Creates the account (no locale is given: the client sends that of the application's first
  // language); when the service answers with a session it starts.
  virtual QCoro::Task<Result<void>> signUp(QString email, QString password) = 0;
  virtual QCoro::Task<Result<void>> verifyEmail(QString code, QString email) = 0;
  virtual QCoro::Task<Result<void>> resendVerification(QString email) = 0;
  virtual QCoro::Task<Result<void>> requestPasswordReset(QString email) = 0;
  // Revokes and forgets the session; never fails.
  virtual QCoro::Task<> signOut() = 0;

 Q_SIGNALS:
  // The sign-in state changed: a session started, was refreshed or ended.
  void stateChanged();
};

}  // namespace Corvane
