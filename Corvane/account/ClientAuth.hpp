#pragma once

#include "AuthService.hpp"

#include <functional>
#include <memory>
#include <string>

namespace Tandry {
class Auth;
class AuthState;
class TandryClient;
}  // namespace Tandry

namespace Corvane {

// The sign-in service over the backend client's sign-in facade. Its sign-in state follows the
// facade's, copied onto the main thread whenever the client reports a change; every operation runs
// on the client's executor and resumes on the main thread. Failures keep the service's short code
// and whether no answer came; anything else that goes wrong is a failure without a code. Made over
// a client to come, it reads signed out until `begin` or its first operation makes the client.
class ClientAuth : public AuthService {
  Q_OBJECT
 public:
  explicit ClientAuth(std::shared_ptr<Tandry::Auth> auth, QObject* parent = nullptr);
  // Over the client's sign-in facade.
  explicit ClientAuth(const std::shared_ptr<Tandry::TandryClient>& client, QObject* parent = nullptr);
  // Over the client `client` makes when it is first needed.
  explicit ClientAuth(std::function<std::shared_ptr<Tandry::TandryClient>()> client, QObject* parent = nullptr);
  ~ClientAuth() override;

  // Makes the client, where it is still to come, and follows its sign-in state from then. Once.
  void begin();

  bool isSignedIn() const override { return signedIn_; }
  std::optional<QString> email() const override { return email_; }

  QCoro::Task<Result<SignInAnswer>> signIn(QString email, QString password) override;
  QCoro::Task<Result<void>> signUp(QString email, QString password) override;
  QCoro::Task<Result<void>> verifyEmail(QString code, QString email) override;
  QCoro::Task<Result<void>> resendVerification(QString email) override;
  QCoro::Task<Result<void>> requestPasswordReset(QString email) override;
  QCoro::Task<> signOut() override;

 private:
  // Watches the facade's sign-in state and copies it.
  void watch(std::shared_ptr<Tandry::Auth> auth);
  // Copies the client's sign-in state; tells of a change. On the main thread.
  void follow();

  std::function<std::shared_ptr<Tandry::TandryClient>()> client_;

  std::shared_ptr<Tandry::Auth> auth_;
  std::shared_ptr<Tandry::AuthState> state_;
  std::string signedInWatch_;
  std::string userWatch_;
  bool signedIn_ = false;
  std::optional<QString> email_;
};

}  // namespace Corvane
