/*
 * Answers from the sign-in service when it was made with one, and from `held_` otherwise. The
 * local-use choice is separate: it survives signing out, and choosing it also emits
 * `signedInChanged`.
 */
#include "Session.hpp"

#include "AuthService.hpp"

#include <QSettings>

namespace Corvane {

const QString Session::localUseKey = QStringLiteral("account/localUse");

// `hasAuth_` remembers that a service was given even after `auth_` turns null with its
// destruction; the session then reads signed out instead of falling back to `held_`.
Session::Session(AuthService* auth, std::optional<QString> heldEmail, QObject* parent)
    : SignInState(parent), auth_(auth), hasAuth_(auth != nullptr), heldEmail_(std::move(heldEmail)) {
  if (auth_) connect(auth_, &AuthService::stateChanged, this, &SignInState::signedInChanged);
}

Session::Session(AuthService* auth, QSettings* choices, bool hostedService, QObject* parent)
    : Session(auth, std::nullopt, parent) {
  choices_ = choices;
  hostedService_ = hostedService;
  localUse_ = keptLocalUse(choices_);
}

bool Session::keptLocalUse(QSettings* choices) {
  // Anything but a kept true in the file is no choice.
  if (!choices) return false;
  const QVariant kept = choices->value(localUseKey);
  // An INI file gives the value back as text, so "true" counts as well as a real bool; "1" does
  // not.
  return kept.typeId() == QMetaType::Bool ? kept.toBool() : kept.toString() == QStringLiteral("true");
}

bool Session::isSignedIn() const {
  if (hasAuth_) return auth_ && auth_->isSignedIn();
  return held_;
}

std::optional<QString> Session::email() const {
  if (hasAuth_) return auth_ ? auth_->email() : std::nullopt;
  return held_ ? heldEmail_ : std::nullopt;
}

void Session::useLocally() {
  if (choices_) {
    choices_->setValue(localUseKey, true);
    // Written out at once, so the choice does not depend on a later orderly exit.
    choices_->sync();
  }
  if (localUse_) return;
  localUse_ = true;
  Q_EMIT signedInChanged();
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

#include "moc_Session.cpp"
