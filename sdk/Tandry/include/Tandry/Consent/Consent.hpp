#pragma once

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Configuration/ConsentKeyInfo.hpp"
#include "Tandry/Call/TandryTransport.hpp"
#include "Tandry/Configuration/ConsentOptions.hpp"
#include "Tandry/Configuration/ConsentState.hpp"
#include "Tandry/Consent/ConsentClock.hpp"
#include "Tandry/Consent/ConsentEngine.hpp"
#include "Tandry/Consent/ConsentStorage.hpp"
#include "Tandry/Consent/ConsentWatch.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Secure/Installation.hpp"
#include "Tandry/Session/AuthEvent.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tandry {

// The privacy consent service of one client: what the user chose for each consent key, answered at
// once and offline from the consent document on this computer; new choices recorded; listeners
// told of every changed answer. Behind it one `ConsentEngine` under one lock: every access is one
// locked step, after which the notices the step produced are delivered on the same thread with no
// lock held. Callable from any thread.
class Consent : public std::enable_shared_from_this<Consent> {
 public:
  // A key's new answer (none: the key has no state any more).
  using Listener = std::function<void(const std::string& key, std::optional<ConsentState> state)>;
  // Every whole notice, after the listeners heard of it.
  using Inspector = std::function<void(const ConsentEngine::Told&)>;
  // Registers an action run when the machine woke or the network came back; answers its stop.
  using Wake = std::function<std::function<void()>(std::function<void()> action)>;
  // Follows a topic of the backend's announcements, calling back with each announced version (or
  // none); answers the closure that leaves it.
  using Follow = std::function<Runtime::Task<ConsentWatch::Leave>(std::string topic,
                                                                  std::function<void(std::optional<long long>)> version)>;

  struct Deps {
    std::shared_ptr<ConsentStorage> storage;
    // The backend's address without "/" at either end; part of the store key.
    std::string scope;
    // The project reference, in the followed topic.
    std::string ref;
    std::shared_ptr<Installation> installation;
    std::optional<ConsentOptions> options;
    // The installation's own requests, and those made with a signed-in user's session.
    std::shared_ptr<TandryTransport> deviceTransport;
    std::function<std::shared_ptr<TandryTransport>(const std::string& userId)> userTransport;
    // The signed-in user right now without waiting, and as the session manager knows it.
    std::function<std::optional<std::string>()> sessionUser;
    std::function<Runtime::Task<std::optional<std::string>>()> currentUser;
    ConsentClock clock;
    // Absent: nothing wakes the service, and no topic is followed.
    Wake wake;
    Follow follow;
    // Where the service's background work runs.
    Runtime::Executor executor;
  };

  // The service with the storage watched; its engine loads on the executor (or on the first call
  // that needs it, which then waits for the installation's identity).
  static std::shared_ptr<Consent> make(Deps deps);
  ~Consent();
  Consent(const Consent&) = delete;
  Consent& operator=(const Consent&) = delete;

  const Deps& deps() const { return deps_; }

  // Stops what calls into the service from other threads: the storage watch and the wake. Their
  // stops wait for a call under way (the storage's and the system's wake watch do), so once it
  // returns neither handler runs or holds the service and its owner's reference is the last one
  // they had. Calling it again does nothing more; the service's end calls it.
  void stop();

  // The key's answer; never fails, never waits on the network.
  std::optional<ConsentState> state(const std::string& key);
  // When the key was last denied, in milliseconds since 1970.
  std::optional<std::int64_t> lastDeniedAt(const std::string& key);
  // Records choices; a key of neither consent key form fails the whole call ("invalid_consent_key")
  // and records nothing. Listeners hear of changed answers before it returns, and `state` answers
  // the choice from then on, in this process. The store is written on the service's own thread
  // straight after (several choices made meanwhile in one write), so other processes learn of it
  // a moment later; the service's end writes what is still owed.
  std::expected<void, TandryError> set(const std::string& key, ConsentState state);
  std::expected<void, TandryError> setMany(const std::map<std::string, ConsentState>& choices);
  // Waits until every change made so far is written to the store (or its write failed).
  void settle();
  // Registers a listener; the answered remover unregisters it (again, or after the service is gone,
  // it does nothing).
  std::function<void()> onChange(Listener listener);
  std::function<void()> onInspect(Inspector inspector);

  // The backend's platform keys in its order, then the configured custom keys.
  Runtime::Task<std::expected<std::vector<ConsentKeyInfo>, TandryError>> keys();
  // The user's consent region as the backend read it for the user signed in now.
  Runtime::Task<std::expected<AuthAPI::ConsentRegion, TandryError>> region();
  // The given keys (or every key) that must be asked now, in their order.
  Runtime::Task<std::expected<std::vector<std::string>, TandryError>> needsAsking(
      std::optional<std::vector<std::string>> keys = std::nullopt);

  // Every sign-in event of the client's session, with the user after it.
  void sessionChanged(AuthEvent event, const std::optional<std::string>& userId, bool forgetSignIn);

  // One locked step: runs `step` on the engine under its lock, then delivers the notices it
  // produced. The step never waits and never calls back into the service.
  template <class Step>
  auto withEngine(Step step) {
    using Result = decltype(step(std::declval<ConsentEngine&>()));
    if constexpr (std::is_void_v<Result>) {
      deliver(core_.withLock([&](std::unique_ptr<ConsentEngine>& engine) {
        if (!engine) engine = makeEngine();
        step(*engine);
        return engine->takeTold();
      }));
    } else {
      std::optional<Result> result;
      deliver(core_.withLock([&](std::unique_ptr<ConsentEngine>& engine) {
        if (!engine) engine = makeEngine();
        result.emplace(step(*engine));
        return engine->takeTold();
      }));
      return std::move(*result);
    }
  }

  // Engages the service once: from then on it syncs and watches.
  void engage();
  bool engaged();
  // Rereads the stored document after a change notice.
  void storageChanged();
  // The machine woke or the network came back.
  void onWake();
  // The sync timer came due.
  void retryFired();
  // A version was announced on the followed topic of the watch.
  void versionSeen(std::optional<long long> version, const std::shared_ptr<ConsentWatch>& watch);
  // Asks for a sync pass, starting the send loop when none runs.
  void requestSync();

 private:
  explicit Consent(Deps deps);
  void start();
  std::unique_ptr<ConsentEngine> makeEngine();
  void deliver(std::vector<ConsentEngine::Told> told);
  // The locked read prelude of state and lastDeniedAt: a reload when more than 999 ms passed.
  void refreshWhenDue();
  // Rereads the store and adopts what another writer left; answers whether a sync pass is wanted.
  // The store is read and written outside the engine's lock.
  bool refresh();
  // The saving thread: writes the owed document whenever a step asks for it.
  void saveLoop();
  // One owed save; answers the notices the merge with the store produced.
  std::vector<ConsentEngine::Told> saveOwed();
  std::string storeKey();
  void scheduleRetry();
  void startFollowing();
  void spawn(std::function<Runtime::Task<void>(std::shared_ptr<Consent>)> work);
  AuthAPI::Client clientFor(const std::optional<std::string>& user) const;

  Runtime::Task<void> learnUser();
  Runtime::Task<void> sendLoop();
  // One pass: the installation's choices, the link, the user's choices, the read.
  Runtime::Task<std::expected<void, TandryError>> syncPass();
  // Every batch of a scope; answers whether one was accepted, fails on a passing failure.
  Runtime::Task<std::expected<bool, TandryError>> sendBatches(std::optional<std::string> scope,
                                                              std::optional<std::string> passUser);
  Runtime::Task<std::expected<void, TandryError>> readConsents(std::optional<std::string> user);
  Runtime::Task<std::expected<std::vector<AuthAPI::ConsentKey>, TandryError>> fetchKeys();
  Runtime::Task<void> followLoop();

  Deps deps_;
  Locked<std::unique_ptr<ConsentEngine>> core_;
  Locked<std::map<std::uint64_t, Listener>> listeners_;
  Locked<std::map<std::uint64_t, Inspector>> inspectors_;
  Locked<std::uint64_t> nextId_{1};
  Locked<std::vector<std::function<void()>>> stops_;

  // Owed saves: asked for by engine steps (which only signal), written by `saver_`.
  struct Saving {
    std::mutex lock;
    std::condition_variable changed;
    bool owed = false;
    bool writing = false;
    bool stop = false;
    std::uint64_t asked = 0;    // saves asked for
    std::uint64_t written = 0;  // asks covered by a finished write
  };
  std::shared_ptr<Saving> saving_ = std::make_shared<Saving>();
  std::atomic<bool> inspected_{false};
  std::thread saver_;
};

}  // namespace Tandry
