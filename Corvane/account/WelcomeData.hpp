#pragma once

#include "AuthService.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class Session;

// The sign-in card's model: one e-mail and password form in three modes (sign in, create an
// account, confirm the address with a six-digit code), a four-state status, field checks before
// anything is sent, and every failure turned into one plain sentence. It never navigates: a
// sign-in makes the session read signed in and the screens follow. The password is held only
// until the sign-in it belongs to ends, and goes nowhere but to the sign-in service. Beside the
// form, the card offers local use (`pressUseLocally`), which the session keeps; a copy without a
// hosted service offers only that.
class WelcomeData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::AuthService* auth READ auth WRITE setAuth NOTIFY authChanged)
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
  Q_PROPERTY(bool hostedService READ hostedService NOTIFY sessionChanged)
  Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
  Q_PROPERTY(bool working READ working NOTIFY stateChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  Q_PROPERTY(bool submitted READ submitted NOTIFY submittedChanged)
  Q_PROPERTY(QString emailProblem READ emailProblemText NOTIFY problemsChanged)
  Q_PROPERTY(QString passwordProblem READ passwordProblemText NOTIFY problemsChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
  Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY modeChanged)
  Q_PROPERTY(QString linkTitle READ linkTitle NOTIFY modeChanged)
  Q_PROPERTY(QString passwordPrompt READ passwordPrompt NOTIFY modeChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  enum class Mode { signIn, create, code };
  enum class StateKind { ready, working, notice, failed };
  struct State {
    StateKind kind = StateKind::ready;
    QString text;
    bool operator==(const State&) const = default;
  };

  // The window makes one each time it shows the welcome screen, over the service in use.
  explicit WelcomeData(QObject* parent = nullptr) : WelcomeData(nullptr, parent) {}
  explicit WelcomeData(AuthService* auth, QObject* parent = nullptr);

  // The sign-in service: the one given, else the session's.
  AuthService* auth() const;
  void setAuth(AuthService* auth);
  // The application's session, which keeps the local-use choice and says whether this copy has
  // a hosted service (without one, it counts as having one).
  Session* session() const;
  void setSession(Session* session);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);
  bool hostedService() const;
  // Whether the computer reaches the network (the system's reachability unless given): a
  // failure without an answer reads "offline" only while it does not.
  void setOnline(std::function<bool()> online) { online_ = std::move(online); }

  Mode mode() const { return mode_; }
  const State& state() const { return state_; }
  const QString& email() const { return email_; }
  const QString& password() const { return password_; }
  const QString& code() const { return code_; }
  bool submitted() const { return submitted_; }
  void setEmail(const QString& email);
  void setPassword(const QString& password);
  void setCode(const QString& code);

  std::optional<QString> emailProblem() const;
  std::optional<QString> passwordProblem() const;

  QCoro::Task<> submit();
  void switchMode();
  QCoro::Task<> sendCode();
  QCoro::Task<> sendPasswordReset();

  // The views' presses: each starts its operation on the main thread and returns at once.
  Q_INVOKABLE void pressSubmit();
  Q_INVOKABLE void pressSwitchMode() { switchMode(); }
  Q_INVOKABLE void pressSendCode();
  Q_INVOKABLE void pressSendPasswordReset();
  // "Use Corvane on this computer": the studio opens without an account.
  Q_INVOKABLE void pressUseLocally();

  // An error to its reason, and a reason to the user's sentence. No answer at all ("network")
  // says the computer is offline only when it is; else the service could not be reached.
  static QString reason(const AuthFailure& failure);
  static QString message(const QString& reason, bool online = false);

  QString modeName() const;
  QString stateName() const;
  QString stateText() const { return state_.text; }
  bool working() const { return state_.kind == StateKind::working; }
  QString emailProblemText() const { return emailProblem().value_or(QString()); }
  QString passwordProblemText() const { return passwordProblem().value_or(QString()); }
  QString heading() const;
  QString primaryTitle() const;
  QString linkTitle() const;
  QString passwordPrompt() const;
  QVariantMap texts() const;

 Q_SIGNALS:
  void authChanged();
  void sessionChanged();
  void headingChanged();
  void modeChanged();
  void stateChanged();
  void emailChanged();
  void passwordChanged();
  void codeChanged();
  void submittedChanged();
  void problemsChanged();

 private:
  enum class Flow { signIn, signUp };
  QCoro::Task<> signIn();
  QCoro::Task<> create();
  QCoro::Task<> confirm();
  // Asks the service to e-mail the address (a new code, a reset link); the notice on success.
  using Mail = QCoro::Task<AuthService::Result<void>> (AuthService::*)(QString);
  QCoro::Task<> mailOut(Mail mail, QString notice);
  void fail(const QString& reason, std::optional<Flow> flow);
  void forgetPassword();
  void setMode(Mode mode);
  void setState(State state);
  void setSubmitted(bool submitted);
  // The address as it is sent: without white space at either end.
  QString address() const { return email_.trimmed(); }

  QPointer<AuthService> auth_;
  QPointer<Session> session_;
  std::function<bool()> online_;
  Mode mode_ = Mode::signIn;
  State state_;
  QString email_;
  QString password_;
  QString code_;
  bool submitted_ = false;
};

}  // namespace Corvane
