/*
 * Copies the SDK's sign-in state to the main thread and offers its operations as coroutines that
 * resume there. `watch` stores the facade, registers two observers and makes a first copy through
 * `follow`; later notifications queue further copies. Each operation calls `begin` first, so a
 * client still to come is made then, and runs the SDK's task through `onMain`. Errors and
 * exceptions become an `AuthFailure`, except in `signOut`, which drops them and copies the state
 * again.
 */
#include "ClientAuth.hpp"

#include "SdkTask.hpp"
#include "Tandry/Auth/Auth.hpp"
#include "Tandry/Client/TandryClient.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace Corvane {

namespace {

using Property = Tandry::AuthState::Property;

AuthFailure failureOf(const Tandry::TandryError& error) {
  return {QString::fromStdString(error.code), error.isNetworkError()};
}

// The answer of an operation that gives nothing back.
template <typename T>
AuthService::Result<void> done(const std::expected<T, Tandry::TandryError>& answer) {
  if (!answer) return std::unexpected(failureOf(answer.error()));
  return {};
}

}  // namespace

ClientAuth::ClientAuth(std::shared_ptr<Tandry::Auth> auth, QObject* parent) : AuthService(parent) {
  watch(std::move(auth));
}

ClientAuth::ClientAuth(const std::shared_ptr<Tandry::TandryClient>& client, QObject* parent)
    : ClientAuth(client->auth(), parent) {}

ClientAuth::ClientAuth(std::function<std::shared_ptr<Tandry::TandryClient>()> client, QObject* parent)
    : AuthService(parent), client_(std::move(client)) {}

ClientAuth::~ClientAuth() {
  // No state means `watch` never ran, so there are no observers to remove.
  if (!state_) return;
  state_->stopObserving(signedInWatch_);
  state_->stopObserving(userWatch_);
}

void ClientAuth::begin() {
  // Does nothing once a facade is set or when there is no maker, which lets every operation call
  // it first.
  if (auth_ || !client_) return;
  // The maker is taken out of `client_` before it runs, so a nested `begin` cannot make a second
  // client.
  const auto client = std::exchange(client_, nullptr)();
  watch(client->auth());
}

void ClientAuth::watch(std::shared_ptr<Tandry::Auth> auth) {
  auth_ = std::move(auth);
  state_ = auth_->state();
  // The client tells of changes on its own executor; the copy is made on the main thread.
  const QPointer<ClientAuth> self(this);
  // Runs off the main thread, so it just passes the pointer on; `self` is tested in the queued
  // call, on the thread where this object lives, and a notification arriving after its destruction
  // does nothing.
  auto changed = [self] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
          if (self) self->follow();
        },
        Qt::QueuedConnection);
  };
  signedInWatch_ = state_->observe(Property::isSignedIn, changed);
  userWatch_ = state_->observe(Property::user, changed);
  // Copied after the observers are in place: a change between the two steps is then either read
  // here or reported.
  follow();
}

void ClientAuth::follow() {
  const bool signedIn = state_->isSignedIn();
  std::optional<QString> email;
  if (signedIn)
    if (auto user = state_->user(); user && user->email) email = QString::fromStdString(*user->email);
  // Both observers may fire for one change, and a session refresh may alter neither value; the
  // second copy then finds nothing new and emits no signal.
  if (signedIn == signedIn_ && email == email_) return;
  signedIn_ = signedIn;
  email_ = std::move(email);
  Q_EMIT stateChanged();
}

QCoro::Task<AuthService::Result<AuthService::SignInAnswer>> ClientAuth::signIn(QString email, QString password) {
  begin();
  // This copy keeps the facade alive while the coroutine is suspended, even if this object is
  // destroyed; nothing after the await touches a member.
  const auto auth = auth_;
  try {
    auto asked = auth->signIn(email.toStdString(), password.toStdString());
    auto waiting = onMain(std::move(asked));
    auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(failureOf(answer.error()));
    // A correct password may still leave a second factor to give, which is an answer here and not
    // a failure.
    co_return answer->mfa() ? SignInAnswer::mfaRequired : SignInAnswer::signedIn;
  } catch (...) {
    // No code and `network` false: the caller sees that it failed, not why.
    co_return std::unexpected(AuthFailure{});
  }
}

QCoro::Task<AuthService::Result<void>> ClientAuth::signUp(QString email, QString password) {
  begin();
  const auto auth = auth_;
  try {
    auto asked = auth->signUp(email.toStdString(), password.toStdString(), std::nullopt);
    auto waiting = onMain(std::move(asked));
    co_return done(co_await std::move(waiting));
  } catch (...) {
    co_return std::unexpected(AuthFailure{});
  }
}

QCoro::Task<AuthService::Result<void>> ClientAuth::verifyEmail(QString code, QString email) {
  begin();
  const auto auth = auth_;
  Tandry::AuthAPI::VerifyEmailRequest request;
  request.code = code.toStdString();
  request.email = email.toStdString();
  try {
    auto asked = auth->email().verify(std::move(request));
    auto waiting = onMain(std::move(asked));
    co_return done(co_await std::move(waiting));
  } catch (...) {
    co_return std::unexpected(AuthFailure{});
  }
}

QCoro::Task<AuthService::Result<void>> ClientAuth::resendVerification(QString email) {
  begin();
  const auto auth = auth_;
  try {
    auto asked = auth->email().resendVerification(email.toStdString());
    auto waiting = onMain(std::move(asked));
    co_return done(co_await std::move(waiting));
  } catch (...) {
    co_return std::unexpected(AuthFailure{});
  }
}

QCoro::Task<AuthService::Result<void>> ClientAuth::requestPasswordReset(QString email) {
  begin();
  const auto auth = auth_;
  try {
    auto asked = auth->password().requestReset(email.toStdString());
    auto waiting = onMain(std::move(asked));
    co_return done(co_await std::move(waiting));
  } catch (...) {
    co_return std::unexpected(AuthFailure{});
  }
}

QCoro::Task<> ClientAuth::signOut() {
  begin();
  const auto auth = auth_;
  // This object may be gone when the coroutine resumes, and unlike the other operations this one
  // uses it again.
  QPointer<ClientAuth> self(this);
  try {
    // The session here always ends; whether the service heard of it changes nothing for the user.
    auto asked = auth->signOut();
    auto waiting = onMain(std::move(asked));
    (void)co_await std::move(waiting);
  } catch (...) {
  }
  // Copies the state now instead of waiting for the queued notification, so whoever awaited the
  // sign-out reads the current state.
  if (self) self->follow();
}

}  // namespace Corvane

#include "moc_ClientAuth.cpp"
