/*
 * Turns a press on the sign-in card into a request and its outcome into a state: a coroutine
 * checks the fields, sets the state to working, awaits the service and then sets what the card
 * shows. submit, sendCode and sendPasswordReset return at once while the state is working, so they
 * do not overlap. Setters signal only on a real change, and the problem and heading getters
 * compute their value on each read from the fields, the mode and the session. Failures that carry
 * a reason meet in fail(), which picks the event and the sentence.
 */
#include "WelcomeData.hpp"

#include "AccountTexts.hpp"
#include "Checks.hpp"
#include "Connection.hpp"
#include "Events.hpp"
#include "Session.hpp"

#include <QTextBoundaryFinder>
#include <QVariantMap>
#include <array>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString way = u"email"_s;

// User-perceived characters.
int graphemes(const QString& text) {
  // The finder starts at 0 and returns -1 past the last boundary, so an empty text counts 0. An e
  // followed by a combining accent is two QChars but counts once.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

// QCoro tasks start running when called, so the work is already under way here. The context ties
// the empty callback to the card's life but does not stop the coroutine, which is why the
// operations guard themselves with a QPointer.
void detach(QCoro::Task<> task, QObject* context) {
  QCoro::connect(std::move(task), context, [] {});
}

}  // namespace

WelcomeData::WelcomeData(AuthService* auth, QObject* parent) : QObject(parent), auth_(auth) {
  // heading() depends on both the mode and the session's hosted service, so either change has to
  // signal it, or a bound heading would keep its old text.
  connect(this, &WelcomeData::modeChanged, this, &WelcomeData::headingChanged);
  connect(this, &WelcomeData::sessionChanged, this, &WelcomeData::headingChanged);
}

AuthService* WelcomeData::auth() const {
  if (auth_) return auth_;
  return session_ ? session_->auth() : nullptr;
}

void WelcomeData::setAuth(AuthService* auth) {
  if (auth_ == auth) return;
  auth_ = auth;
  Q_EMIT authChanged();
}

void WelcomeData::setSession(Session* session) {
  if (session_ == session) return;
  session_ = session;
  Q_EMIT sessionChanged();
  // Without a service of its own, auth() answers with the session's, so a new session changes that
  // property too.
  if (!auth_) Q_EMIT authChanged();
}

Session* WelcomeData::session() const { return session_; }
QObject* WelcomeData::sessionObject() const { return session_; }
void WelcomeData::setSessionObject(QObject* session) { setSession(qobject_cast<Session*>(session)); }

bool WelcomeData::hostedService() const { return !session_ || session_->hasHostedService(); }

void WelcomeData::setEmail(const QString& email) {
  if (email_ == email) return;
  email_ = email;
  Q_EMIT emailChanged();
  Q_EMIT problemsChanged();
}

void WelcomeData::setPassword(const QString& password) {
  if (password_ == password) return;
  password_ = password;
  Q_EMIT passwordChanged();
  Q_EMIT problemsChanged();
}

void WelcomeData::setCode(const QString& code) {
  if (code_ == code) return;
  code_ = code;
  Q_EMIT codeChanged();
}

void WelcomeData::setMode(Mode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  Q_EMIT modeChanged();
}

// Compares kind and text. The same failure twice still signals when working comes between, but two
// reset presses in a row with a bad address give one signal, as the second state equals the first.
void WelcomeData::setState(State state) {
  if (state_ == state) return;
  state_ = std::move(state);
  Q_EMIT stateChanged();
}

void WelcomeData::setSubmitted(bool submitted) {
  if (submitted_ == submitted) return;
  submitted_ = submitted;
  Q_EMIT submittedChanged();
  Q_EMIT problemsChanged();
}

// Silent until a submit has been tried, so a half-typed address shows no complaint. Checks the
// trimmed text, the same that is sent: spaces around a good address are no problem.
std::optional<QString> WelcomeData::emailProblem() const {
  if (!submitted_) return std::nullopt;
  const QString typed = address();
  if (typed.isEmpty()) return QString(AccountTexts::enterEmail);
  if (!Checks::isEmail(typed)) return QString(AccountTexts::notAnEmail);
  return std::nullopt;
}

std::optional<QString> WelcomeData::passwordProblem() const {
  if (!submitted_) return std::nullopt;
  if (password_.isEmpty()) return QString(AccountTexts::enterPassword);
  if (graphemes(password_) < 8) return QString(AccountTexts::shortPassword);
  return std::nullopt;
}

QCoro::Task<> WelcomeData::submit() {
  if (working()) co_return;
  if (mode_ == Mode::code) {
    co_await confirm();
    co_return;
  }
  // Comes before the checks: both return nothing while submitted_ is false, and empty fields would
  // go through to the service.
  setSubmitted(true);
  if (emailProblem() || passwordProblem()) co_return;
  setState({StateKind::working, {}});
  // The card may be gone when these return, so nothing here may touch a member after them.
  if (mode_ == Mode::signIn)
    co_await signIn();
  else
    co_await create();
}

QCoro::Task<> WelcomeData::signIn() {
  // The card can be destroyed while the request is out. Resuming then leaves this dangling, so
  // self is tested after each await before a member is touched.
  QPointer<WelcomeData> self(this);
  // The local hides the method of the same name, hence this->. A QPointer also turns null if the
  // service is destroyed during an await.
  QPointer<AuthService> auth = this->auth();
  Events::signInStarted(way);
  const QString sentAddress = address();
  const QString sentPassword = password_;
  if (!auth) {
    fail(u"refused"_s, Flow::signIn);
    co_return;
  }
  const auto answer = co_await auth->signIn(sentAddress, sentPassword);
  if (!self) co_return;
  if (answer && *answer == AuthService::SignInAnswer::signedIn) {
    Events::signInFinished(way);
    forgetPassword();
    co_return;
  }
  if (answer) {
    fail(u"second_factor"_s, Flow::signIn);
    co_return;
  }
  // Tested on the raw code, since reason() does not know it and would give refused. No failure is
  // shown: the card moves to the code step and keeps the password, which confirm() signs in with.
  if (answer.error().code == u"email_not_confirmed"_s) {
    if (auth) (void)co_await auth->resendVerification(sentAddress);
    if (!self) co_return;
    setMode(Mode::code);
    setCode({});
    setState({StateKind::ready, {}});
    co_return;
  }
  fail(reason(answer.error()), Flow::signIn);
}

QCoro::Task<> WelcomeData::create() {
  QPointer<WelcomeData> self(this);
  QPointer<AuthService> auth = this->auth();
  Events::signUpStarted(way);
  if (!auth) {
    fail(u"refused"_s, Flow::signUp);
    co_return;
  }
  const auto created = co_await auth->signUp(address(), password_);
  if (!self) co_return;
  if (!created) {
    fail(reason(created.error()), Flow::signUp);
    co_return;
  }
  // The password stays for the sign-in once the address is confirmed.
  setMode(Mode::code);
  setCode({});
  setState({StateKind::ready, {}});
}

QCoro::Task<> WelcomeData::confirm() {
  // Anything but a digit is dropped first, so 123 456 and 123-456 both pass as 123456, while 12345
  // fails below with no request and no event.
  QString digits;
  for (const QChar c : code_)
    if (c.isDigit()) digits.append(c);
  if (digits.size() != 6) {
    fail(u"wrong_code"_s, std::nullopt);
    co_return;
  }
  QPointer<WelcomeData> self(this);
  QPointer<AuthService> auth = this->auth();
  setState({StateKind::working, {}});
  if (!auth) {
    fail(u"refused"_s, Flow::signUp);
    co_return;
  }
  // Taken once, so that the confirmed address is also the one signed in with, whatever the fields
  // hold by then.
  const QString sentAddress = address();
  const QString sentPassword = password_;
  const auto verified = co_await auth->verifyEmail(digits, sentAddress);
  if (!self) co_return;
  if (!verified) {
    fail(reason(verified.error()), Flow::signUp);
    co_return;
  }
  if (!auth) {
    fail(u"refused"_s, Flow::signUp);
    co_return;
  }
  // Confirming the address is followed by a real sign-in; the sign-up counts as finished only when
  // that succeeds.
  const auto answer = co_await auth->signIn(sentAddress, sentPassword);
  if (!self) co_return;
  if (!answer) {
    fail(reason(answer.error()), Flow::signUp);
  } else if (*answer == AuthService::SignInAnswer::mfaRequired) {
    fail(u"second_factor"_s, Flow::signUp);
  } else {
    Events::signUpFinished(way);
    forgetPassword();
  }
}

QCoro::Task<> WelcomeData::sendCode() {
  if (working()) co_return;
  co_await mailOut(&AuthService::resendVerification, AccountTexts::codeSent);
}

QCoro::Task<> WelcomeData::sendPasswordReset() {
  if (working()) co_return;
  if (!Checks::isEmail(address())) {
    setState({StateKind::failed, AccountTexts::resetNeedsEmail});
    co_return;
  }
  co_await mailOut(&AuthService::requestPasswordReset, AccountTexts::resetSent);
}

// The mail argument picks the service method, so both requests share one path. The notice is taken
// by value because the coroutine's frame must own it across the await.
QCoro::Task<> WelcomeData::mailOut(Mail mail, QString notice) {
  QPointer<WelcomeData> self(this);
  QPointer<AuthService> auth = this->auth();
  setState({StateKind::working, {}});
  if (!auth) {
    fail(u"refused"_s, std::nullopt);
    co_return;
  }
  const QString to = address();
  const auto sent = co_await (auth.data()->*mail)(to);
  if (!self) co_return;
  if (sent)
    setState({StateKind::notice, notice});
  else
    fail(reason(sent.error()), std::nullopt);
}

void WelcomeData::switchMode() {
  setMode(mode_ == Mode::signIn ? Mode::create : Mode::signIn);
  setState({StateKind::ready, {}});
  setSubmitted(false);
  // Another mode is another sign-in: the password typed for the last one is not kept.
  setPassword({});
}

void WelcomeData::forgetPassword() {
  // The sign-in it was typed for has ended: the password is not kept, and the emptied field is
  // no problem to show.
  setSubmitted(false);
  setPassword({});
}

void WelcomeData::fail(const QString& reason, std::optional<Flow> flow) {
  // An empty flow equals neither value, so a failed mail-out or a miscounted code records no
  // event.
  if (flow == Flow::signUp) Events::signUpFailed(way, reason);
  if (flow == Flow::signIn) Events::signInFailed(way, reason);
  if (reason == u"signup_failed"_s) setMode(Mode::signIn);
  const bool online = online_ ? online_() : Connection::shared().isOnline();
  setState({StateKind::failed, message(reason, online)});
}

QString WelcomeData::reason(const AuthFailure& failure) {
  if (!failure.code) return u"refused"_s;
  // Tested before the list: an unanswered request can carry a code such as network_error, which is
  // not listed and would end as refused.
  if (failure.network) return u"network"_s;
  // The 11 must match the entries: a smaller number does not compile, and a larger one leaves
  // empty strings that an empty code would match.
  static const std::array<QString, 11> known = {
      u"invalid_credentials"_s, u"signup_failed"_s,        u"rate_limited"_s,  u"account_locked"_s,
      u"password_too_short"_s,  u"password_breached"_s,    u"invalid_token"_s, u"token_expired"_s,
      u"token_used"_s,          u"max_attempts_exceeded"_s, u"keychain_unavailable"_s};
  for (const auto& code : known)
    if (*failure.code == code) return code;
  return u"refused"_s;
}

QString WelcomeData::message(const QString& reason, bool online) {
  using namespace AccountTexts;
  if (reason == u"network"_s) return online ? unreachable : offline;
  if (reason == u"rate_limited"_s || reason == u"account_locked"_s) return tooManyTries;
  if (reason == u"invalid_credentials"_s) return noMatch;
  if (reason == u"signup_failed"_s) return hasAccount;
  if (reason == u"password_too_short"_s || reason == u"password_breached"_s) return weakPassword;
  if (reason == u"invalid_token"_s || reason == u"wrong_code"_s) return wrongCode;
  if (reason == u"token_expired"_s || reason == u"token_used"_s || reason == u"max_attempts_exceeded"_s)
    return codeGone;
  // The sign-in was answered, but the desktop's keyring (the Secret Service) would not store it.
  if (reason == u"keychain_unavailable"_s) return keyringRefused;
  // The reasons refused and second_factor have no line of their own and end here.
  return didNotGoThrough;
}

void WelcomeData::pressSubmit() { detach(submit(), this); }
void WelcomeData::pressSendCode() { detach(sendCode(), this); }
void WelcomeData::pressSendPasswordReset() { detach(sendPasswordReset(), this); }

void WelcomeData::pressUseLocally() {
  if (session_) session_->useLocally();
}

QString WelcomeData::modeName() const {
  // No default, so a compiler can warn when a new mode has no name here. These strings are what
  // the mode property gives QML, whatever the enumerators are called.
  switch (mode_) {
    case Mode::signIn:
      return u"signIn"_s;
    case Mode::create:
      return u"create"_s;
    case Mode::code:
      return u"code"_s;
  }
  return {};
}

QString WelcomeData::stateName() const {
  switch (state_.kind) {
    case StateKind::ready:
      return u"ready"_s;
    case StateKind::working:
      return u"working"_s;
    case StateKind::notice:
      return u"notice"_s;
    case StateKind::failed:
      return u"failed"_s;
  }
  return {};
}

QString WelcomeData::heading() const {
  using namespace AccountTexts;
  if (!hostedService()) return headingLocal;
  return mode_ == Mode::signIn ? headingSignIn : mode_ == Mode::create ? headingCreate : headingCode;
}

QString WelcomeData::primaryTitle() const {
  using namespace AccountTexts;
  // Qualified in spite of the using line: inside the class, signIn and confirm would name its
  // coroutines.
  return mode_ == Mode::signIn   ? AccountTexts::signIn
         : mode_ == Mode::create ? AccountTexts::createAccount
                                 : AccountTexts::confirm;
}

QString WelcomeData::linkTitle() const {
  using namespace AccountTexts;
  return mode_ == Mode::signIn ? linkSignIn : mode_ == Mode::create ? linkCreate : linkCode;
}

QString WelcomeData::passwordPrompt() const {
  return mode_ == Mode::create ? AccountTexts::newPasswordPrompt : AccountTexts::passwordPrompt;
}

QVariantMap WelcomeData::texts() const {
  using namespace AccountTexts;
  // Constants only, as the property is CONSTANT and has no change signal; texts that follow the
  // mode have properties of their own.
  return {{u"explanation"_s, QString(explanation)},
          {u"legal"_s, QString(legal)},
          {u"codeLine"_s, QString(codeLine)},
          {u"codeLabel"_s, QString(codeLabel)},
          {u"codePrompt"_s, QString(codePrompt)},
          {u"emailLabel"_s, QString(emailLabel)},
          {u"emailPrompt"_s, QString(emailPrompt)},
          {u"passwordLabel"_s, QString(passwordLabel)},
          {u"forgotPassword"_s, QString(forgotPassword)},
          {u"sendNewCode"_s, QString(sendNewCode)},
          {u"headline"_s, QString(headline)},
          {u"paragraph"_s, QString(paragraph)},
          {u"pointSound"_s, QString(pointSound)},
          {u"pointWords"_s, QString(pointWords)},
          {u"pointClips"_s, QString(pointClips)},
          {u"useLocally"_s, QString(useLocally)},
          {u"localLine"_s, QString(localLine)},
          {u"noHostedService"_s, QString(noHostedService)}};
}

}  // namespace Corvane

#include "moc_WelcomeData.cpp"
