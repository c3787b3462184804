/*
 * Each operation logs its call, waits at a shared gate, and then takes the front answer of its own
 * queue. Logging comes before the gate, so a test can see a call that is still waiting; the answer
 * is taken after it, so one scripted during the wait still counts. Releasing resumes the parked
 * calls but leaves the holding flag alone, so new calls keep parking until a test clears it.
 */
#pragma once

// The backend's social operations for tests: scripted answers (success with no accounts when
// none is scripted), the calls recorded, and calls held until released.
#include "SocialService.hpp"

#include <QStringList>
#include <coroutine>
#include <deque>
#include <vector>

namespace Corvane {

class FakeSocial : public SocialService {
 public:
  using Items = QList<SocialAccountItem>;

  QCoro::Task<Result<Items>> accounts() override {
    calls << QStringLiteral("accounts");
    co_await held();
    co_return next(accountAnswers, Result<Items>(Items{}));
  }
  QCoro::Task<Result<Items>> sync() override {
    calls << QStringLiteral("sync");
    co_await held();
    co_return next(syncAnswers, Result<Items>(Items{}));
  }
  QCoro::Task<Result<ConnectAnswer>> connect(QString platform, QString returnUrl) override {
    calls << QStringLiteral("connect ") + platform + QStringLiteral(" ") + returnUrl;
    co_await held();
    co_return next(connectAnswers, Result<ConnectAnswer>(ConnectAnswer{true, std::nullopt, std::nullopt}));
  }
  QCoro::Task<Result<bool>> disconnect(QString id) override {
    calls << QStringLiteral("disconnect ") + id;
    co_await held();
    co_return next(disconnectAnswers, Result<bool>(true));
  }

  bool holding = false;
  void release() {
    // The list is emptied before the loop because a resumed call may run on into another one that
    // parks, which would otherwise grow the vector being walked.
    auto waiting = std::exchange(parked, {});
    for (auto handle : waiting) handle.resume();
  }

  std::deque<Result<Items>> accountAnswers, syncAnswers;
  std::deque<Result<ConnectAnswer>> connectAnswers;
  std::deque<Result<bool>> disconnectAnswers;
  QStringList calls;

 private:
  struct Hold {
    FakeSocial* social;
    bool await_ready() const noexcept { return !social->holding; }
    void await_suspend(std::coroutine_handle<> handle) const { social->parked.push_back(handle); }
    void await_resume() const noexcept {}
  };
  Hold held() { return {this}; }
  template <typename T>
  static T next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    T answer = script.front();
    script.pop_front();
    return answer;
  }
  std::vector<std::coroutine_handle<>> parked;
};

}  // namespace Corvane
