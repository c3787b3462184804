#include "Session.hpp"

#include "AuthService.hpp"

namespace Corvane {

Session::Session(AuthService* auth, std::optional<QString> heldEmail, QObject* parent)
    : SignInState(parent), auth_(auth), hasAuth_(auth != nullptr), heldEmail_(std::move(heldEmail)) {
  if (auth_) connect(auth_, &AuthService::stateChanged, this, &SignInState::signedInChanged);
}

bool Session::isSignedIn() const {
  if (hasAuth_) return auth_ && auth_->isSignedIn();
  return held_;
}

std::optional<QString> Session::email() const {
  if (hasAuth_) return auth_ ? auth_->email() : std::nullopt;
  return held_ ? heldEmail_ : std::nullopt;
}

QCoro::Task<> Session::signOut() {
  if (!hasAuth_) {
    if (held_) {
      held_ = false;
      Q_EMIT signedInChanged();
    }
    co_return;
  }
  QPointer<AuthService> auth = auth_;
  if (auth) co_await auth->signOut();
}

}  // namespace Corvane
