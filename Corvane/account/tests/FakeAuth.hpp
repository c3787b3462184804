#pragma once

// A sign-in service for tests: answers each operation from a script (success when none is
// scripted), records the calls, and can hold calls until released so that a test sees work
// running.
#include "AuthService.hpp"

#include <QStringList>
#include <coroutine>
#include <deque>
#include <vector>

namespace Corvane {

class FakeAuth : public AuthService {
 public:
  template <typename T>
  using Script = std::deque<Result<T>>;

  struct Call {
    QString operation;
    QStringList arguments;  // the password included, as the service would receive it
  };

  bool isSignedIn() const override { return signedIn; }
  std::optional<QString> email() const override { return userEmail; }

  void setSignedIn(bool in, std::optional<QString> address = std::nullopt) {
    signedIn = in;
    userEmail = in ? address : std::nullopt;
    Q_EMIT stateChanged();
  }

  QCoro::Task<Result<SignInAnswer>> signIn(QString email, QString password) override {
    calls.push_back({QStringLiteral("signIn"), {email, password}});
    co_await held();
    auto answer = next(signIns, Result<SignInAnswer>(SignInAnswer::signedIn));
    if (answer && *answer == SignInAnswer::signedIn) setSignedIn(true, email);
    co_return answer;
  }
  QCoro::Task<Result<void>> signUp(QString email, QString password) override {
    calls.push_back({QStringLiteral("signUp"), {email, password}});
    co_await held();
    co_return next(signUps, Result<void>());
  }
  QCoro::Task<Result<void>> verifyEmail(QString code, QString email) override {
    calls.push_back({QStringLiteral("verifyEmail"), {code, email}});
    co_await held();
    co_return next(verifies, Result<void>());
  }
  QCoro::Task<Result<void>> resendVerification(QString email) override {
    calls.push_back({QStringLiteral("resendVerification"), {email}});
    co_await held();
    co_return next(resends, Result<void>());
  }
  QCoro::Task<Result<void>> requestPasswordReset(QString email) override {
    calls.push_back({QStringLiteral("requestPasswordReset"), {email}});
    co_await held();
    co_return next(resets, Result<void>());
  }
  QCoro::Task<> signOut() override {
    calls.push_back({QStringLiteral("signOut"), {}});
    co_await held();
    setSignedIn(false);
  }

  QStringList operations() const {
    QStringList names;
    for (const auto& call : calls) names << call.operation;
    return names;
  }

  // Calls made while holding wait until `release()`.
  bool holding = false;
  void release() {
    auto waiting = std::exchange(parked, {});
    for (auto handle : waiting) handle.resume();
  }

  Script<SignInAnswer> signIns;
  Script<void> signUps, verifies, resends, resets;
  std::vector<Call> calls;

 private:
  struct Hold {
    FakeAuth* auth;
    bool await_ready() const noexcept { return !auth->holding; }
    void await_suspend(std::coroutine_handle<> handle) const { auth->parked.push_back(handle); }
    void await_resume() const noexcept {}
  };
  Hold held() { return {this}; }
  template <typename T>
  static Result<T> next(Script<T>& script, Result<T> otherwise) {
    if (script.empty()) return otherwise;
    auto answer = script.front();
    script.pop_front();
    return answer;
  }

  bool signedIn = false;
  std::optional<QString> userEmail;
  std::vector<std::coroutine_handle<>> parked;
};

// A failure the backend client reported with its code, and one without any answer.
inline AuthFailure serviceFailure(const char* code) { return {QString::fromUtf8(code), false}; }
inline AuthFailure networkFailure() { return {QStringLiteral("network_error"), true}; }

}  // namespace Corvane
