// The consent service with the backend: the send loop and its passes, batches, links and reads,
// the key list, the region and the keys to ask, and the retry schedule.
#include "Tandry/Consent/Consent.hpp"

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <array>

namespace Tandry {

using Keys = std::expected<std::vector<AuthAPI::ConsentKey>, TandryError>;

// The one fetch of the platform keys: its answer once it came, and who waits for it meanwhile.
struct ConsentKeysFetch {
  struct State {
    std::optional<Keys> answer;
    std::vector<Runtime::AsyncStream<Keys>::Continuation> waiting;
  };
  // One lock covers the answer and the waiters. A caller of wait therefore either sees the answer
  // or is on the list that finish takes, and cannot slip in between and wait for good.
  Locked<State> state;

  void finish(Keys answer) {
    // The waiters are taken out under the lock but resumed after it is released, so one that runs
    // at once can use this state again.
    auto waiting = state.withLock([&](State& value) {
      value.answer = answer;
      return std::exchange(value.waiting, {});
    });
    for (const auto& waiter : waiting) {
      waiter.yield(answer);
      waiter.finish();
    }
  }
  Runtime::Task<Keys> wait() {
    std::optional<Runtime::AsyncStream<Keys>> stream;
    auto ready = state.withLock([&](State& value) -> std::optional<Keys> {
      if (value.answer) return value.answer;
      auto [made, continuation] = Runtime::AsyncStream<Keys>::make();
      value.waiting.push_back(continuation);
      stream.emplace(std::move(made));
      return std::nullopt;
    });
    if (ready) co_return *ready;
    auto answer = co_await stream->next();
    // A stream that ends without a value brought no answer, so this counts as cancellation, not as
    // a failed fetch.
    if (!answer) throw Runtime::Cancelled();
    co_return std::move(*answer);
  }
};

namespace {

// The delay before the next retry, by the retries already scheduled.
constexpr std::array<std::int64_t, 4> retryDelays{5'000, 30'000, 120'000, 600'000};

// Made here and not by the backend, hence the status of 0.
TandryError notRead() {
  return TandryError{.op = "consent", .status = 0, .code = "not_read", .message = std::string(Texts::consentNotRead)};
}

// The batch must not be empty, and its choices must share a text version, because the first one's
// is sent for the whole request.
AuthAPI::ConsentChooseRequest chooseRequest(const std::vector<Unsent>& batch, const std::string& installation) {
  AuthAPI::ConsentChooseRequest request;
  request.installationId = installation;
  request.textVersion = batch.front().textVersion;
  // Dividing as a double keeps the fraction: a chosenAt of 1500 becomes 1.5.
  for (const auto& item : batch)
    request.choices.push_back(AuthAPI::ConsentInput{Date{static_cast<double>(item.chosenAt) / 1000}, item.key,
                                                    AuthAPI::ConsentInput::State{std::string(rawValue(item.state))}});
  return request;
}

}  // namespace

AuthAPI::Client Consent::clientFor(const std::optional<std::string>& user) const {
  return AuthAPI::Client(user ? deps_.userTransport(*user) : deps_.deviceTransport);
}

// The spawned work holds a shared pointer to the service, which keeps it alive until the work
// ends. This needs a service that is itself owned by a shared pointer.
void Consent::spawn(std::function<Runtime::Task<void>(std::shared_ptr<Consent>)> work) {
  Runtime::spawn(deps_.executor, [self = shared_from_this(), work = std::move(work)]() -> Runtime::Task<void> {
    co_await work(self);
  });
}

// Both flags change in one engine call: sendAgain asks for a pass, sending tells that a loop is
// already there. Requests made during a pass thus fold into one further pass instead of starting a
// second loop.
void Consent::requestSync() {
  const bool start = withEngine([](ConsentEngine& engine) {
    engine.sendAgain = true;
    return !std::exchange(engine.sending, true);
  });
  if (start) spawn([](std::shared_ptr<Consent> self) { return self->sendLoop(); });
}

Runtime::Task<void> Consent::sendLoop() {
  while (withEngine([](ConsentEngine& engine) { return engine.takeSendAgain(); })) {
    auto passed = co_await syncPass();
    // A failed pass has already scheduled its retry, so the request to go again is withdrawn;
    // otherwise the loop would repeat at once and pass over the delay.
    if (!passed) withEngine([](ConsentEngine& engine) { engine.sendAgain = false; });
  }
}

void Consent::scheduleRetry() {
  // The timer holds only a weak pointer, so a pending retry does not keep the service alive and
  // does nothing once it is gone.
  std::weak_ptr<Consent> weak = weak_from_this();
  withEngine([&](ConsentEngine& engine) {
    // At most one retry is pending; a further failure neither adds a timer nor moves the schedule
    // on.
    if (engine.retryCancel) return;
    // The index stops at the last entry: retries of 0, 1, 2 and 3 give 5,000, 30,000, 120,000 and
    // 600,000, and later ones stay at 600,000.
    const auto delay = retryDelays[static_cast<std::size_t>(std::min<int>(engine.retries, retryDelays.size() - 1))];
    ++engine.retries;
    engine.retryCancel = deps_.clock.after(delay, [weak] {
      if (auto held = weak.lock()) held->retryFired();
    });
  });
}

// One pass in a fixed order: the device's choices, the link to the signed-in user, that user's
// choices, then a read if one is still needed. The user is asked for once, at the start, and the
// whole pass runs for that user.
Runtime::Task<std::expected<void, TandryError>> Consent::syncPass() {
  withEngine([](ConsentEngine& engine) { engine.cancelRetry(); });
  const auto user = co_await deps_.currentUser();
  // A failure counts only while the session still belongs to the user this pass began with. If it
  // changed meanwhile, the pass reports success with sendAgain set, so the loop goes again at once
  // for the new user.
  auto failed = [&](const TandryError& error) -> std::expected<void, TandryError> {
    if (error.status == 401) {
      // Logged once until a pass completes and resets the flag, so repeated retries do not fill
      // the log.
      const bool first = withEngine([](ConsentEngine& engine) { return !std::exchange(engine.sessionRefusedLogged, true); });
      if (first) SystemLog::write(SystemLog::Level::info, "consent", Texts::consentSessionRefused);
    }
    if (withEngine([](ConsentEngine& engine) { return engine.sessionUser(); }) == user) {
      scheduleRetry();
      return std::unexpected(error);
    }
    withEngine([](ConsentEngine& engine) { engine.sendAgain = true; });
    return {};
  };

  // Stays empty: as a scope it stands for the device's own choices, which go through the device
  // transport.
  const std::optional<std::string> installation;
  auto own = co_await sendBatches(installation, user);
  if (!own) co_return failed(own.error());
  if (user) {
    const auto link = withEngine([](ConsentEngine& engine) { return engine.kept().link; });
    // Links when the engine holds a link for this user, or when the backend has just accepted
    // device choices in this pass.
    if (link == user || *own) {
      // Every argument a local: g++ 12 destroys temporaries of a co_await expression twice.
      auto client = clientFor(user);
      AuthAPI::ConsentLinkRequest request{deps_.installation->id()};
      auto secret = deps_.installation->secret();
      auto linked = co_await client.linkConsents(std::move(request), std::move(secret));
      if (linked) {
        withEngine([&](ConsentEngine& engine) { engine.clearLink(*user); });
        withEngine([&](ConsentEngine& engine) { engine.apply(*linked, user); });
      } else if (isRefusal(linked.error().status)) {
        withEngine([&](ConsentEngine& engine) { engine.clearLink(*user); });
        withEngine([&](ConsentEngine& engine) { engine.markUnknown(*user); });
      } else {
        co_return failed(linked.error());
      }
    }
    auto theirs = co_await sendBatches(user, user);
    if (!theirs) co_return failed(theirs.error());
  }
  if (withEngine([](ConsentEngine& engine) { return engine.needsRead(); })) {
    auto read = co_await readConsents(user);
    if (!read) co_return failed(read.error());
    // Asked again after the read: if the answer did not settle the need, the pass fails and is
    // retried instead of passing as complete.
    if (withEngine([](ConsentEngine& engine) { return engine.needsRead(); })) co_return failed(notRead());
  }
  // Reached only when no step failed, so the next failure starts again at the shortest delay.
  withEngine([](ConsentEngine& engine) {
    engine.retries = 0;
    engine.sessionRefusedLogged = false;
  });
  co_return std::expected<void, TandryError>{};
}

// Sends until the scope has no batch left and tells whether the backend accepted at least one.
// scope selects the choices and the transport, passUser is whom the pass runs for; they differ
// when device choices are sent while someone is signed in.
Runtime::Task<std::expected<bool, TandryError>> Consent::sendBatches(std::optional<std::string> scope,
                                                                     std::optional<std::string> passUser) {
  bool accepted = false;
  for (;;) {
    auto batch = withEngine([&](ConsentEngine& engine) { return engine.nextBatch(scope); });
    if (batch.empty()) co_return accepted;
    auto client = clientFor(scope);
    auto request = chooseRequest(batch, deps_.installation->id());
    auto secret = deps_.installation->secret();
    auto answer = co_await client.chooseConsents(std::move(request), std::move(secret));
    if (answer) {
      withEngine([&](ConsentEngine& engine) { engine.markSent(batch); });
      // The answer to a device batch is about the device, so it is not applied when the pass runs
      // for a signed-in user.
      if (scope == passUser) withEngine([&](ConsentEngine& engine) { engine.apply(*answer, scope, batch); });
      accepted = true;
      continue;
    }
    // Not a refusal, so the batch is not marked as sent and remains for a later pass.
    if (!isRefusal(answer.error().status)) co_return std::unexpected(answer.error());
    // A refusal does not tell which of several choices caused it, so they are marked to go singly
    // and the loop asks for the next batch.
    if (batch.size() > 1) {
      withEngine([&](ConsentEngine& engine) { engine.markAlone(batch); });
      continue;
    }
    // A choice refused on its own is marked as sent too; otherwise the loop would get it again
    // without end.
    withEngine([&](ConsentEngine& engine) { engine.markSent(batch); });
    if (withEngine([&](ConsentEngine& engine) { return engine.refuse(batch, scope, passUser); })) {
      auto read = co_await readConsents(passUser);
      // A failed read does not fail the sending; the stale mark records that the held state needs
      // reading.
      if (!read) withEngine([](ConsentEngine& engine) { engine.stale = true; });
    }
  }
}

Runtime::Task<std::expected<void, TandryError>> Consent::readConsents(std::optional<std::string> user) {
  auto client = clientFor(user);
  auto id = deps_.installation->id();
  auto secret = deps_.installation->secret();
  auto answer = co_await client.getConsents(std::move(id), std::move(secret));
  if (!answer) co_return std::unexpected(answer.error());
  withEngine([&](ConsentEngine& engine) { engine.apply(*answer, user); });
  co_return std::expected<void, TandryError>{};
}

Runtime::Task<Keys> Consent::fetchKeys() {
  std::shared_ptr<ConsentKeysFetch> fresh;
  // The first caller creates the fetch and later ones share it. Only the creator has fresh set and
  // starts the request. A successful fetch stays in place, so later calls get its answer without
  // another request.
  auto fetch = withEngine([&](ConsentEngine& engine) {
    if (!engine.platformKeys) {
      engine.platformKeys = fresh = std::make_shared<ConsentKeysFetch>();
    }
    return engine.platformKeys;
  });
  if (fresh)
    spawn([fresh](std::shared_ptr<Consent> self) -> Runtime::Task<void> {
      auto client = self->clientFor(std::nullopt);
      auto listed = co_await client.listConsentKeys();
      fresh->finish(listed ? Keys(std::move(listed->keys)) : Keys(std::unexpected(listed.error())));
    });
  auto answer = co_await fetch->wait();
  if (answer) {
    withEngine([&](ConsentEngine& engine) { engine.setKeys(*answer); });
    co_return answer;
  }
  auto held = withEngine([&](ConsentEngine& engine) {
    // Several callers may wake with the same failure. The comparison keeps a late one from
    // throwing away a new fetch that another has started since.
    if (engine.platformKeys == fetch) engine.platformKeys.reset();
    return engine.kept().keys;
  });
  // Keys kept from earlier hide the failure; the error is returned only when there are none.
  if (held) co_return *held;
  co_return answer;
}

Runtime::Task<std::expected<std::vector<ConsentKeyInfo>, TandryError>> Consent::keys() {
  engage();
  auto platform = co_await fetchKeys();
  if (!platform) co_return std::unexpected(platform.error());
  std::vector<ConsentKeyInfo> keys;
  for (const auto& key : *platform) keys.push_back({key.key, key.category.rawValue, key.title, key.description, key.ads});
  for (const auto& key : withEngine([](ConsentEngine& engine) { return engine.customKeys(); }))
    keys.push_back(ConsentKeyInfo::custom(key));
  co_return keys;
}

// Asks the backend only if the engine has no read for the current user. When that read fails, a
// region held from before still answers, and the error is returned only without one.
Runtime::Task<std::expected<AuthAPI::ConsentRegion, TandryError>> Consent::region() {
  engage();
  const auto user = co_await deps_.currentUser();
  if (!withEngine([&](ConsentEngine& engine) { return engine.readFor(user); })) {
    auto read = co_await readConsents(user);
    if (!read) {
      auto held = withEngine([](ConsentEngine& engine) { return engine.kept().region; });
      if (held) co_return *held;
      co_return std::unexpected(read.error());
    }
  }
  auto held = withEngine([](ConsentEngine& engine) { return engine.kept().region; });
  if (held) co_return *held;
  // The read succeeded or was not needed, yet no region is held, which is reported as a changed
  // session.
  co_return std::unexpected(TandryError{.op = "consent.region",
                                        .status = 0,
                                        .code = "session_changed",
                                        .message = std::string(Texts::consentRegionElsewhere)});
}

// Without a list of wanted keys, the platform's and the custom ones are all considered.
Runtime::Task<std::expected<std::vector<std::string>, TandryError>> Consent::needsAsking(
    std::optional<std::vector<std::string>> wanted) {
  engage();
  const auto user = co_await deps_.currentUser();
  if (!withEngine([&](ConsentEngine& engine) { return engine.readFor(user); })) {
    auto read = co_await readConsents(user);
    (void)read;  // a failed read leaves the held document to answer
  }
  std::vector<std::string> keys;
  if (wanted) {
    keys = std::move(*wanted);
  } else {
    auto all = co_await this->keys();
    if (!all) co_return std::unexpected(all.error());
    for (const auto& info : *all) keys.push_back(info.key);
  }
  std::set<std::string> ads;
  auto platform = co_await fetchKeys();
  // A failure is not reported here: ads stays empty and the engine answers without knowing which
  // keys concern ads.
  if (platform) {
    for (const auto& key : *platform)
      if (key.ads) ads.insert(key.key);
  }
  co_return withEngine([&](ConsentEngine& engine) { return engine.needsAsking(keys, ads); });
}

}  // namespace Tandry
