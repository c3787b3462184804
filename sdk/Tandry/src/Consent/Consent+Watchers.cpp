// What makes the consent service act by itself: engaging, the signed-in user learned, the storage
// watch, wake and network return, the retry timer, the followed topic of the user's consents and
// the session's sign-in and sign-out.
#include "Tandry/Consent/Consent.hpp"

namespace Tandry {

void Consent::engage() {
  if (!withEngine([](ConsentEngine& engine) { return !std::exchange(engine.engaged, true); })) return;
  if (deps_.wake) {
    auto stop = deps_.wake([weak = weak_from_this()] {
      if (auto held = weak.lock()) held->onWake();
    });
    stops_.withLock([&](auto& stops) { stops.push_back(std::move(stop)); });
  }
  spawn([](std::shared_ptr<Consent> self) { return self->learnUser(); });
}

Runtime::Task<void> Consent::learnUser() {
  const auto user = co_await deps_.currentUser();
  if (user && withEngine([](ConsentEngine& engine) { return engine.watch == nullptr; })) {
    withEngine([](ConsentEngine& engine) { engine.noteSignIn(); });
    withEngine([&](ConsentEngine& engine) { engine.watch = std::make_shared<ConsentWatch>(*user); });
    startFollowing();
  }
  requestSync();
}

void Consent::onWake() { requestSync(); }

void Consent::storageChanged() {
  if (refresh()) scheduleRetry();
}

void Consent::retryFired() {
  withEngine([](ConsentEngine& engine) { engine.retryCancel = nullptr; });
  requestSync();
}

void Consent::startFollowing() {
  if (!deps_.follow) return;
  if (withEngine([](ConsentEngine& engine) { return std::exchange(engine.following, true); })) return;
  spawn([](std::shared_ptr<Consent> self) { return self->followLoop(); });
}

Runtime::Task<void> Consent::followLoop() {
  for (;;) {
    std::shared_ptr<ConsentWatch> old, fresh;
    const bool done = withEngine([&](ConsentEngine& engine) {
      if (engine.watch == engine.followed) {
        engine.following = false;
        return true;
      }
      old = engine.followed;
      fresh = engine.watch;
      engine.followed = engine.watch;
      return false;
    });
    if (done) co_return;
    if (old) {
      auto leave = old->leaving.withLock([](ConsentWatch::Leaving& leaving) {
        leaving.stopped = true;
        return std::exchange(leaving.leave, nullptr);
      });
      if (leave) co_await leave();
    }
    if (fresh) {
      const std::string topic = "consents:" + deps_.ref + ":" + fresh->userId;
      std::function<void(std::optional<long long>)> seen = [weak = weak_from_this(), fresh](std::optional<long long> version) {
        if (auto held = weak.lock()) held->versionSeen(version, fresh);
      };
      auto leave = co_await deps_.follow(topic, std::move(seen));
      auto late = fresh->leaving.withLock([&](ConsentWatch::Leaving& leaving) -> ConsentWatch::Leave {
        if (leaving.stopped) return leave;
        leaving.leave = std::move(leave);
        return nullptr;
      });
      if (late) co_await late();
    }
  }
}

void Consent::versionSeen(std::optional<long long> version, const std::shared_ptr<ConsentWatch>& watch) {
  if (!withEngine([&](ConsentEngine& engine) { return engine.watch == watch; })) return;
  if (version && !watch->version.withLock([&](long long& seen) {
        if (seen >= *version) return false;
        seen = *version;
        return true;
      }))
    return;
  spawn([watch](std::shared_ptr<Consent> self) -> Runtime::Task<void> {
    std::optional<std::string> user = watch->userId;
    auto read = co_await self->readConsents(std::move(user));
    if (read) co_return;
    const bool current = self->withEngine([&](ConsentEngine& engine) {
      if (engine.watch != watch) return false;
      engine.stale = true;
      return true;
    });
    if (current) self->scheduleRetry();
  });
}

void Consent::sessionChanged(AuthEvent event, const std::optional<std::string>& userId, bool forgetSignIn) {
  if (!engaged()) return;
  switch (event) {
    case AuthEvent::tokenRefreshed:
    case AuthEvent::userUpdated:
      return;
    case AuthEvent::signedIn:
      if (!userId) return;
      withEngine([&userId](ConsentEngine& engine) { engine.learnLink(*userId); });
      withEngine([&userId](ConsentEngine& engine) { engine.watch = std::make_shared<ConsentWatch>(*userId); });
      startFollowing();
      requestSync();
      return;
    case AuthEvent::signedOut:
    case AuthEvent::sessionExpired:
      if (withEngine([](ConsentEngine& engine) { return std::exchange(engine.watch, nullptr) != nullptr; }))
        startFollowing();
      if (withEngine([forgetSignIn](ConsentEngine& engine) { return engine.endSession(forgetSignIn); })) return;
      requestSync();
      return;
  }
}

}  // namespace Tandry
