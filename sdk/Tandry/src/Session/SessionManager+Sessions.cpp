/*
 * Runs the life of the current session on the manager's actor: starting it, updating its user,
 * stepping up, refreshing and ending it. A change goes to the store, to the current session and to
 * listeners. A write that fails is kept as pending, and while it stands this process's state
 * outranks the store's. Refreshes are shared: the first caller starts a flight, later ones join
 * it, and each wait has its own time limit. Since other processes may use the same store, it is
 * read again before the refresh request and before its answer is stored, unless a write is
 * pending.
 */
#include "RefreshFlight.hpp"
#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/Text/Texts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

// Starting, refreshing, stepping up and ending sessions, and the access token for each call.

namespace Tandry {

namespace {

constexpr double longestLifetime = 2592000;  // 30 days

std::optional<std::string> refreshTokenIn(const std::optional<Session>& session) {
  if (!session) return std::nullopt;
  return session->refreshToken();
}

SessionChangedError changed(std::string_view description) {
  return SessionChangedError{"session_changed", std::string(description)};
}

Session withUser(const Session& session, std::optional<JSONValue> user) {
  return Session(session.accessToken(), session.refreshToken(), session.expiresAt(), session.userId(), std::move(user),
                 session.project());
}

TandryError timeLimit(double seconds) {
  TandryError error;
  error.op = "refresh";
  error.code = "timeout";
  // Clamped before the cast because converting a double outside the range of long long is
  // undefined; 30.7 is reported as 30 s. waitFor passes finite values only.
  const double whole = std::clamp(std::trunc(seconds), 0.0, 9.2e18);
  error.message = std::string(Texts::refreshDidNotAnswer) + std::to_string(static_cast<long long>(whole)) + " s";
  return error;
}

}  // namespace

// --- Public operations

Runtime::Task<std::expected<Session, SessionFailure>> SessionManager::start(const TokenPair& tokens,
                                                                            const std::optional<JSONValue>& user,
                                                                            AuthEvent event) {
  return onActor([this, tokens, user, event]() -> Runtime::Task<std::expected<Session, SessionFailure>> {
    load();
    // A sign-in goes through store, whose error stops it before anything is held or told; a plain
    // false lets it go on, with the write pending.
    if (event == AuthEvent::signedIn) {
      Session session = makeSession(tokens, user);
      auto stored = store_->store(session);
      if (!stored) co_return std::unexpected(SessionFailure(stored.error()));
      recordWrite(session, *stored, std::nullopt);
      setCurrent(session);
      notify(AuthEvent::signedIn, session, true);
      co_return session;
    }
    auto record = user ? user : current_ ? current_->user() : std::nullopt;
    Session session = makeSession(tokens, std::move(record));
    persist(session, std::nullopt);
    setCurrent(session);
    notify(event, session, true);
    co_return session;
  });
}

Runtime::Task<void> SessionManager::updateUser(const JSONValue& user, const std::optional<Session>& forSession) {
  return onActor([this, user, forSession]() -> Runtime::Task<void> {
    load();
    sync(true);
    // The session the user was fetched for may have been replaced since; the user is applied only
    // if the user id still matches.
    if (!current_ || !forSession || current_->userId() != forSession->userId()) co_return;
    Session updated = withUser(*current_, user);
    setCurrent(updated);
    persist(updated, std::nullopt);
    notify(AuthEvent::userUpdated, updated, true);
  });
}

Runtime::Task<std::expected<Session, SessionFailure>> SessionManager::stepUp(const std::string& accessToken,
                                                                             std::int64_t expiresIn) {
  return onActor([this, accessToken, expiresIn]() -> Runtime::Task<std::expected<Session, SessionFailure>> {
    // Step up the refreshed tokens, not the ones a running refresh is replacing.
    if (inflight_) {
      auto flight = inflight_;
      co_await waitOut(flight);
    }
    load();
    sync(true);
    // Checked after the wait and the sync, as either may have replaced the session: a stepped-up
    // token of another user must not be paired with this refresh token.
    if (!current_ || current_->userId() != Session::userIdFromAccessToken(accessToken))
      co_return std::unexpected(SessionFailure(changed(Texts::changedWhileSteppedUp)));
    TokenPair tokens{accessToken, current_->refreshToken(), expiresIn, std::nullopt};
    Session session = makeSession(tokens, current_->user());
    persist(session, std::nullopt);
    setCurrent(session);
    notify(AuthEvent::tokenRefreshed, session, true);
    co_return session;
  });
}

Runtime::Task<void> SessionManager::end(AuthEvent event, std::optional<SessionEndReason> reason) {
  return onActor([this, event, reason]() -> Runtime::Task<void> {
    endNow(event, reason);
    co_return;
  });
}

Runtime::Task<std::expected<std::optional<std::string>, SessionFailure>> SessionManager::freshSession() {
  return onActor([this]() -> Runtime::Task<std::expected<std::optional<std::string>, SessionFailure>> {
    load();
    sync(false);
    if (!current_) co_return std::nullopt;
    // With 90 s left the token is used as it is, with 45 s it is used while a refresh runs in the
    // background, and at 0 or below the caller waits for the refresh.
    const double left = current_->expiresAt().secondsSince1970 - now_().secondsSince1970;
    if (left > 60) co_return current_->accessToken();
    if (left > 0) {
      // Due soon: refreshed in the background, this call goes out with the token it has.
      Runtime::spawn(actor_.executor(),
                     [self = shared_from_this()]() -> Runtime::Task<void> { co_await self->refreshWhenDue(); });
      co_return current_->accessToken();
    }
    if (handedBackRecently(*current_)) co_return current_->accessToken();
    auto refreshed = co_await refreshShared();
    if (!refreshed) co_return std::unexpected(refreshed.error());
    co_return refreshed->accessToken();
  });
}

Runtime::Task<std::expected<void, SessionFailure>> SessionManager::refreshIfDue() {
  return onActor([this]() { return refreshWhenDue(); });
}

Runtime::Task<std::expected<Session, SessionFailure>> SessionManager::refresh() {
  return onActor([this]() { return refreshShared(); });
}

// --- On the actor

Session SessionManager::makeSession(const TokenPair& tokens, std::optional<JSONValue> user) const {
  const double instant = now_().secondsSince1970;
  // An absolute expiry wins over expiresIn. Both are held between 0 and 30 days: an expiresIn of
  // -5 gives a session due now, 5184000 one that ends in 2592000 s.
  double lifetime;
  if (tokens.expiresAt) {
    lifetime = tokens.expiresAt->secondsSince1970 - instant;
    if (!std::isfinite(lifetime) || lifetime <= 0) lifetime = 0;
    lifetime = std::min(lifetime, longestLifetime);
  } else {
    lifetime = std::min(longestLifetime, static_cast<double>(std::max<std::int64_t>(tokens.expiresIn, 0)));
  }
  return Session(tokens.accessToken, tokens.refreshToken, Date{instant + lifetime},
                 Session::userIdFromAccessToken(tokens.accessToken), std::move(user), project_);
}

// Books the result of a store write. On success onDisk_ is the refresh token the store now has, or
// nothing after a clear. On failure pending_ keeps the session still to be written, where nullopt
// means a clear, and the token the store was last known to hold. With A on disk and failed writes
// of B and then C, it expects A and has C next.
void SessionManager::recordWrite(const std::optional<Session>& session, bool kept,
                                 std::optional<std::string> signedOut) {
  if (kept) {
    pending_.reset();
    onDisk_ = refreshTokenIn(session);
    return;
  }
  // The first failed write's expectation stands until the debt is paid or dropped.
  auto expect = pending_ ? pending_->expect : onDisk_;
  pending_ = Pending{session, std::move(expect), std::move(signedOut)};
}

void SessionManager::persist(const std::optional<Session>& session, std::optional<std::string> signedOut) {
  const bool kept = session ? store_->save(*session) : store_->clear();
  recordWrite(session, kept, std::move(signedOut));
}

void SessionManager::endNow(AuthEvent event, std::optional<SessionEndReason> reason) {
  load();
  auto old = current_;
  setCurrent(std::nullopt);
  // The running refresh goes on; its answer finds the session gone and is dropped.
  dropInflight();

  // A pending write of the ending session must not be carried out later, or it would bring the
  // session back; it becomes a pending clear with the same expectation.
  bool rewritten = false;
  if (pending_ && pending_->next && old && old->refreshToken() == pending_->next->refreshToken()) {
    pending_ = Pending{std::nullopt, pending_->expect, std::nullopt};
    rewritten = true;
  }

  const bool signingOut = event == AuthEvent::signedOut;
  auto read = readStore();
  if (!read) {
    // The store could not be read, but a sign-out tries the clear anyway; should that fail too, it
    // stays pending with the user's id. Other endings leave the store alone here.
    if (signingOut && !rewritten && old) persist(std::nullopt, old->userId());
  } else {
    const auto& disk = *read;
    // The store is cleared only while it holds this session or nothing: a process that held no
    // session never wipes one another process has just stored, maybe another user's.
    bool clear;
    // With token A held and B on disk for the same user, a sign-out clears the store, but an
    // expiry leaves it, since B is not the session that expired.
    if (!disk)
      clear = true;
    else if (!old)
      clear = false;
    else if (signingOut)
      clear = disk->userId() == old->userId();  // a sign-out signs the user out of every process
    else
      clear = disk->refreshToken() == old->refreshToken();
    if (clear) {
      // Set before the clear so that, if it fails and nothing was pending, the pending entry
      // expects what the read just found.
      onDisk_ = refreshTokenIn(disk);
      persist(std::nullopt, signingOut && old ? std::optional<std::string>(old->userId()) : std::nullopt);
    }
  }

  // A sign-out is told even when nothing was held, so that whoever asked for it hears it; an
  // expiry of nothing is no news.
  if (!old && event != AuthEvent::signedOut) return;
  if (event == AuthEvent::sessionExpired) endReason_ = reason.value_or(SessionEndReason::revoked);
  notify(event, std::nullopt, true);
}

// True for 15 s after a refresh returned the same pair for this refresh token. Without it, each
// call with an expired token would ask for another refresh straight away.
bool SessionManager::handedBackRecently(const Session& session) const {
  return handedBack_ && handedBack_->token == session.refreshToken() &&
         now_().secondsSince1970 - handedBack_->at.secondsSince1970 < 15;
}

Runtime::Task<std::expected<void, SessionFailure>> SessionManager::refreshWhenDue() {
  load();
  if (!current_) co_return std::expected<void, SessionFailure>{};
  const double left = current_->expiresAt().secondsSince1970 - now_().secondsSince1970;
  if (left > 60 || handedBackRecently(*current_)) co_return std::expected<void, SessionFailure>{};
  auto refreshed = co_await refreshShared();
  if (!refreshed) co_return std::unexpected(refreshed.error());
  co_return std::expected<void, SessionFailure>{};
}

// Joins the running flight or starts one. The spawned task keeps the manager alive through self
// and settles the flight even when performRefresh throws, so its waiters still get an answer.
Runtime::Task<SessionManager::Outcome> SessionManager::refreshShared() {
  // The refresh may run to its end before this caller waits: the caller keeps its own reference.
  auto flight = inflight_;
  if (!flight) {
    const auto generation = ++refreshGeneration_;
    flight = std::make_shared<Flight>();
    inflight_ = flight;
    Runtime::spawn(actor_.executor(), [self = shared_from_this(), flight, generation]() -> Runtime::Task<void> {
      std::optional<Outcome> outcome;
      try {
        outcome = co_await self->performRefresh();
      } catch (...) {
        outcome = std::unexpected(SessionFailure(std::current_exception()));
      }
      // A newer refresh, started after this one was dropped, keeps its own place.
      if (self->refreshGeneration_ == generation) self->inflight_.reset();
      flight->settle(*outcome);
    });
  }
  co_return co_await waitFor(flight, refreshTimeout_);
}

Runtime::Task<SessionManager::Outcome> SessionManager::waitFor(const std::shared_ptr<Flight>& flight, double seconds) {
  // A settled flight yields to no one who joins later, so its kept outcome has to be looked at
  // before a waiter is added.
  if (flight->outcome) co_return *flight->outcome;
  auto [stream, waiter] = Runtime::AsyncStream<Outcome>::make();
  flight->waiters.push_back(waiter);
  // The time limit ends this caller's wait only; the refresh goes on and is adopted when it answers.
  Runtime::TaskHandle timer;
  if (std::isfinite(seconds)) {
    timer = Runtime::spawn(executor_, [sleep = sleep_, seconds, waiter]() -> Runtime::Task<void> {
      co_await sleep(seconds);
      waiter.yield(std::unexpected(SessionFailure(timeLimit(seconds))));
    });
  }
  struct StopTimer {
    Runtime::TaskHandle timer;
    ~StopTimer() { timer.cancel(); }
  } stop{timer};
  auto outcome = co_await stream.next();
  co_return std::move(*outcome);
}

Runtime::Task<void> SessionManager::waitOut(const std::shared_ptr<Flight>& flight) {
  auto ignored = co_await waitFor(flight, std::numeric_limits<double>::infinity());
  (void)ignored;
}

// Lets another process's change win before the refresh token is spent. An error stops the refresh,
// a session is adopted in its place, and nullopt means go ahead with the request.
std::expected<std::optional<Session>, SessionFailure> SessionManager::checkStoreBeforeRefresh(const Session& held) {
  // Until its own write lands, this process's state is the one that counts.
  if (pending_) return std::nullopt;
  auto read = readStore();
  if (!read) return std::unexpected(SessionFailure(read.error()));
  auto& disk = *read;
  if (!disk) {
    setCurrent(std::nullopt);
    notify(AuthEvent::signedOut, std::nullopt, false);
    return std::unexpected(SessionFailure(changed(Texts::signedOutElsewhere)));
  }
  if (disk->userId() != held.userId()) {
    setCurrent(disk);
    notify(AuthEvent::signedOut, std::nullopt, false);
    notify(AuthEvent::signedIn, disk, false);
    return std::unexpected(SessionFailure(changed(Texts::anotherUserElsewhere)));
  }
  // Another token for the same user is adopted only if it does not expire sooner: with the held
  // session ending at 1000, one ending at 1600 is taken and no request is made, one ending at 900
  // is passed over.
  if (disk->refreshToken() != held.refreshToken() && disk->expiresAt() >= held.expiresAt()) {
    Session merged = disk->user() ? *disk : withUser(*disk, held.user());
    setCurrent(merged);
    notify(AuthEvent::tokenRefreshed, merged, false);
    return merged;
  }
  return std::nullopt;
}

Runtime::Task<SessionManager::Outcome> SessionManager::performRefresh() {
  load();
  if (!current_) co_return std::unexpected(SessionFailure(changed(Texts::noSessionToRefresh)));
  // Copied before the request: while it is awaited, other work on the actor may replace or end the
  // session, so current_ is compared with these again afterwards.
  const Session held = *current_;
  const std::string spent = held.refreshToken();

  auto checked = checkStoreBeforeRefresh(held);
  if (!checked) co_return std::unexpected(checked.error());
  if (*checked) co_return **checked;

  auto asking = refresher_(spent);
  auto answer = co_await std::move(asking);
  std::optional<SessionFailure> failure;
  if (!answer) {
    failure = answer.error();
  } else {
    const TokenPair& tokens = *answer;
    if (current_ && current_->refreshToken() == tokens.refreshToken && tokens.refreshToken != spent)
      co_return *current_;  // already adopted
    // The token spent is no longer the one held, so the answer belongs to a session since replaced
    // or ended, and is dropped.
    if (!current_ || current_->refreshToken() != spent) {
      failure = changed(Texts::changedWhileRefreshed);
    } else if (tokens.refreshToken == spent && tokens.accessToken == held.accessToken()) {
      // The service handed back the same pair: kept in memory, neither written nor told.
      Session session = makeSession(tokens, current_->user() ? current_->user() : held.user());
      setCurrent(session);
      handedBack_ = Held{spent, now_()};
      co_return session;
    } else if (Session::userIdFromAccessToken(tokens.accessToken) != held.userId()) {
      sync(true);
      failure = changed(Texts::renewalOfAnotherUser);
    } else {
      // Another process may have changed the store during the request. A store that cannot be read
      // does not stop the refresh: the new tokens are kept rather than lost.
      if (!pending_) {
        auto read = readStore();
        if (read && (!*read || (*read)->userId() != held.userId())) {
          sync(true);
          failure = changed(Texts::changedInAnotherProcess);
        }
      }
      if (!failure) {
        Session session = makeSession(tokens, current_->user());
        persist(session, std::nullopt);
        setCurrent(session);
        notify(AuthEvent::tokenRefreshed, session, true);
        co_return session;
      }
    }
  }

  // Ends the session only if the failure counts as a rejection and the token spent is still the
  // one held, so that a late rejection cannot end a newer session.
  if (isRejected_ && isRejected_(*failure) && current_ && current_->refreshToken() == spent) {
    refused_.withLock([&](auto& refused) { refused = spent; });
    endNow(AuthEvent::sessionExpired, failure->endReason());
  }
  co_return std::unexpected(std::move(*failure));
}

}  // namespace Tandry
