/*
 * Checks the client as a whole: how its configuration and wiring decide where sessions and keys
 * are stored, which credentials a request carries, and which sign-ins, events and modules it
 * accepts. Most tests build a client over an in-memory secure store and a fetch function that
 * records each request and answers 200, so they can inspect both what was stored and what would
 * have been sent. Signing in starts a session directly on the client's session object, without a
 * request. Asynchronous steps are run to their end inside the test before the results are checked.
 */
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Runtime/ScaledClock.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/Session/TandrySessionEnded.hpp"
#include "support/IdleExecutor.hpp"
#include "support/Tokens.hpp"
#include "support/RunTask.hpp"
#include "support/TestBackend.hpp"
#include "support/SendThrough.hpp"

#include <gmock/gmock.h>

#include <future>
#include <thread>

using namespace Tandry;
using testing::HasSubstr;
using Testing::runTask;
using Testing::TestBackend;

namespace {


// Unwraps the result without a check, so the address and backends passed in must be valid. Tests
// for bad settings change the finished configuration instead.
TandryConfiguration configuration(const std::string& url, std::vector<TandryConfiguration::Backend> backends = {}) {
  return *TandryConfiguration::make(url, "td_abc123_c_0123", std::nullopt, std::move(backends));
}

// By default a single alternative that needs both the project's key and the user's token.
TandryCall userCall(std::string path = "/thing", std::string method = "GET",
                    TandryCall::Auth auth = {{"ApiKeyAuth", "userJWT"}}) {
  return TandryCall("GetThing", std::move(method), std::move(path), std::move(auth), {{200, TandryAnswerKind::json}},
                    false);
}

// A client over secure items in memory whose requests are answered by the fetch seam and kept.
struct FetchedClient {
  // Replaces any secure store and fetch function in the wiring it is given, and fills in an
  // executor only if there is none. The fetch lambda captures this object, so a FetchedClient must
  // not be copied or moved, and its client must send nothing after it is gone.
  explicit FetchedClient(TandryClient::Wiring wiring = {}, const std::string& url = "https://abc123.tandry.example/") {
    items = std::make_shared<InterceptingSecureStore>(std::make_shared<MemorySecureStore>());
    wiring.secureItems = items;
    if (!wiring.main) wiring.main = Testing::idleExecutor();
    wiring.fetch = [this](HTTPRequest request) -> Runtime::Task<std::expected<FetchAnswer, NetworkFailure>> {
      // Recorded under the lock, since a request may be sent from another thread than the one that
      // reads the list.
      requests.withLock([&](auto& kept) { kept.push_back(request); });
      HTTPResponseHead head;
      head.status = 200;
      co_return FetchAnswer{head, "{}"};
    };
    client = *TandryClient::make(configuration(url), std::move(wiring));
  }
  // Answers a copy, so the caller can look at it without the lock while further requests are
  // recorded.
  std::vector<HTTPRequest> sent() {
    return requests.withLock([](const auto& kept) { return kept; });
  }
  std::shared_ptr<InterceptingSecureStore> items;
  Locked<std::vector<HTTPRequest>> requests;
  // Declared last so that it is released first, while the request list and the store it uses still
  // exist.
  std::shared_ptr<TandryClient> client;
};

using Testing::sendThrough;

// The tag goes into both tokens, so a second sign-in with another tag can be told from the first.
// The tokens last an hour, long enough that no refresh is due during a test.
void signIn(TandryClient& client, const std::string& user = "u1", const std::string& tag = "a") {
  runTask([&]() -> Runtime::Task<void> {
    TokenPair tokens{Testing::accessToken(user, tag), "refresh-" + tag, 3600, std::nullopt};
    std::optional<JSONValue> record;
    auto started = co_await client.session()->start(tokens, record, AuthEvent::signedIn);
    EXPECT_TRUE(started);
  });
}

}  // namespace

TEST(TandryClient, RefusesASecretKey) {
  auto made = configuration("https://abc123.tandry.example");
  // Set on a configuration that was already made, so it is the client's own check that has to
  // catch the key.
  made.publishableKey = "td_abc123_s_0123";
  auto client = TandryClient::make(made, TandryClient::Wiring{});
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error().description(),
            "Tandry configuration: a secret key never goes into an app: the SDK takes the publishable key "
            "(td_<ref>_c\u2026)");
}

TEST(TandryClient, ATrailingSlashGivesTheSameOriginEverywhere) {
  FetchedClient client;
  // The helper's default address ends in a slash. The origin drops it, and because stored items
  // and sessions are labelled with the origin, both spellings find the same data.
  EXPECT_EQ(client.client->origin(), "https://abc123.tandry.example");
  EXPECT_EQ(client.client->keychainItem("ids")->item.account, "ids|https://abc123.tandry.example");
  signIn(*client.client);
  auto stored = client.client->store()->load();
  EXPECT_EQ((*stored)->project(), "https://abc123.tandry.example");
  EXPECT_EQ(client.client->storedUserId(), "u1");
}

// A given session store wins over the keychain mode: the third row asks for keychain storage and
// still expects no session item. Without keychain sessions there are no add-on items and no place
// for pending sign-ins either.
TEST(TandryClient, StorageModesDecideWhereSessionsAndAddOnItemsLive) {
  const struct {
    const char* name;
    TandryClient::SessionStorage storage;
    bool givenStore;
    bool sessionItem;
    bool addOnItems;
  } cases[] = {
      {"keychain", TandryClient::SessionStorage::keychain, false, true, true},
      {"memory", TandryClient::SessionStorage::memory, false, false, false},
      {"a given store", TandryClient::SessionStorage::keychain, true, false, false},
  };
  for (const auto& c : cases) {
    TandryClient::Wiring wiring;
    wiring.main = Testing::idleExecutor();
    wiring.sessionStorage = c.storage;
    if (c.givenStore) wiring.sessionStore = std::make_shared<MemorySessionStore>();
    FetchedClient client(wiring);
    signIn(*client.client);
    // Collects the accounts named in any recorded call, reads included, so a missing "session"
    // means the secure store was not even asked for it.
    auto accounts = [&] {
      std::set<std::string> touched;
      for (const auto& call : client.items->calls()) touched.insert(call.query.account);
      return touched;
    }();
    EXPECT_EQ(accounts.contains("session"), c.sessionItem) << c.name;
    EXPECT_EQ(client.client->keychainItem("ids").has_value(), c.addOnItems) << c.name;
    EXPECT_EQ(client.client->signInParts().transactionsPlace.has_value(), c.addOnItems) << c.name;
    // The device key and the installation are kept in the secure store in every mode.
    runTask([&]() -> Runtime::Task<void> {
      auto key = co_await client.client->signer()->key();
      EXPECT_TRUE(key) << c.name;
    });
    // Called for its effect: asking for the id makes the client touch the installation item
    // checked below.
    client.client->installation()->id();
    accounts.clear();
    for (const auto& call : client.items->calls()) accounts.insert(call.query.account);
    EXPECT_TRUE(accounts.contains("dpop_key")) << c.name;
    EXPECT_TRUE(accounts.contains("installation-id")) << c.name;
  }
}

TEST(TandryClient, SessionAccessReadsWithoutRefreshingOrFailing) {
  FetchedClient client;
  EXPECT_EQ(client.client->storedUserId(), std::nullopt);
  // A session that has run out is answered as it is: nothing is refreshed.
  runTask([&]() -> Runtime::Task<void> {
    // A lifetime of -60 puts the expiry a minute in the past, so any path that refreshes stale
    // sessions would do so here and show up as a sent request.
    TokenPair tokens{Testing::accessToken("u1", "a"), "refresh-a", -60, std::nullopt};
    std::optional<JSONValue> record;
    EXPECT_TRUE(co_await client.client->session()->start(tokens, record, AuthEvent::signedIn));
    auto held = co_await client.client->currentSession();
    EXPECT_EQ(held->accessToken(), Testing::accessToken("u1", "a"));
  });
  EXPECT_TRUE(client.sent().empty());
  EXPECT_EQ(client.client->signedInUserNow(), "u1");
  EXPECT_EQ(client.client->storedUserId(), "u1");
  // A store that cannot be read gives no user, and no failure.
  client.items->intercept([](SecureItemOperation operation, const SecureItemQuery& query) {
    return operation == SecureItemOperation::fetch && query.account == "session" ? std::optional<std::int32_t>(-25308)
                                                                                 : std::nullopt;
  });
  EXPECT_EQ(client.client->storedUserId(), std::nullopt);

  // The capture hook is only kept for the analytics library.
  EXPECT_FALSE(client.client->captureOnce());
  std::vector<std::string> captured;
  // The hook was empty before this. Once set, it is handed back as it was given, and the call
  // below reaches the list directly.
  client.client->setCaptureOnce([&](const std::string& key, const std::string& name, const TandryClient::Properties&) {
    captured.push_back(key + " " + name);
  });
  client.client->captureOnce()("first", "app_open", {});
  EXPECT_EQ(captured, std::vector<std::string>{"first app_open"});
}

TEST(TandryClient, AnAppKeptSessionClearsTheSdksOwnOnceAndRefusesSignIns) {
  // Plays an app that keeps the session itself: it has a current one, but answers a renewal by
  // saying that the user was banned.
  class Keeper final : public TandrySessionKeeper {
   public:
    std::optional<TandryKeptSession> current() override { return TandryKeptSession{Testing::accessToken("app", "k"), "rk", {2e9}}; }
    Runtime::Task<TandryKeptSession> renew(std::string) override {
      throw TandrySessionEnded(SessionEndReason::userBanned);
      // Not reached, but it makes the function a coroutine. Without it the exception would leave
      // the call itself instead of being delivered through the task.
      co_return TandryKeptSession{};
    }
  };
  auto inner = std::make_shared<MemorySecureStore>();
  auto items = std::make_shared<InterceptingSecureStore>(inner);
  TandryClient::Wiring wiring;
  wiring.main = Testing::idleExecutor();
  wiring.secureItems = items;
  wiring.keeper = std::make_shared<Keeper>();
  auto client = *TandryClient::make(configuration("https://abc123.tandry.example"), wiring);
  // Counted right after the client is made, so the one removal belongs to construction: a session
  // the SDK kept earlier must not survive beside the app's.
  int removals = 0;
  for (const auto& call : items->calls())
    if (call.operation == SecureItemOperation::remove && call.query.account == "session") ++removals;
  EXPECT_EQ(removals, 1);
  // The user comes from the keeper's token, as no session was stored.
  EXPECT_EQ(client->storedUserId(), "app");
  auto parts = client->signInParts();
  EXPECT_TRUE(parts.keptByApp);
  // Sign-in calls are refused by this transport, since a session made here would compete with the
  // one the app keeps.
  auto refused = sendThrough(*parts.open, userCall("/auth/token", "POST"));
  EXPECT_EQ(refused.error().code, "session_kept_by_app");
  // A keeper that says the session ended ends the SDK's session with its reason.
  runTask([&]() -> Runtime::Task<void> {
    // The refresh asks the keeper, whose exception becomes a failed result, and the reason it
    // carried is kept for later callers.
    auto refreshed = co_await client->session()->refresh();
    EXPECT_FALSE(refreshed);
    auto reason = co_await client->session()->endReason();
    EXPECT_EQ(reason, SessionEndReason::userBanned);
  });
}

// The proof goes with paths that begin with "/auth/", slash included. "/authx" and "/auth" miss
// that slash, and "/v1/auth/token" has it in the wrong place.
TEST(TandryClient, DeviceProofsGoOnlyWithAuthPaths) {
  FetchedClient client;
  const struct {
    const char* path;
    bool proof;
  } cases[] = {{"/auth/token", true}, {"/authx", false}, {"/auth", false}, {"/v1/auth/token", false}};
  for (const auto& c : cases) {
    auto call = TandryCall("Probe", "POST", c.path, {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::json}}, false);
    ASSERT_TRUE(sendThrough(*client.client->signInParts().open, call)) << c.path;
    auto last = client.sent().back();
    EXPECT_EQ(last.headers.has("DPoP"), c.proof) << c.path;
  }
}

// Ending a session signs the user out, so the rule needs both status 401 and a code that refuses
// the token or its proof. A 401 for a missing token or a 403 leaves the session alone, as does a
// session that changed meanwhile. An ending thrown by the app counts as a refusal.
TEST(TandryClient, TheRejectionRuleEndsSessionsOnlyForRefusedRefreshTokens) {
  auto error = [](int status, std::string code) {
    TandryError made;
    made.status = status;
    made.code = std::move(code);
    return SessionFailure(made);
  };
  const struct {
    const char* name;
    SessionFailure failure;
    bool rejected;
  } cases[] = {
      {"401 token_reuse", error(401, "token_reuse"), true},
      {"401 invalid_dpop_proof", error(401, "invalid_dpop_proof"), true},
      {"401 missing_token", error(401, "missing_token"), false},
      {"403 invalid_token", error(403, "invalid_token"), false},
      {"the app ended it", std::make_exception_ptr(TandrySessionEnded(SessionEndReason::revoked)), true},
      {"a session change", SessionChangedError{"session_changed", "x"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(TandryClient::rejectsRefresh(c.failure), c.rejected) << c.name;
}

TEST(TandryClient, APerUserTransportSendsOnlyForItsUser) {
  FetchedClient client;
  signIn(*client.client, "u1");
  auto mine = client.client->transport("u1");
  auto theirs = client.client->transport("u2");
  EXPECT_TRUE(sendThrough(*mine, userCall()));
  // Taken after the one request that was allowed. Both refusals below must leave it unchanged.
  const auto before = client.sent().size();
  auto refused = sendThrough(*theirs, userCall());
  EXPECT_EQ(refused.error().code, "session_changed");
  EXPECT_EQ(refused.error().message, "the session is no longer u2's");
  // The user is compared at each send and not when the transport is made, so the transport that
  // worked above is refused once u2 signs in.
  signIn(*client.client, "u2", "b");
  EXPECT_EQ(sendThrough(*mine, userCall()).error().message, "the session is no longer u1's");
  EXPECT_EQ(client.sent().size(), before) << "nothing was sent for the wrong user";
}

TEST(TandryClient, BackendAddressesGetTheUsersTokenOnlyOnTheProjectsOrigins) {
  TandryClient::Wiring wiring;
  wiring.main = Testing::idleExecutor();
  wiring.secureItems = std::make_shared<MemorySecureStore>();
  // This client has no backends and serves the last check. The one below shares the wiring's
  // executor and store but has two backends configured.
  FetchedClient client(wiring);
  auto withBackends = *TandryClient::make(
      configuration("https://abc123.tandry.example", {{"media", *URL::parse("https://media.example.com")},
                                                      {"api", *URL::parse("https://api.example.com")}}),
      wiring);
  const struct {
    const char* name;
    std::string url;
    std::optional<std::string> problem;
  } cases[] = {
      {"the service", "https://abc123.tandry.example", std::nullopt},
      {"a configured backend", "https://media.example.com:443", std::nullopt},
      {"another origin", "https://elsewhere.example.com",
       "the backend's address is neither the project's service nor one of its backends, so it gets no user "
       "credentials: https://elsewhere.example.com"},
      {"another port", "https://media.example.com:8443", "https://media.example.com:8443"},
      {"a path", "https://media.example.com/api",
       "the backend's address is its origin alone, with no path, user, query or fragment: "
       "https://media.example.com/api"},
  };
  // Port 443 is the default for https, so the address that spells it out is the configured origin,
  // while 8443 is another one. A path is refused even on a configured host. Expected texts are
  // matched as parts of the message.
  for (const auto& c : cases) {
    auto made = withBackends->backendTransport(*URL::parse(c.url));
    if (!c.problem)
      EXPECT_TRUE(made) << c.name;
    else
      EXPECT_THAT(made.error().message, HasSubstr(*c.problem)) << c.name;
  }
  auto missing = withBackends->backendTransport("search");
  EXPECT_EQ(missing.error().kind, ConfigurationError::Kind::missing);
  // The known names are listed in sorted order, api before media, though they were configured the
  // other way round. With no backends that part is left out.
  EXPECT_EQ(missing.error().message, "this environment has no backend named search (it has api, media)");
  EXPECT_EQ(client.client->backendTransport("search").error().message, "this environment has no backend named search");
}

TEST(TandryClient, ABackendTransportSendsNoKeyAndTheUsersToken) {
  FetchedClient client;
  signIn(*client.client);
  auto backend = *client.client->backendTransport(client.client->configuration().url);
  // The call asks for the user's token alone. A backend gets that token as a bearer header and
  // must not get the project's key.
  ASSERT_TRUE(sendThrough(*backend, userCall("/thing", "GET", {{"userJWT"}})));
  auto request = client.sent().back();
  EXPECT_FALSE(request.headers.has("apikey"));
  EXPECT_EQ(request.headers.get("Authorization"), "Bearer " + Testing::accessToken("u1", "a"));
}

TEST(TandryClient, ModulesAreKeptPerKeyAndType) {
  FetchedClient client;
  int made = 0;
  auto first = client.client->module<std::string>("tandro:\0media", [&] {
    ++made;
    return std::make_shared<std::string>("one");
  });
  // The key and type match the first call, so the first value comes back and this factory does not
  // run.
  auto again = client.client->module<std::string>("tandro:\0media", [&] {
    ++made;
    return std::make_shared<std::string>("two");
  });
  EXPECT_EQ(first, again);
  // The length is given so that the NUL and what follows are kept: 7 bytes, the NUL and 5 more
  // make 13. A string built from the literal without a length would end at the NUL, and both keys
  // would be "tandro:".
  const std::string withNul("tandro:\0media", 13);
  const std::string otherNul("tandro:\0other", 13);
  auto keyed = client.client->module<std::string>(withNul, [&] { return std::make_shared<std::string>("a"); });
  auto other = client.client->module<std::string>(otherNul, [&] { return std::make_shared<std::string>("b"); });
  EXPECT_NE(keyed, other) << "keys that differ after a NUL stay apart";
  // A key holds one value at a time. Asking for another type replaces the string with an int, and
  // asking for the string again builds a new one instead of reviving "b".
  auto replaced = client.client->module<int>(otherNul, [&] { return std::make_shared<int>(7); });
  EXPECT_EQ(*replaced, 7);
  auto back = client.client->module<std::string>(otherNul, [&] { return std::make_shared<std::string>("c"); });
  EXPECT_EQ(*back, "c") << "a value of another type is replaced";
  // Just the first two factories count themselves, and the second of them never ran.
  EXPECT_EQ(made, 1);
}

TEST(TandryClient, AModuleFactoryRunsUnderTheRegistrysLock) {
  ModuleRegistry registry;
  Locked<std::vector<std::string>> order;
  // Both threads write to this list, so it has its own lock and does not lean on the registry lock
  // under test.
  auto note = [&](std::string entry) { order.withLock([&](auto& kept) { kept.push_back(std::move(entry)); }); };
  std::promise<void> entered;
  std::thread first([&] {
    registry.module<int>("analytics", [&] {
      note("analytics made");
      entered.set_value();
      // Long enough for the other caller to reach the registry while this factory runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      note("analytics done");
      return std::make_shared<int>(1);
    });
  });
  // The second thread starts only once the first is inside its factory. Without this wait either
  // could take the lock first, and the expected order would be a matter of luck.
  entered.get_future().wait();
  // Another key waits too: there is one lock for the whole registry.
  std::thread second([&] {
    registry.module<int>("realtime", [&] {
      note("realtime made");
      return std::make_shared<int>(2);
    });
  });
  first.join();
  second.join();
  // If factories ran outside the lock, "realtime made" would land between the two analytics
  // entries during the pause. A factory that asked the same registry for another module would have
  // to reckon with this lock.
  EXPECT_EQ(order.withLock([](const auto& kept) { return kept; }),
            (std::vector<std::string>{"analytics made", "analytics done", "realtime made"}));
}

// A tag with a space, a non-ASCII letter, a star or its own weight is dropped, while an underscore
// is accepted. When none is left the setting is absent rather than an empty list.
TEST(TandryClient, PreferredLanguagesKeepPlainTagsOnly) {
  FetchedClient client;
  const struct {
    const char* name;
    std::optional<std::vector<std::string>> given;
    std::optional<std::vector<std::string>> kept;
  } cases[] = {
      {"none", std::nullopt, std::nullopt},
      {"empty", std::vector<std::string>{}, std::nullopt},
      {"all invalid", std::vector<std::string>{"en US", "\u00e9", "*"}, std::nullopt},
      {"mixed", std::vector<std::string>{"en-US", "de_DE", "fr;q=0.5"}, std::vector<std::string>{"en-US", "de_DE"}},
  };
  for (const auto& c : cases) {
    client.client->setPreferredLanguages(c.given);
    EXPECT_EQ(client.client->preferredLanguages(), c.kept) << c.name;
  }
  client.client->setPreferredLanguages(std::vector<std::string>{"de-DE", "fr"});
  sendThrough(*client.client->anonymousTelemetry(), userCall("/thing", "GET", {{"ApiKeyAuth"}}));
  // The order becomes weights: the first tag has none, which means 1, and the second gets 0.9.
  EXPECT_EQ(client.sent().back().headers.get("Accept-Language"), "de-DE, fr;q=0.9");
}

TEST(TandryClient, AppEventsReachEveryHandlerOfTheirDelivery) {
  FetchedClient client;
  std::vector<std::string> heard;
  // Declared before it is assigned because the handler captures it by reference and calls it
  // during its own delivery.
  TandryClient::Remover remove;
  // Removes itself while the event is being delivered. The other handler must still get "a", and
  // this one must not get "b".
  remove = client.client->onAppEvent([&](const std::string& name, const TandryClient::Properties&) {
    heard.push_back("self:" + name);
    remove();
  });
  auto keep = client.client->onAppEvent(
      [&](const std::string& name, const TandryClient::Properties&) { heard.push_back("kept:" + name); });
  client.client->appEvent("a", {});
  client.client->appEvent("b", {});
  // The order of handlers within one delivery is not promised, so the two entries for "a" are
  // sorted before comparing. The entry for "b" stays third.
  std::sort(heard.begin(), heard.begin() + 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"kept:a", "self:a", "kept:b"}));
}

TEST(TandryClient, SessionChangesReachHandlersAndTheConsoleOwner) {
  FetchedClient client;
  std::vector<AuthEvent> events;
  auto remove =
      client.client->onSessionChange([&](AuthEvent event, const std::optional<Session>&) { events.push_back(event); });
  signIn(*client.client);
  // Reads the holder inside withEngine, which lends the consent engine to the function for the
  // length of the call.
  auto holder = [&] { return client.client->consent()->withEngine([](ConsentEngine& engine) { return engine.holder(); }); };
  EXPECT_EQ(holder(), "user:u1");
  EXPECT_EQ(client.client->console()->owner()->size(), 64u);
  remove();
  // Removing a handler twice must be harmless.
  remove();
  runTask([&]() -> Runtime::Task<void> { co_await client.client->session()->end(AuthEvent::signedOut, std::nullopt); });
  // The sign-out came after the removal, so it is not in the list. The consent holder still moves
  // from the user to the device, as that does not depend on this handler.
  EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::signedIn});
  EXPECT_EQ(holder(), "device:" + client.client->installation()->id());
}

TEST(TandryClient, ConsoleMessagesNameTheEventAndUser) {
  // The same session is passed with each event. The two ending events leave the user out even so,
  // and signing in without a session drops the "as u1" part.
  const Session session(Testing::accessToken("u1", "a"), "r", Date{0}, "u1");
  const struct {
    AuthEvent event;
    std::string message;
  } cases[] = {
      {AuthEvent::signedIn, "signed in as u1"},
      {AuthEvent::tokenRefreshed, "the access token was refreshed as u1"},
      {AuthEvent::userUpdated, "the user was updated as u1"},
      {AuthEvent::signedOut, "signed out"},
      {AuthEvent::sessionExpired, "the session ended: its refresh was refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionEventMessage(c.event, session), c.message);
  EXPECT_EQ(sessionEventMessage(AuthEvent::signedIn, std::nullopt), "signed in");
}

TEST(TandryClient, TheConsentReferenceIsTheEnvironmentsElseTheHostsFirstLabel) {
  FetchedClient plain;
  // With no environment in the configuration the reference is abc123, the first label of the host.
  EXPECT_EQ(plain.client->consent()->deps().ref, "abc123");
  auto document = configuration("https://abc123.tandry.example");
  // The environment's own reference now wins over the host's label. The scope stays the full
  // origin, so it does not follow the reference.
  document.environmentInfo = TandryConfiguration::Environment{"env9", "p", "P", true};
  TandryClient::Wiring wiring;
  wiring.main = Testing::idleExecutor();
  wiring.secureItems = std::make_shared<MemorySecureStore>();
  auto client = *TandryClient::make(document, wiring);
  EXPECT_EQ(client->consent()->deps().ref, "env9");
  EXPECT_EQ(client->consent()->deps().scope, "https://abc123.tandry.example");
}

TEST(TandryClient, TheDebugFacadeOutlivesItsClientWithoutHoldingIt) {
  // Declared outside the block so that it outlives the client made inside it.
  std::shared_ptr<Debug> debug;
  {
    FetchedClient client;
    debug = client.client->debug();
    EXPECT_EQ(debug->client(), client.client);
  }
  // The facade answers null once the client is gone, which shows that it held no owning reference:
  // one would have kept the client alive here. Callers have to check for null.
  EXPECT_EQ(debug->client(), nullptr);
  // The recorder keeps working.
  debug->log("after the client");
  EXPECT_TRUE(debug->recorder()->isRecording());
}
