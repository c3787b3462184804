/*
 * Stands in for the backend with one pattern in each operation: note the call as text, wait at
 * held(), then answer through next(). The call is noted before the wait, so a test can see it
 * while it is parked. The answer is picked after the wait, so it can still be scripted until
 * release() is called. Each operation has its own queue, and answers leave it in the order they
 * were added.
 */
#pragma once

// The backend's social operations for tests (the settings and publish models): scripted answers (success with no accounts when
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

  QCoro::Task<Result<void>> schedule(ScheduledPost post, QString episodeId, bool publishNow) override {
    calls << QStringLiteral("schedule ") + SocialPlatforms::rawValue(post.platform) + QStringLiteral(" ") + episodeId +
                 (publishNow ? QStringLiteral(" now") : QStringLiteral(" later"));
    co_await held();
    co_return next(scheduleAnswers, Result<void>{});
  }
  QCoro::Task<Result<Plan>> plan(QString episodeId) override {
    calls << QStringLiteral("plan ") + episodeId;
    co_await held();
    co_return next(planAnswers, Result<Plan>(Plan{}));
  }
  QCoro::Task<Result<bool>> savePlan(QString episodeId, bool approved, QString cadence, QString hour,
                                     QList<ScheduledPost> posts) override {
    calls << QStringLiteral("savePlan ") + episodeId + (approved ? QStringLiteral(" approved") : QStringLiteral(" paused")) +
                 QStringLiteral(" ") + cadence + QStringLiteral(" ") + hour + QStringLiteral(" ") +
                 QString::number(posts.size());
    co_await held();
    // Without a script a save echoes the approval it was given, as a backend that accepted the
    // plan would.
    co_return next(savePlanAnswers, Result<bool>(approved));
  }

  // While true, new calls park at held(). Setting it back to false does not wake those already
  // parked; release() does that.
  bool holding = false;
  void release() {
    // The list is emptied before anything resumes, because a resumed call may lead to a new one
    // that parks itself. Adding to the vector being looped over would invalidate the loop; this
    // way the newcomer waits for the next release.
    auto waiting = std::exchange(parked, {});
    for (auto handle : waiting) handle.resume();
  }

  std::deque<Result<Items>> accountAnswers, syncAnswers;
  std::deque<Result<ConnectAnswer>> connectAnswers;
  std::deque<Result<bool>> disconnectAnswers;
  std::deque<Result<void>> scheduleAnswers;
  std::deque<Result<Plan>> planAnswers;
  std::deque<Result<bool>> savePlanAnswers;
  // One entry a call, its arguments separated by spaces, such as "schedule tiktok ep_1 now" or
  // "savePlan e paused Weekly 8:00 AM 3", where the last number counts the posts.
  QStringList calls;

 private:
  struct Hold {
    FakeSocial* social;
    // When nothing is held the coroutine runs straight on without suspending.
    bool await_ready() const noexcept { return !social->holding; }
    void await_suspend(std::coroutine_handle<> handle) const { social->parked.push_back(handle); }
    void await_resume() const noexcept {}
  };
  Hold held() { return {this}; }
  template <typename T>
  static T next(std::deque<T>& script, T otherwise) {
    // An exhausted queue falls back to the default, so a test scripts only the answers it cares
    // about.
    if (script.empty()) return otherwise;
    T answer = script.front();
    script.pop_front();
    return answer;
  }
  std::vector<std::coroutine_handle<>> parked;
};

}  // namespace Corvane
