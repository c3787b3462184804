/*
 * Keeps the current session in memory in step with the one in the store, tells listeners and
 * watchers about changes, and renews the tokens before they expire. Session state is worked on
 * through onActor, while the tables and values that other threads reach sit behind their own
 * locks. A load has to succeed before sync does anything; a change that sync finds goes through
 * setCurrent and then notify, which also plans the next renewal. A planned renewal is a sleeping
 * task that ends in renewalDue, which refreshes, plans anew or backs off.
 */
#include "Tandry/Session/SessionManager.hpp"

#include "RefreshFlight.hpp"
#include "Tandry/Runtime/SystemLog.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

// State, loading, syncing, listeners and renewal. Starting, refreshing and ending sessions are in
// SessionManager+Sessions.cpp.

namespace Tandry {

namespace {

std::optional<std::string> refreshTokenOf(const std::optional<Session>& session) {
  if (!session) return std::nullopt;
  return session->refreshToken();
}

void log(const std::string& message) { SystemLog::write(SystemLog::Level::debug, "session", message); }

// Whole seconds for a log line, without undefined conversions.
long wholeSeconds(double seconds) {
  // NaN is the one value unequal to itself, and clamp would let it through to the cast.
  if (!(seconds == seconds)) return 0;
  // Just under 2^63, about 9.223e18, so the clamped value fits a 64-bit long.
  constexpr double limit = 9.2e18;
  return static_cast<long>(std::clamp(std::trunc(seconds), -limit, limit));
}

}  // namespace

std::shared_ptr<SessionManager> SessionManager::make(Setup setup) {
  // The manager must be owned by a shared_ptr: userIdNow calls shared_from_this and
  // scheduleRenewal calls weak_from_this.
  return std::shared_ptr<SessionManager>(new SessionManager(std::move(setup)));
}

// actor_ is built from the member executor_, since setup.executor has been moved from by then, so
// executor_ has to be declared before actor_.
SessionManager::SessionManager(Setup setup)
    : store_(std::move(setup.store)),
      refresher_(std::move(setup.refresher)),
      isRejected_(std::move(setup.isRejected)),
      project_(std::move(setup.project)),
      now_(std::move(setup.now)),
      sleep_(std::move(setup.sleep)),
      refreshTimeout_(setup.refreshTimeout),
      executor_(std::move(setup.executor)),
      random_(setup.random ? std::move(setup.random) : Runtime::systemRandom()),
      actor_(executor_) {}

SessionManager::~SessionManager() { renewal_.cancel(); }

// --- Public operations: each hops onto the actor.

Runtime::Task<void> SessionManager::loadIfNeeded() {
  return onActor([this]() -> Runtime::Task<void> {
    load();
    co_return;
  });
}

Runtime::Task<void> SessionManager::syncWithStore(bool force) {
  return onActor([this, force]() -> Runtime::Task<void> {
    sync(force);
    co_return;
  });
}

Runtime::Task<std::optional<Session>> SessionManager::currentSession(bool force) {
  return onActor([this, force]() -> Runtime::Task<std::optional<Session>> {
    // sync returns at once while nothing is loaded, so load has to come first.
    load();
    sync(force);
    co_return current_;
  });
}

Runtime::Task<std::optional<SessionEndReason>> SessionManager::endReason() {
  return onActor([this]() -> Runtime::Task<std::optional<SessionEndReason>> { co_return endReason_; });
}

std::optional<std::string> SessionManager::userIdNow() {
  auto known = known_.withLock([](const Known& value) { return value; });
  // There are two layers: an empty outer value means nothing was learned yet, an empty inner one
  // means it is known that nobody is signed in.
  if (known) return *known;
  // Nothing learned yet. Reading the store may block on the Secret Service: that happens on the
  // manager's executor, never on the caller's thread, which meanwhile hears "nobody".
  Runtime::spawn(executor_, [self = shared_from_this()]() -> Runtime::Task<void> { co_await self->loadIfNeeded(); });
  return std::nullopt;
}

std::string SessionManager::addListener(Listener listener) {
  auto id = random_->uuid();
  listeners_.withLock([&](auto& table) { table[id] = std::move(listener); });
  return id;
}

void SessionManager::removeListener(const std::string& id) {
  listeners_.withLock([&](auto& table) { table.erase(id); });
}

Runtime::Task<void> SessionManager::addWatcher(const Watcher& watcher) {
  return onActor([this, watcher]() -> Runtime::Task<void> {
    load();
    // Added after load, which calls the watchers already in the table; the other way round this
    // one could hear of the stored session twice.
    watchers_.withLock([&](auto& table) { table[random_->uuid()] = watcher; });
    watcher(current_, endReason_);
    co_return;
  });
}

// Unlike addWatcher this neither loads nor calls the watcher at once, so it needs only the lock
// and not the actor.
void SessionManager::watch(const Watcher& watcher) {
  watchers_.withLock([&](auto& table) { table[random_->uuid()] = watcher; });
}

Runtime::Task<void> SessionManager::setSignOutHook(const std::string& name, const SignOutHook& hook) {
  return onActor([this, name, hook]() -> Runtime::Task<void> {
    // An empty hook takes the name out; a name already in use gets the new hook.
    if (hook)
      signOutHooks_[name] = hook;
    else
      signOutHooks_.erase(name);
    co_return;
  });
}

Runtime::Task<void> SessionManager::runSignOutHooks(const Session& session) {
  return onActor([this, session]() -> Runtime::Task<void> {
    // The table may change while a hook is awaited, which could invalidate an iterator into it. So
    // the names are copied and each is looked up again: a hook removed meanwhile is skipped, and
    // one added under a new name waits for the next run.
    std::vector<std::string> names;
    for (const auto& entry : signOutHooks_) names.push_back(entry.first);
    for (const auto& name : names) {
      auto found = signOutHooks_.find(name);
      if (found == signOutHooks_.end()) continue;
      auto running = found->second(session);
      co_await std::move(running);
    }
  });
}

Runtime::Task<void> SessionManager::setForeground(bool foreground) {
  return onActor([this, foreground]() -> Runtime::Task<void> {
    changeForeground(foreground);
    co_return;
  });
}

// --- State

void SessionManager::setCurrent(std::optional<Session> session) {
  current_ = std::move(session);
  Known known(current_ ? std::optional<std::string>(current_->userId()) : std::nullopt);
  // This copy under its own lock is what lets userIdNow answer without the actor.
  known_.withLock([&](Known& value) { value = known; });
}

std::expected<std::optional<Session>, KeychainUnreadable> SessionManager::readStore() {
  auto read = store_->load();
  // A failed read and an empty store are passed on as different answers: callers keep what they
  // hold on the first and treat the second as no session.
  if (!read || !*read) return read;
  const auto& token = (*read)->refreshToken();
  // A session whose refresh token the service refused is never taken up again, whoever wrote it.
  if (refused_.withLock([&](const auto& refused) { return refused == token; })) return std::nullopt;
  return read;
}

void SessionManager::load() {
  if (loaded_) return;
  auto read = readStore();
  // loaded_ stays false after a failed read, so the next call tries again.
  if (!read) return;
  auto& stored = *read;
  loaded_ = true;
  syncedAt_ = now_().secondsSince1970;
  onDisk_ = refreshTokenOf(stored);
  // A session already set, or a write still pending, takes precedence over what the store holds.
  if (!current_ && !pending_) {
    setCurrent(stored);
    if (current_) {
      auto watchers = watchers_.withLock([](const auto& table) { return table; });
      for (const auto& [id, watcher] : watchers) watcher(current_, endReason_);
      scheduleRenewal(std::nullopt);
    }
  } else if (pending_) {
    // The pending write now expects to replace what was just read; sync compares the store with
    // this token before it writes.
    pending_->expect = refreshTokenOf(stored);
  }
  // Needed even when current_ did not change: with an empty store this call turns "nothing learned
  // yet" in known_ into "nobody".
  setCurrent(current_);
}

void SessionManager::sync(bool force) {
  if (!loaded_) return;
  const double instant = now_().secondsSince1970;
  const double since = instant - syncedAt_;
  if (!force && !(since >= 1)) return;
  // Set before the read, so a failed read also counts towards the one-second limit on unforced
  // calls.
  syncedAt_ = instant;
  auto read = readStore();
  if (!read) return;
  auto disk = std::move(*read);

  if (pending_) {
    // A pending sign-out stands while the store still holds that user, whatever the tokens. Any
    // other pending write stands only if the refresh token is the expected one: with "a" expected,
    // a store holding "b" wins.
    const bool stands =
        pending_->signedOut ? disk && disk->userId() == *pending_->signedOut : refreshTokenOf(disk) == pending_->expect;
    if (stands) {
      const bool kept = pending_->next ? store_->save(*pending_->next) : store_->clear();
      // pending_ is kept, so the next sync tries the write again.
      if (!kept) return;
      onDisk_ = refreshTokenOf(pending_->next);
      pending_.reset();
      return;
    }
    // Another process wrote the store since: its contents win.
    pending_.reset();
  }

  onDisk_ = refreshTokenOf(disk);
  if (!current_ && !disk) return;
  if (!current_) {
    setCurrent(disk);
    notify(AuthEvent::signedIn, disk, false);
    return;
  }
  if (!disk) {
    setCurrent(std::nullopt);
    dropInflight();
    notify(AuthEvent::signedOut, std::nullopt, false);
    return;
  }
  if (current_->userId() == disk->userId()) {
    // For the same user the store wins only if its session does not expire earlier: one ending at
    // 1000 is ignored while memory holds one ending at 1600.
    if (current_->refreshToken() != disk->refreshToken() && disk->expiresAt() >= current_->expiresAt()) {
      // A stored session without a user record keeps the one held in memory.
      Session merged = disk->user() ? *disk
                                    : Session(disk->accessToken(), disk->refreshToken(), disk->expiresAt(),
                                              disk->userId(), current_->user(), disk->project());
      setCurrent(merged);
      notify(AuthEvent::tokenRefreshed, merged, false);
    }
    return;
  }
  // Another user is told as a sign-out followed by a sign-in. Both come after setCurrent, so
  // current_ is already the new session when the sign-out is told.
  setCurrent(disk);
  dropInflight();
  notify(AuthEvent::signedOut, std::nullopt, false);
  notify(AuthEvent::signedIn, disk, false);
}

// Without this, renewalDue would go on waiting for a refresh that belonged to the former session.
void SessionManager::dropInflight() { inflight_.reset(); }

// --- Listeners

void SessionManager::notify(AuthEvent event, const std::optional<Session>& session, bool local) {
  // Cleared before the watchers are called below, so they do not get the reason of an earlier
  // ending.
  if (event == AuthEvent::signedIn || event == AuthEvent::signedOut) endReason_.reset();
  // Callbacks run on copies with the lock released, so one may add or remove listeners; a listener
  // removed meanwhile can still get this event.
  auto listeners = listeners_.withLock([](const auto& table) {
    std::vector<Listener> copy;
    for (const auto& entry : table) copy.push_back(entry.second);
    return copy;
  });
  for (const auto& listener : listeners) listener(event, session, local);
  auto watchers = watchers_.withLock([](const auto& table) { return table; });
  for (const auto& [id, watcher] : watchers) watcher(session, endReason_);
  if (event != AuthEvent::userUpdated) scheduleRenewal(std::nullopt);
}

// --- Renewal

void SessionManager::changeForeground(bool foreground) {
  if (foreground == foreground_) return;
  log(std::string("foreground ") + (foreground ? "true" : "false"));
  foreground_ = foreground;
  renewal_.cancel();
  renewal_ = {};
  // A task already past its sleep may miss the cancel; the new number makes renewalDue turn it
  // away.
  ++renewalGeneration_;
  if (!foreground) return;
  load();
  sync(true);
  renewalFailures_ = 0;
  scheduleRenewal(std::nullopt);
}

void SessionManager::scheduleRenewal(std::optional<double> delay) {
  renewal_.cancel();
  renewal_ = {};
  const auto generation = ++renewalGeneration_;
  if (!foreground_ || !current_) return;
  const double instant = now_().secondsSince1970;
  // The start is kept as long as the refresh token is the same, so planning again does not push
  // the due time back.
  if (!heldSince_ || heldSince_->token != current_->refreshToken())
    heldSince_ = Held{current_->refreshToken(), Date{instant}};
  // Due a minute before expiry, but never before half the time the token was held.
  const double start = heldSince_->at.secondsSince1970;
  const double expiry = current_->expiresAt().secondsSince1970;
  // Held from 0 to 3600 this gives max(1800, 3540) = 3540; with a life of only 80 it gives max(40,
  // 20) = 40.
  const double due = std::max(start + (expiry - start) / 2, expiry - 60);
  const double wait = delay.value_or(due - instant);
  log("session renewal in " + std::to_string(wholeSeconds(wait)) + " s");
  std::weak_ptr<SessionManager> weak = weak_from_this();
  // The task holds a weak pointer while it sleeps, so a waiting renewal does not keep the manager
  // alive.
  renewal_ = Runtime::spawn(executor_, [weak, sleep = sleep_, wait, generation]() -> Runtime::Task<void> {
    co_await sleep(wait);
    if (co_await Runtime::isCancelled()) co_return;
    auto self = weak.lock();
    if (!self) co_return;
    // The raw pointer stays valid because self lives in this coroutine until onActor has finished.
    auto due = [manager = self.get(), generation] { return manager->renewalDue(generation); };
    co_await self->onActor(std::move(due));
  });
}

Runtime::Task<void> SessionManager::renewalDue(std::uint64_t generation) {
  if (generation != renewalGeneration_) co_return;
  // Cleared so that renewal_.valid() further down tells whether a new renewal was planned during
  // the awaits.
  renewal_ = {};
  if (inflight_) {
    auto flight = inflight_;
    co_await waitOut(flight);
  }
  // The wait may have let a sign-out, a new plan or a move to the background happen, so everything
  // is checked again.
  if (generation != renewalGeneration_ || !foreground_ || !current_) co_return;
  const double left = current_->expiresAt().secondsSince1970 - now_().secondsSince1970;
  if (left > 60) {
    scheduleRenewal(std::nullopt);
    co_return;
  }
  log("renewing the session, " + std::to_string(wholeSeconds(left)) + " s left");
  const Session before = *current_;
  auto after = co_await refreshShared();
  // False when the session was ended or replaced during the refresh; there is then nothing to
  // retry for it.
  const bool sameHeld = current_ && current_->refreshToken() == before.refreshToken();
  if (after) {
    if (after->refreshToken() != before.refreshToken() || after->accessToken() != before.accessToken()) {
      // Whoever adopted the new tokens told tokenRefreshed, and telling planned the next renewal.
      renewalFailures_ = 0;
    } else if (!renewal_.valid() && foreground_ && sameHeld) {
      // The service handed back the same pair.
      const double remaining = after->expiresAt().secondsSince1970 - now_().secondsSince1970;
      // With 40 s left the next try comes after 15 s, with 20 s left after 10 s. At 2 s or less,
      // halving would give ever shorter waits, so it backs off instead.
      if (remaining > 2)
        scheduleRenewal(std::min(15.0, remaining / 2));
      else
        backOff();
    } else {
      renewalFailures_ = 0;
    }
    co_return;
  }
  const auto& failure = after.error();
  log("the renewal ended: " + (failure.tandryError()      ? failure.tandryError()->code
                               : failure.sessionChanged() ? std::string("SessionChangedError")
                                                          : std::string("keeper failure")));
  if (foreground_ && sameHeld && !renewal_.valid()) backOff();
}

void SessionManager::backOff() {
  // The base is 60, 120, 240, 480 and then 960 s for each further failure, so the first retry
  // comes after 48 to 72 s. Capping n at 16 keeps the power small.
  const int n = renewalFailures_++;
  const double base = std::min(960.0, 60.0 * std::exp2(static_cast<double>(std::min(n, 16))));
  // A factor from the closed range [0.8, 1.2].
  const double factor =
      0.8 + 0.4 * (static_cast<double>(random_->next() >> 11) / static_cast<double>((1ULL << 53) - 1));
  // Shifting by 11 leaves 53 of 64 bits, which a double holds exactly; the divisor is the largest
  // such value, so both ends can be reached.
  scheduleRenewal(base * factor);
}

}  // namespace Tandry
