#pragma once

#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Session/AuthEvent.hpp"
#include "Tandry/Session/Session.hpp"
#include "Tandry/Session/SessionEndReason.hpp"
#include "Tandry/Session/SessionFailure.hpp"
#include "Tandry/Session/SessionStore.hpp"
#include "Tandry/Session/TokenPair.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Tandry {

// Owns the signed-in session of one client. Every operation runs on the manager's actor, one at a
// time up to its next wait; the user id, the listener table and the refused token sit behind locks
// of their own, as callers on other threads reach them without waiting.
//
// It reads the session from its store on first use and keeps in step with the same store when
// another process writes it; a write that fails is owed and retried while syncing. The refresh is
// single-flight: however many callers ask at once, one request goes out, each caller waits at most
// `refreshTimeout` for it, and its answer is taken only while the held session, the store and the
// user are still what they were when it was asked for. In the foreground it renews the access
// token shortly before it expires.
class SessionManager : public std::enable_shared_from_this<SessionManager> {
 public:
  // New tokens for the refresh token being spent.
  using Refresher = std::function<Runtime::Task<std::expected<TokenPair, SessionFailure>>(std::string refreshToken)>;
  // Whether a refresh failure means the refresh token is refused for good.
  using IsRejected = std::function<bool(const SessionFailure&)>;
  using Now = std::function<Date()>;
  // Waits the given seconds (none for zero or less); throws Runtime::Cancelled when cancelled.
  using Sleep = std::function<Runtime::Task<void>(double seconds)>;
  // Told of every change with the new session; `local` is false for a change adopted from the
  // store (another process made it). Called on the manager's actor.
  using Listener = std::function<void(AuthEvent event, const std::optional<Session>& session, bool local)>;
  // Told of the session and why the last one ended, after every change.
  using Watcher = std::function<void(const std::optional<Session>& session, std::optional<SessionEndReason> reason)>;
  // Run with the ending session at sign-out.
  using SignOutHook = std::function<Runtime::Task<void>(Session session)>;

  struct Setup {
    std::shared_ptr<SessionStore> store;
    Refresher refresher;
    IsRejected isRejected;
    // Written into every session made here: the service address without a trailing "/".
    std::string project;
    Now now;
    Sleep sleep;
    double refreshTimeout = 15;
    Runtime::Executor executor;
    std::shared_ptr<Runtime::RandomSource> random = Runtime::systemRandom();
  };

  static std::shared_ptr<SessionManager> make(Setup setup);
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;
  ~SessionManager();

  // --- State, loading and syncing

  // Reads the store once, on first use; a failed read is tried again by the next operation.
  Runtime::Task<void> loadIfNeeded();
  // Re-reads the store and adopts what another process wrote; unforced, at most once a second.
  Runtime::Task<void> syncWithStore(bool force);
  // The held session after loading and syncing (forced or not).
  Runtime::Task<std::optional<Session>> currentSession(bool force);
  // Why the last session ended, if it ended as expired.
  Runtime::Task<std::optional<SessionEndReason>> endReason();
  // The held user id without waiting for the actor; before the first load it reads the store on
  // the caller's thread. Any thread.
  std::optional<std::string> userIdNow();

  // --- Listeners, watchers and hooks

  // Any thread; gives the id under which the listener is kept.
  std::string addListener(Listener listener);
  // Any thread.
  void removeListener(const std::string& id);
  // Loads, keeps the watcher for good and hands it the current state at once.
  Runtime::Task<void> addWatcher(const Watcher& watcher);
  // Any thread, at once: keeps the watcher for good without loading; it hears the session the first
  // load finds and every change from then on.
  void watch(const Watcher& watcher);
  // Keeps the hook under its name (an empty hook removes the name).
  Runtime::Task<void> setSignOutHook(const std::string& name, const SignOutHook& hook);
  // Runs the hooks with the session, one after another in ascending order of name; a hook removed
  // meanwhile is skipped.
  Runtime::Task<void> runSignOutHooks(const Session& session);

  // --- Renewal

  // Starts or stops background renewal.
  Runtime::Task<void> setForeground(bool foreground);

  // --- Starting, refreshing and ending sessions

  // A session from a sign-in answer. With signedIn it is stored through the store's store(), whose
  // refusal fails the start with nothing changed.
  Runtime::Task<std::expected<Session, SessionFailure>> start(const TokenPair& tokens,
                                                              const std::optional<JSONValue>& user, AuthEvent event);
  // Replaces the user record of the held session, when `forSession` is still the held user's.
  Runtime::Task<void> updateUser(const JSONValue& user, const std::optional<Session>& forSession);
  // Adopts a stepped-up access token for the held user; the refresh token is kept.
  Runtime::Task<std::expected<Session, SessionFailure>> stepUp(const std::string& accessToken, std::int64_t expiresIn);
  // Ends the held session (signedOut or sessionExpired). The store is cleared only while it holds
  // this session, or nothing: for signedOut any session of the same user, otherwise the same
  // refresh token, so a session another process stored meanwhile is never wiped.
  Runtime::Task<void> end(AuthEvent event, std::optional<SessionEndReason> reason);
  // The access token to send: none when signed out; refreshed first when it has expired, refreshed
  // in the background when a minute or less is left.
  Runtime::Task<std::expected<std::optional<std::string>, SessionFailure>> freshSession();
  // Refreshes when a minute or less is left.
  Runtime::Task<std::expected<void, SessionFailure>> refreshIfDue();
  // The single-flight, time-limited refresh.
  Runtime::Task<std::expected<Session, SessionFailure>> refresh();

  const Runtime::Executor& executor() const { return executor_; }

 private:
  struct Flight;
  struct Pending {
    std::optional<Session> next;
    std::optional<std::string> expect;
    std::optional<std::string> signedOut;
  };
  struct Held {
    std::string token;
    Date at;
  };
  // The user id for synchronous readers: unset, signed out (an empty optional) or a user id.
  using Known = std::optional<std::optional<std::string>>;
  using Outcome = std::expected<Session, SessionFailure>;

  explicit SessionManager(Setup setup);

  // Runs `work` on the actor, keeping the manager alive meanwhile.
  template <class F>
  auto onActor(F&& work) -> std::invoke_result_t<F> {
    return actor_.run([self = shared_from_this(), work = std::forward<F>(work)]() mutable { return work(); });
  }

  // All below run on the actor.
  void setCurrent(std::optional<Session> session);
  std::expected<std::optional<Session>, KeychainUnreadable> readStore();
  void load();
  void sync(bool force);
  void notify(AuthEvent event, const std::optional<Session>& session, bool local);
  void dropInflight();
  void changeForeground(bool foreground);
  void scheduleRenewal(std::optional<double> delay);
  Runtime::Task<void> renewalDue(std::uint64_t generation);
  void backOff();

  Session makeSession(const TokenPair& tokens, std::optional<JSONValue> user) const;
  void persist(const std::optional<Session>& session, std::optional<std::string> signedOut);
  void recordWrite(const std::optional<Session>& session, bool kept, std::optional<std::string> signedOut);
  void endNow(AuthEvent event, std::optional<SessionEndReason> reason);
  bool handedBackRecently(const Session& session) const;
  Runtime::Task<Outcome> refreshShared();
  Runtime::Task<std::expected<void, SessionFailure>> refreshWhenDue();
  Runtime::Task<Outcome> performRefresh();
  std::expected<std::optional<Session>, SessionFailure> checkStoreBeforeRefresh(const Session& held);
  Runtime::Task<Outcome> waitFor(const std::shared_ptr<Flight>& flight, double seconds);
  Runtime::Task<void> waitOut(const std::shared_ptr<Flight>& flight);

  // Given at creation.
  const std::shared_ptr<SessionStore> store_;
  const Refresher refresher_;
  const IsRejected isRejected_;
  const std::string project_;
  const Now now_;
  const Sleep sleep_;
  const double refreshTimeout_;
  const Runtime::Executor executor_;
  const std::shared_ptr<Runtime::RandomSource> random_;
  Runtime::Actor actor_;

  // Reached from any thread, under their own locks.
  Locked<Known> known_;
  Locked<std::map<std::string, Listener>> listeners_;
  Locked<std::optional<std::string>> refused_;
  Locked<std::map<std::string, Watcher>> watchers_;

  // On the actor only.
  std::optional<Session> current_;
  bool loaded_ = false;
  std::shared_ptr<Flight> inflight_;
  std::uint64_t refreshGeneration_ = 0;
  double syncedAt_ = -1e300;
  std::optional<std::string> onDisk_;
  std::optional<Pending> pending_;
  std::optional<SessionEndReason> endReason_;
  std::map<std::string, SignOutHook> signOutHooks_;
  bool foreground_ = false;
  Runtime::TaskHandle renewal_;
  std::uint64_t renewalGeneration_ = 0;
  std::optional<Held> heldSince_;
  int renewalFailures_ = 0;
  std::optional<Held> handedBack_;
};

}  // namespace Tandry
