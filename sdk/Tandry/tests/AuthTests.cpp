/*
 * Drives the Auth facade against a scripted test backend and checks what it sends, what it
 * returns, which session is held afterwards and which events listeners hear. The fixture builds
 * the facade from an in-memory session manager and two transports, one that carries the user's
 * token and one that does not. A test queues the backend's answers first, then runs the call to
 * its end, then reads back the recorded requests, the manager's session and the event list.
 * Requests and events pile up over a test, so loops over cases clear them between rows where they
 * count from zero. Two tests build a whole TandryClient instead, to check the facade as the client
 * wires it.
 */
#include "Tandry/Auth/Auth.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/SignIn/MemorySocialTransactions.hpp"
#include "support/BackendFixture.hpp"
#include "support/IdleExecutor.hpp"
#include "support/SignInParts.hpp"
#include "support/Tokens.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <mutex>

namespace Tandry {
namespace {

using nlohmann::json;
using Testing::answer;
using Testing::run;
using Testing::runTask;

// Tests compare a held token with a fresh call of this, so equal arguments must give equal tokens.
// The second argument varies the token for one user: the step-up test passes "totp" or "sms" there
// to get a token that differs from this one.
std::string tokenFor(const std::string& user) { return Testing::accessToken(user, "1"); }

// The default e-mail matters beyond filling the field: the getUser test answers a profile without
// an e-mail and expects this one to survive. The phone test passes another address to tell the
// fetched user from the answer's summary.
json userOf(const std::string& id, const std::string& email = "ada@example.com") {
  return {{"created_at", "2026-01-01T00:00:00Z"},
          {"email", email},
          {"email_verified", true},
          {"id", id},
          {"is_anonymous", false},
          {"roles", json::array({"member"})}};
}

// The token set without a "user" member, so a flow answered with this has to fetch the user in a
// second request. The refresh token carries the id, so "refresh-u1" in the held session shows
// whose answer was stored.
json tokens(const std::string& id) {
  return {{"access_token", tokenFor(id)},
          {"expires_in", 3600},
          {"refresh_token", "refresh-" + id},
          {"token_type", "Bearer"}};
}

// Tokens and user in one answer, which lets a sign-in finish with a single request and a single
// signedIn event.
json loginOf(const std::string& id) {
  json body = tokens(id);
  body["user"] = userOf(id);
  return body;
}

class AuthTest : public Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A skip or return inside the base SetUp leaves only that function, so without this check the
    // rest would go on to use a backend that may not have been started.
    if (IsSkipped()) return;
    manager = Testing::memoryManager();
    // Notes events in the order they are told. The lock lets the listener run on another thread
    // than the test that reads the list.
    manager->addListener([this](AuthEvent event, const std::optional<Session>&, bool) {
      std::lock_guard lock(mutex);
      events.push_back(event);
    });
    Auth::Parts parts;
    // This transport is given the manager, so its requests carry the held session's token; `open`
    // is built without it. The table of facade calls further down checks which of the two each
    // call uses, by its Authorization header.
    parts.api = Testing::userTransport(backend.base(), session, manager);
    parts.open = transport();
    parts.session = manager;
    parts.configuration = *TandryConfiguration::make("https://demo.tandry.dev", "td_demo_c_1");
    // The clock stands still, so elapsed time plays no part in a test.
    parts.store = std::make_shared<MemorySocialTransactions>([] { return Date{1'900'000'000}; });
    // The sign-in state has tests of its own: here its executor never runs, so it asks nothing.
    parts.main = idle.get_executor();
    // Reads the member at the time of the call, so a test can change `localizations` after the
    // facade has been built.
    parts.localizations = [this] { return localizations; };
    auth = Auth::make(std::move(parts));
  }

  // Asks the manager rather than the facade, so a check sees the stored state itself. An empty
  // result means that no session is held.
  std::optional<Session> held() {
    return run<std::optional<Session>>([this] { return manager->currentSession(false); });
  }
  // Signs in as the user without a request.
  void signedInAs(const std::string& id, bool withUser = true) {
    // Goes straight to the manager, and replaces a session that is already held, so loops may call
    // it once per row. With `withUser` false the session has no user, which is the state that
    // makes currentUser fetch one. It returns void because ASSERT macros can only be used in
    // functions that do.
    std::optional<JSONValue> user;
    if (withUser) user = *JSONValue::from(userOf(id));
    TokenPair pair{tokenFor(id), "refresh-" + id, 3600, std::nullopt};
    auto started =
        run<std::expected<Session, SessionFailure>>([&] { return manager->start(pair, user, AuthEvent::signedIn); });
    ASSERT_TRUE(started);
    // Drops the signedIn event of this preparation, so that told() reports only what the tested
    // call causes. Requests at the backend are left as they are.
    std::lock_guard lock(mutex);
    events.clear();
  }
  // Returns a copy made under the lock, so the comparison in the test needs no lock of its own.
  std::vector<AuthEvent> told() {
    std::lock_guard lock(mutex);
    return events;
  }
  // Gives one entry per recorded request, such as "POST /auth/login". Comparing the whole list
  // checks the order and also that nothing extra was sent.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& request : backend.requests())
      out.push_back(request["method"].get<std::string>() + " " + request["target"].get<std::string>());
    return out;
  }
  // The index counts recorded requests since the last reset, and that request must have arrived.
  // An empty body becomes JSON null, so the case tables write nullptr for "no body"; parsing the
  // empty text instead would throw.
  json bodyOf(std::size_t index) {
    auto text = Testing::TestBackend::body(backend.requests()[index]);
    return text.empty() ? json() : json::parse(text);
  }

  // Declared first and so destroyed last, because the facade holds an executor that belongs to it.
  boost::asio::io_context idle;
  std::shared_ptr<SessionManager> manager;
  std::shared_ptr<Auth> auth;
  std::vector<std::string> localizations;
  // Guards `events`, and also the local event list of the client facade test.
  std::mutex mutex;
  std::vector<AuthEvent> events;
};

// --- Sign-up and sign-in

TEST_F(AuthTest, SignInWithPasswordStartsTheSessionOfTheAnswer) {
  backend.answer(json::array({answer(200, loginOf("u1"), "/auth/login")}));
  auto result = run<std::expected<SignInResult, TandryError>>([this] { return auth->signIn("ada@example.com", "pw"); });
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_TRUE(result->user());
  EXPECT_EQ(result->user()->id, "u1");
  // One request is enough here: the answer brought the user along, so no GET follows.
  EXPECT_EQ(targets(), (std::vector<std::string>{"POST /auth/login"}));
  EXPECT_EQ(bodyOf(0), (json{{"email", "ada@example.com"}, {"password", "pw"}}));
  EXPECT_EQ(held()->refreshToken(), "refresh-u1");
  // The session keeps its user as a JSON value, so it is decoded before it is compared with the
  // typed user of the result.
  EXPECT_EQ(SessionStarter::user(*held()->user()), *result->user());
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn}));
}

TEST_F(AuthTest, SignInThatNeedsASecondFactorStartsNothing) {
  // Holding another user's session first makes the check stronger: u0 must still be there
  // afterwards, which an empty manager could not show.
  signedInAs("u0");
  backend.answer(json::array(
      {answer(200, {{"mfa_required", true}, {"mfa_token", "m1"}, {"factors", {"sms", "totp"}}}, "/auth/login")}));
  auto result = run<std::expected<SignInResult, TandryError>>([this] { return auth->signIn("ada@example.com", "pw"); });
  // A demand for a second factor is a successful result, not an error. Callers have to look at
  // mfa() as well as user(), and the session begins only once the challenge is passed.
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_TRUE(result->mfa());
  EXPECT_EQ(result->mfa()->mfaToken, "m1");
  ASSERT_EQ(result->mfa()->factors.size(), 2u);
  EXPECT_EQ(result->mfa()->factors[0].rawValue, "sms");
  EXPECT_EQ(result->mfa()->factors[1].rawValue, "totp");
  EXPECT_EQ(held()->userId(), "u0");
  EXPECT_TRUE(told().empty());
}

TEST_F(AuthTest, WrongPasswordIsTheServicesError) {
  backend.answer(json::array({answer(
      401, {{"error", "invalid_credentials"}, {"error_description", "wrong e-mail or password"}}, "/auth/login")}));
  auto result = run<std::expected<SignInResult, TandryError>>([this] { return auth->signIn("ada@example.com", "no"); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "invalid_credentials");
  // `op` names the service's operation, "Login", and not the facade method signIn.
  EXPECT_EQ(result.error().op, "Login");
  EXPECT_FALSE(held());
}

// Sign-up succeeds in all three rows, since the account exists either way. Whether a session
// starts depends on the answer: taking out expires_in alone is enough to prevent it, though both
// tokens are there.
TEST_F(AuthTest, SignUpStartsASessionOnlyWithTheWholeTokenSet) {
  struct Case {
    const char* name;
    json answer;
    bool starts;
  };
  json noLifetime = tokens("u2");
  noLifetime.erase("expires_in");
  noLifetime["user"] = userOf("u2");
  json onlyUser = {{"user", userOf("u2")}, {"verification_code", "123456"}};
  const std::vector<Case> cases = {
      {"all three", loginOf("u2"), true}, {"no expires_in", noLifetime, false}, {"only the user", onlyUser, false}};
  for (const auto& c : cases) {
    // The first row leaves u2 signed in, and that session would make the next row's held() check
    // fail. The order of the clean-up counts: this sign-out can send a logout request and tells
    // signedOut, so the requests and events are cleared only after it.
    run<SignOutResult>([this] { return auth->signOut(); });
    backend.command({{"cmd", "reset"}});
    {
      std::lock_guard lock(mutex);
      events.clear();
    }
    backend.answer(json::array({answer(201, c.answer, "/auth/signup")}));
    auto result = run<std::expected<AuthAPI::SignupResult, TandryError>>(
        [this] { return auth->signUp("ada@example.com", "pw", std::optional<std::string>("en-GB")); });
    // A row that starts no session must still give the user, so success of the result and presence
    // of a session are checked apart.
    ASSERT_TRUE(result) << c.name << ": " << result.error().message;
    EXPECT_EQ(result->user.id, "u2") << c.name;
    EXPECT_EQ(bodyOf(0), (json{{"email", "ada@example.com"}, {"password", "pw"}, {"locale", "en-GB"}})) << c.name;
    EXPECT_EQ(held().has_value(), c.starts) << c.name;
    EXPECT_EQ(told(), c.starts ? std::vector<AuthEvent>{AuthEvent::signedIn} : std::vector<AuthEvent>{}) << c.name;
  }
}

// "Base" is skipped and the underscore becomes a hyphen, so {"Base", "en_GB", "de"} sends "en-GB".
// With nothing left after "Base", or an empty list, no locale is sent and sign-up still succeeds.
TEST_F(AuthTest, SignUpWithoutALocaleSendsTheFirstLocalizationAfterBase) {
  struct Case {
    std::vector<std::string> localizations;
    std::optional<std::string> sent;
  };
  const std::vector<Case> cases = {
      {{"Base", "en_GB", "de"}, "en-GB"},
      {{"Base"}, std::nullopt},
      {{}, std::nullopt},
      // The first one decides: it is too long as a tag, and the later one is no fallback.
      {{"Base", "de-DE-x-abcdefgh-abcdefgh-abcdefgh-ab", "en"}, std::nullopt},
      {{"fr-CA"}, "fr-CA"},
  };
  for (const auto& c : cases) {
    // Takes effect on the facade built in SetUp, since its callback reads this member on each
    // call.
    localizations = c.localizations;
    backend.command({{"cmd", "reset"}});
    // The answer holds only a user, so no session starts and the rows need no sign-out between
    // them.
    backend.answer(json::array({answer(201, {{"user", userOf("u3")}}, "/auth/signup")}));
    // An empty locale asks the facade to choose one from `localizations`. The sign-up test above
    // passes "en-GB" itself, and that is what gets sent.
    const std::optional<std::string> none;
    ASSERT_TRUE((run<std::expected<AuthAPI::SignupResult, TandryError>>(
        [&] { return auth->signUp("ada@example.com", "pw", none); })));
    auto body = bodyOf(0);
    // With no usable tag the key must be missing from the body altogether; a null value would fail
    // the contains check.
    if (c.sent)
      EXPECT_EQ(body["locale"], *c.sent);
    else
      EXPECT_FALSE(body.contains("locale")) << body.dump();
  }
}

// A guest sign-in is stricter than sign-up: a token set with a gap is an error here and not a
// success without a session. The new tokens are dropped as a whole, and u0 stays signed in with no
// event told.
TEST_F(AuthTest, GuestSignInWithoutARefreshTokenFailsAndKeepsTheSession) {
  signedInAs("u0");
  json guest = tokens("g1");
  guest.erase("refresh_token");
  guest["user"] = userOf("g1");
  backend.answer(json::array({answer(201, guest, "/auth/anonymous")}));
  const std::optional<std::string> locale = "de";
  auto result = run<std::expected<AuthAPI::User, TandryError>>([&] { return auth->signInAnonymously(locale); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().op, "SignInAnonymously");
  // The backend did answer, with 201, but the error comes from the SDK's own check of that answer,
  // so it carries status 0 and not the HTTP status.
  EXPECT_EQ(result.error().status, 0);
  EXPECT_EQ(result.error().code, "invalid_answer");
  EXPECT_EQ(result.error().message, "the guest sign-in answered no session");
  EXPECT_EQ(bodyOf(0), (json{{"locale", "de"}}));
  EXPECT_EQ(held()->userId(), "u0");
  EXPECT_TRUE(told().empty());
}

// --- The session and the account

TEST_F(AuthTest, CurrentUserFetchesAMissingUserOnceAndKeepsIt) {
  EXPECT_FALSE(run<std::optional<AuthAPI::User>>([this] { return auth->currentUser(); }));
  EXPECT_TRUE(backend.requests().empty()) << "no session, no request";

  // A session without a user is the only state in this test that leads to a request.
  signedInAs("u1", false);
  backend.answer(json::array({answer(200, userOf("u1"), "/auth/user", "GET")}));
  auto user = run<std::optional<AuthAPI::User>>([this] { return auth->currentUser(); });
  ASSERT_TRUE(user);
  EXPECT_EQ(user->id, "u1");
  // Storing the fetched user in the session is itself a change, so listeners hear userUpdated and
  // not a second signedIn.
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::userUpdated}));
  // Answered from the session: the target list below still holds the one GET from the call before.
  EXPECT_TRUE(run<std::optional<AuthAPI::User>>([this] { return auth->currentUser(); }));
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /auth/user"}));
}

TEST_F(AuthTest, GetUserRefreshesTheProfileFieldsOfTheKeptUser) {
  signedInAs("u1");
  // The profile differs from the kept user on purpose: email_verified goes from true to false,
  // is_anonymous from false to true, and created_at changes. It has no email and no roles, so
  // those two show whether the update merges or replaces.
  backend.answer(json::array({answer(200,
                                     {{"created_at", "2025-05-05T00:00:00Z"},
                                      {"email_verified", false},
                                      {"has_mfa", false},
                                      {"has_password", true},
                                      {"id", "u1"},
                                      {"is_anonymous", true},
                                      {"locale", nullptr},
                                      {"providers", nullptr},
                                      {"updated_at", "2026-02-02T00:00:00Z"}},
                                     "/auth/me", "GET")}));
  auto profile = run<std::expected<AuthAPI::MeProfile, TandryError>>([this] { return auth->getUser(); });
  ASSERT_TRUE(profile) << profile.error().message;
  auto kept = SessionStarter::user(*held()->user());
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->emailVerified);
  EXPECT_TRUE(kept->isAnonymous);
  EXPECT_EQ(kept->createdAt, profile->createdAt);
  // Fields that the profile lacks keep their earlier values, so the address and the "member" role
  // from userOf are still there. Replacing the user with the profile would lose both.
  EXPECT_EQ(kept->email, "ada@example.com");
  EXPECT_EQ(kept->roles, (std::vector<std::string>{"member"}));
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::userUpdated}));
}

TEST_F(AuthTest, SignOutRunsTheHooksInOrderTellsTheServiceAndEndsTheSession) {
  signedInAs("u1");
  std::vector<std::string> hooks;
  // The name is copied into the inner lambda because the parameter is gone once this call returns.
  // The list is captured by reference, so it has to outlive the sign-out. A lambda coroutine reads
  // its captures from the lambda object, which must therefore live until the task ends.
  auto hook = [&hooks](std::string name) {
    return [&hooks, name](Session) -> Runtime::Task<void> {
      hooks.push_back(name);
      co_return;
    };
  };
  // Registers "b" before "a", each awaited in turn, while the check below expects "a" before "b".
  // The hooks run in the order of their names, not of their registration.
  run<bool>([&]() -> Runtime::Task<bool> {
    co_await manager->setSignOutHook("b", hook("b"));
    co_await manager->setSignOutHook("a", hook("a"));
    co_return true;
  });
  backend.answer(json::array({answer(200, {{"success", true}}, "/auth/logout")}));
  auto result = run<SignOutResult>([this] { return auth->signOut(); });
  EXPECT_TRUE(result.serverTold());
  EXPECT_EQ(hooks, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(targets(), (std::vector<std::string>{"POST /auth/logout"}));
  // The logout request needs the user's token, so the session can be ended only after it has been
  // sent. Ending it first would leave nothing to put in this header.
  EXPECT_EQ(Testing::TestBackend::header(backend.requests()[0], "Authorization"), "Bearer " + tokenFor("u1"));
  EXPECT_FALSE(held());
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedOut}));
}

// The local session ends whatever the service says. The caller learns about the failure from
// serverFailure, and listeners hear the same signedOut as after a clean sign-out.
TEST_F(AuthTest, SignOutThatCannotTellTheServiceStillEndsTheSessionAndSaysSo) {
  struct Case {
    const char* name;
    json answer;
    const char* code;
  };
  // Drops the connection instead of answering, which comes out as "network_error". The other row
  // answers 200 with success false: the service was reached but declined, hence "unsuccessful".
  json unreachable = {{"path", "/auth/logout"}, {"drop", true}};
  const std::vector<Case> cases = {{"unreachable", unreachable, "network_error"},
                                   {"refused", answer(200, {{"success", false}}, "/auth/logout"), "unsuccessful"}};
  for (const auto& c : cases) {
    // Each row needs a new session, as the one before ended it. This also empties the event list,
    // so a single signedOut is expected every time.
    signedInAs("u1");
    backend.answer(json::array({c.answer}));
    auto result = run<SignOutResult>([this] { return auth->signOut(); });
    EXPECT_TRUE(result.hadSession) << c.name;
    EXPECT_FALSE(result.serverTold()) << c.name;
    ASSERT_TRUE(result.serverFailure) << c.name;
    EXPECT_EQ(result.serverFailure->code, c.code) << c.name;
    EXPECT_FALSE(held()) << c.name;
    EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedOut})) << c.name;
  }
}

// signedOut is told even though nothing was held, so a listener must cope with that event without
// a signedIn before it. hadSession is what tells the two situations apart.
TEST_F(AuthTest, SignOutWithoutASessionSendsNothingAndStillReportsSignedOut) {
  auto result = run<SignOutResult>([this] { return auth->signOut(); });
  EXPECT_FALSE(result.hadSession);
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedOut}));
}

TEST_F(AuthTest, DeleteAccountWithoutPasswordSendsNoBodyAndEndsTheSession) {
  signedInAs("u1");
  // Written out in full to give status 204 and an empty body, where the other answers carry JSON.
  // The call has to accept the empty body as success.
  backend.answer(json::array({{{"status", 204}, {"method", "DELETE"}, {"path", "/auth/user"}, {"body", ""}}}));
  const std::optional<std::string> none;
  auto result = run<std::expected<void, TandryError>>([&] { return auth->deleteAccount(none); });
  ASSERT_TRUE(result) << result.error().message;
  // Compares the raw text, so an empty JSON object sent as the body would fail here.
  EXPECT_EQ(Testing::TestBackend::body(backend.requests()[0]), "");
  EXPECT_FALSE(held());
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedOut}));
}

// The tokens are stored before the user is fetched, so an error from setSession does not mean
// signed out. u5 is held after the 500 answer; signedIn was told, and userUpdated was not because
// no user arrived.
TEST_F(AuthTest, SetSessionWhoseUserFetchFailsKeepsTheNewSession) {
  backend.answer(json::array({answer(500, {{"error", "boom"}}, "/auth/user", "GET")}));
  auto result = run<std::expected<AuthAPI::User, TandryError>>(
      [this] { return auth->setSession(tokenFor("u5"), "refresh-u5", 3600); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "boom");
  EXPECT_EQ(held()->userId(), "u5");
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn}));
}

TEST_F(AuthTest, EachReaderOfChangesSeesEveryEventUntilItStops) {
  // Kept behind a pointer so that this one reader can be destroyed in the middle of the test while
  // the other goes on.
  auto first = std::make_unique<Runtime::AsyncStream<AuthEvent>>(auth->changes());
  auto second = auth->changes();
  // Both readers exist before this sign-in. Its clearing of `events` does not touch the streams,
  // so the second reader still gets the signedIn.
  signedInAs("u1");
  first.reset();
  run<SignOutResult>([this] { return auth->signOut(); });
  std::vector<AuthEvent> seen;
  runTask([&]() -> Runtime::Task<void> {
    // Reading starts only after both events were told, so the stream must have kept them in order
    // for a reader that was not yet waiting.
    for (int i = 0; i < 2; ++i) seen.push_back(*co_await second.next());
  });
  EXPECT_EQ(seen, (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::signedOut}));
}

TEST_F(AuthTest, RefreshSessionOfTheClientsFacadeTellsTokenRefreshedThenSessionExpired) {
  // The facade as the SDK client makes it, its refreshes going to the service.
  TandryClient::Wiring wiring;
  wiring.main = Testing::idleExecutor();
  wiring.sessionStorage = TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<MemorySecureStore>();
  wiring.httpSession = session;
  auto client = *TandryClient::make(*TandryConfiguration::make(backend.base(), "td_abc123_c_0123"), wiring);
  std::vector<AuthEvent> heard;
  auto remove = client->onSessionChange([&](AuthEvent event, const std::optional<Session>&) {
    std::lock_guard lock(mutex);
    heard.push_back(event);
  });
  TokenPair pair{tokenFor("u1"), "refresh-u1", 3600, std::nullopt};
  const std::optional<JSONValue> none;
  ASSERT_TRUE((run<std::expected<Session, SessionFailure>>(
      [&] { return client->session()->start(pair, none, AuthEvent::signedIn); })));
  // The access token stays the same as before, so the new refresh token is what proves that the
  // answer was stored.
  json next = tokens("u1");
  next["refresh_token"] = "refresh-next";
  // Two answers for one path are used in the order given: the first refresh gets 200 and the
  // second gets 401.
  backend.answer(json::array(
      {answer(200, next, "/auth/token/refresh"), answer(401, {{"error", "token_reuse"}}, "/auth/token/refresh")}));

  auto renewed = run<std::expected<Session, TandryError>>([&] { return client->auth()->refreshSession(); });
  ASSERT_TRUE(renewed) << renewed.error().message;
  EXPECT_EQ(renewed->refreshToken(), "refresh-next");
  EXPECT_EQ(bodyOf(0), (json{{"refresh_token", "refresh-u1"}}));
  auto refused = run<std::expected<Session, TandryError>>([&] { return client->auth()->refreshSession(); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "token_reuse");
  // A refused refresh token ends the session, unlike the failed requests in other tests that leave
  // it alone. The caller gets the service's code, while listeners hear sessionExpired and not
  // signedOut.
  EXPECT_FALSE(run<std::optional<Session>>([&] { return client->auth()->currentSession(); }));
  // The listener refers to `heard`, which is destroyed before the client, so it is removed while
  // both still exist. That happens before the lock is taken, because the listener locks the same
  // mutex.
  remove();
  std::lock_guard lock(mutex);
  EXPECT_EQ(heard, (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::tokenRefreshed, AuthEvent::sessionExpired}));
}

TEST_F(AuthTest, OnAClientWhoseAppKeepsTheSessionEverySignInIsRefusedUnsent) {
  // Reports no session and would renew to an empty one. Neither answer matters to the calls below,
  // which are refused because a keeper is set at all.
  class Keeper final : public TandrySessionKeeper {
   public:
    std::optional<TandryKeptSession> current() override { return std::nullopt; }
    Runtime::Task<TandryKeptSession> renew(std::string) override { co_return TandryKeptSession{}; }
  };
  TandryClient::Wiring wiring;
  wiring.main = Testing::idleExecutor();
  wiring.secureItems = std::make_shared<MemorySecureStore>();
  wiring.httpSession = session;
  wiring.keeper = std::make_shared<Keeper>();
  auto client = *TandryClient::make(*TandryConfiguration::make(backend.base(), "td_abc123_c_0123"), wiring);
  const Auth& kept = *client->auth();
  EXPECT_TRUE(kept.keptByApp());
  const std::optional<std::string> locale = "en";
  struct Case {
    const char* op;
    std::function<Runtime::Task<std::optional<TandryError>>()> call;
  };
  // The calls return different result types, so this reduces each to its error to fit them into
  // one table. An empty optional means that the call succeeded, which the loop treats as a failure
  // of the test.
  auto failure = [](auto task) -> Runtime::Task<std::optional<TandryError>> {
    auto result = co_await std::move(task);
    if (result) co_return std::nullopt;
    co_return result.error();
  };
  const std::vector<Case> cases = {
      {"Signup", [&] { return failure(kept.signUp("ada@example.com", "pw", locale)); }},
      {"SignInAnonymously", [&] { return failure(kept.signInAnonymously(locale)); }},
      {"Login", [&] { return failure(kept.signIn("ada@example.com", "pw")); }},
      {"DeleteAccount", [&] { return failure(kept.deleteAccount(std::nullopt)); }},
  };
  for (const auto& c : cases) {
    auto error = run<std::optional<TandryError>>(c.call);
    ASSERT_TRUE(error) << c.op;
    EXPECT_EQ(error->op, c.op);
    // Status 0 marks an error that the SDK raised itself, without an answer from the service.
    EXPECT_EQ(error->status, 0) << c.op;
    EXPECT_EQ(error->code, "session_kept_by_app") << c.op;
    EXPECT_EQ(error->message,
              "this client's session is the app's: the app signs in, signs out and renews it itself "
              "(TandrySessionKeeper)")
        << c.op;
  }
  // Checked once after the loop, so it covers all four calls: each was refused before anything was
  // sent.
  EXPECT_TRUE(backend.requests().empty());
}

// --- Multi-factor

TEST_F(AuthTest, ChallengeStartsTheSessionThenFetchesTheUser) {
  // The challenge answer has tokens but no user, so a GET with the new session has to follow. That
  // gives two events: signedIn when the tokens are stored and userUpdated when the user arrives.
  backend.answer(
      json::array({answer(200, tokens("u7"), "/auth/mfa/challenge"), answer(200, userOf("u7"), "/auth/user", "GET")}));
  auto user = run<std::expected<AuthAPI::User, TandryError>>(
      [this] { return auth->mfa().challenge("m1", AuthAPI::MFAChallengeRequest::TypeValue::totp, "123456"); });
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_EQ(targets(), (std::vector<std::string>{"POST /auth/mfa/challenge", "GET /auth/user"}));
  EXPECT_EQ(bodyOf(0), (json{{"code", "123456"}, {"mfa_token", "m1"}, {"type", "totp"}}));
  EXPECT_EQ(*SessionStarter::userValue(*user), *held()->user());
  // The expiry is the manager's time plus expires_in, here 1,900,000,000 + 3600 = 1,900,003,600.
  // The exact comparison works only with a clock that stands still.
  EXPECT_EQ(held()->expiresAt().secondsSince1970, 1'900'000'000 + 3600);
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::userUpdated}));
}

// The same endpoint can answer in two ways. {"status": "sent"} gives success with an empty user
// and no session; a token set signs the user in at once. The outer result therefore says whether
// the request worked, and the optional inside it whether someone is now signed in.
TEST_F(AuthTest, SmsCodeRequestAnsweredWithTokensStartsThatSession) {
  backend.answer(json::array({answer(200, {{"status", "sent"}}, "/auth/mfa/sms/challenge")}));
  auto sent =
      run<std::expected<std::optional<AuthAPI::User>, TandryError>>([this] { return auth->mfa().sendSmsCode("m1"); });
  ASSERT_TRUE(sent) << sent.error().message;
  EXPECT_FALSE(*sent);
  EXPECT_EQ(bodyOf(0), (json{{"mfa_token", "m1"}}));
  EXPECT_FALSE(held());

  backend.answer(json::array(
      {answer(200, tokens("u8"), "/auth/mfa/sms/challenge"), answer(200, userOf("u8"), "/auth/user", "GET")}));
  auto signedIn =
      run<std::expected<std::optional<AuthAPI::User>, TandryError>>([this] { return auth->mfa().sendSmsCode("m1"); });
  ASSERT_TRUE(signedIn) << signedIn.error().message;
  ASSERT_TRUE(*signedIn);
  EXPECT_EQ((*signedIn)->id, "u8");
  EXPECT_EQ(held()->refreshToken(), "refresh-u8");
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::userUpdated}));
}

TEST_F(AuthTest, StepUpKeepsTheRefreshTokenAndTellsTokenRefreshed) {
  struct Case {
    const char* method;
    std::function<Runtime::Task<std::expected<Session, TandryError>>(const MFA&)> step;
  };
  const std::vector<Case> cases = {{"totp", [](const MFA& mfa) { return mfa.stepUp("111111"); }},
                                   {"sms", [](const MFA& mfa) { return mfa.stepUpSms("222222"); }}};
  for (const auto& c : cases) {
    // Brings back the plain token for u1 and clears the events, so the second row does not start
    // from the token that the first one stepped up to.
    signedInAs("u1");
    backend.command({{"cmd", "reset"}});
    // The same user with another second argument, so the token differs from the held one and the
    // replacement can be seen.
    const std::string stepped = Testing::accessToken("u1", c.method);
    backend.answer(json::array({answer(
        200, {{"access_token", stepped}, {"acr", "aal2"}, {"amr", {c.method}}, {"auth_time", 1}, {"expires_in", 600}},
        "/auth/step-up")}));
    auto session = run<std::expected<Session, TandryError>>([&] { return c.step(auth->mfa()); });
    ASSERT_TRUE(session) << c.method << ": " << session.error().message;
    EXPECT_EQ(bodyOf(0)["method"], c.method);
    EXPECT_EQ(held()->accessToken(), stepped) << c.method;
    // The step-up answer has no refresh token. The held one must be carried over, or the session
    // could not be renewed later.
    EXPECT_EQ(held()->refreshToken(), "refresh-u1") << c.method;
    EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::tokenRefreshed})) << c.method;
  }
}

// Nothing in this answer names u2 except the access token itself, so the user has to be read from
// the token and compared with the held session. On a mismatch the new token is discarded, and u1
// stays with the old one and no event.
TEST_F(AuthTest, StepUpForAnotherUserThanTheHeldOneIsSessionChanged) {
  signedInAs("u1");
  backend.answer(json::array({answer(
      200,
      {{"access_token", tokenFor("u2")}, {"acr", "aal2"}, {"amr", {"totp"}}, {"auth_time", 1}, {"expires_in", 600}},
      "/auth/step-up")}));
  auto session = run<std::expected<Session, TandryError>>([this] { return auth->mfa().stepUp("111111"); });
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().code, "session_changed");
  EXPECT_EQ(held()->accessToken(), tokenFor("u1"));
  EXPECT_TRUE(told().empty());
}

TEST_F(AuthTest, RemoveFactorPutsTheIdInThePathAndThePasswordInTheBody) {
  signedInAs("u1");
  // The slash in "f/1" is escaped as %2F so that the id stays one path segment. Left as it is, it
  // would address a different resource.
  backend.answer(json::array({answer(200, {{"status", "removed"}}, "/auth/mfa/factors/f%2F1", "DELETE")}));
  auto removed = run<std::expected<void, TandryError>>([this] { return auth->mfa().removeFactor("f/1", "pw"); });
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(targets(), (std::vector<std::string>{"DELETE /auth/mfa/factors/f%2F1"}));
  EXPECT_EQ(bodyOf(0), (json{{"current_password", "pw"}}));
  // Escaping does not help with "..", because URL handling resolves dot segments and the request
  // would end up at the parent path. The id is refused before sending, so the request count stays
  // at 1.
  auto refused = run<std::expected<void, TandryError>>([this] { return auth->mfa().removeFactor("..", "pw"); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_path_parameter");
  EXPECT_EQ(backend.requests().size(), 1u);
}

// --- Codes and links

TEST_F(AuthTest, PhoneCodeSignInFetchesTheUserRatherThanTheAnswersSummary) {
  json session = tokens("u4");
  session["user"] = {{"created_at", "2026-01-01T00:00:00Z"},
                     {"email_verified", false},
                     {"id", "u4"},
                     {"phone_verified", true},
                     {"roles", json::array()}};
  backend.answer(json::array(
      {answer(200, session, "/auth/otp/verify"), answer(200, userOf("u4", "phone@example.com"), "/auth/user", "GET")}));
  auto result =
      run<std::expected<SignInResult, TandryError>>([this] { return auth->phone().verifyCode("+441", "42"); });
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_TRUE(result->user());
  EXPECT_EQ(result->user()->email, "phone@example.com");
  EXPECT_EQ(targets(), (std::vector<std::string>{"POST /auth/otp/verify", "GET /auth/user"}));
  // The code that the user types travels under the name "token" in this request.
  EXPECT_EQ(bodyOf(0), (json{{"phone", "+441"}, {"token", "42"}}));
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::userUpdated}));

  backend.answer(json::array({answer(200, {{"message_sent", true}}, "/auth/otp")}));
  ASSERT_TRUE((run<std::expected<AuthAPI::PhoneOTPRequestResult, TandryError>>(
      [this] { return auth->phone().sendCode("+441"); })));
  // Index 2 because nothing was reset: 0 is the verification, 1 the GET for the user and 2 this
  // request. The caller gave only the number; the "sms" channel is added by sendCode.
  EXPECT_EQ(bodyOf(2), (json{{"channel", "sms"}, {"phone", "+441"}}));
}

TEST_F(AuthTest, MagicLinkSendsOnlyTheAddressAndItsTokenSignsIn) {
  backend.answer(json::array(
      {answer(200, {{"success", true}}, "/auth/magic-link"), answer(200, loginOf("u6"), "/auth/magic-link/verify")}));
  ASSERT_TRUE((run<std::expected<void, TandryError>>([this] { return auth->magicLink().send("ada@example.com"); })));
  EXPECT_EQ(bodyOf(0), (json{{"email", "ada@example.com"}}));
  auto user = run<std::expected<AuthAPI::User, TandryError>>([this] { return auth->magicLink().verify("t1"); });
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_EQ(*SessionStarter::userValue(*user), *held()->user());
  // The verify answer includes the user, so there is no fetch and no userUpdated after the
  // sign-in.
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn}));
}

// --- Password, e-mail and sessions

TEST_F(AuthTest, AcknowledgementsOfSuccessFalseAreRefusals) {
  // Signed in once for all rows, since none of these refusals may end the session. That is checked
  // after the loop, together with the empty event list.
  signedInAs("u1");
  struct Case {
    const char* op;
    json answer;
    std::function<Runtime::Task<std::expected<void, TandryError>>(const Auth&)> call;
    // Null stands for a request without a body, matching what bodyOf returns for empty text.
    json body;
  };
  const std::vector<Case> cases = {
      {"PasswordResetRequest",
       answer(200, {{"success", false}}, "/auth/password/reset"),
       [](const Auth& a) { return a.password().requestReset("ada@example.com"); },
       {{"email", "ada@example.com"}}},
      {"PasswordResetConfirm",
       answer(200, {{"success", false}}, "/auth/password/reset/confirm"),
       [](const Auth& a) { return a.password().confirmReset("tok", "new"); },
       {{"token", "tok"}, {"new_password", "new"}}},
      {"PasswordChange",
       answer(200, {{"success", false}}, "/auth/password/change"),
       [](const Auth& a) { return a.password().change({.currentPassword = "old", .newPassword = "new"}); },
       {{"current_password", "old"}, {"new_password", "new"}}},
      {"RevokeSession", answer(200, {{"success", false}}, "/auth/sessions/s1", "DELETE"),
       [](const Auth& a) { return a.sessions().revoke("s1"); }, nullptr},
      {"RevokeAllSessions", answer(200, {{"success", false}}, "/auth/sessions", "DELETE"),
       [](const Auth& a) { return a.sessions().revokeAll(); }, nullptr},
      {"MagicLinkRequest",
       answer(200, {{"success", false}}, "/auth/magic-link"),
       [](const Auth& a) { return a.magicLink().send("ada@example.com"); },
       {{"email", "ada@example.com"}}},
  };
  for (const auto& c : cases) {
    backend.command({{"cmd", "reset"}});
    backend.answer(json::array({c.answer}));
    auto result = run<std::expected<void, TandryError>>([&] { return c.call(*auth); });
    ASSERT_FALSE(result) << c.op;
    EXPECT_EQ(result.error().op, c.op);
    // The HTTP status is kept at 200 although the call failed, so a caller must go by the result
    // and its code rather than by the status.
    EXPECT_EQ(result.error().status, 200) << c.op;
    EXPECT_EQ(result.error().code, "unsuccessful") << c.op;
    EXPECT_EQ(result.error().message,
              std::string(c.op) + ": the service answered \"success\": false, so it did not do what was asked");
    EXPECT_EQ(bodyOf(0), c.body) << c.op;
  }
  EXPECT_EQ(held()->userId(), "u1") << "revoking every session leaves the held one";
  EXPECT_TRUE(told().empty());
}

// The facade calls that change no session: each sends its one request, with the user's token only
// where it goes through `api`, and tells the session's listeners nothing.
TEST_F(AuthTest, EveryOtherFacadeCallSendsItsRequestAndTellsNothing) {
  signedInAs("u1");
  using Call = std::function<Runtime::Task<bool>(const Auth&)>;
  // Reduces each result to success or failure so that calls with different value types share one
  // table. An answer that cannot be decoded counts as a failure, so the rows need answers with the
  // fields their call expects.
  auto ok = [](auto task) -> Runtime::Task<bool> {
    auto result = co_await std::move(task);
    co_return result.has_value();
  };
  struct Case {
    const char* name;
    Call call;
    json answer;
    const char* target;
    json body;
    // False for calls meant for someone who has no session yet: an e-mail code under an mfa_token
    // and a password reset. u1 is signed in throughout, so these rows show that the token is left
    // out even when there is one.
    bool userToken;
  };
  const json sent = {{"status", "sent"}}, verified = {{"status", "verified"}}, success = {{"success", true}};
  const std::vector<Case> cases = {
      {"sendEmailCode",
       [&](const Auth& a) { return ok(a.mfa().sendEmailCode("m1")); },
       sent,
       "POST /auth/mfa/email/challenge",
       {{"mfa_token", "m1"}},
       false},
      {"sendStepUpSmsCode", [&](const Auth& a) { return ok(a.mfa().sendStepUpSmsCode()); }, sent,
       "POST /auth/step-up/sms/send", nullptr, true},
      {"enrollTotp",
       [&](const Auth& a) { return ok(a.mfa().enrollTotp()); },
       {{"enrollment_id", "e"},
        {"otp_url", "otpauth://x"},
        {"qr_code", "q"},
        {"recovery_codes", {"1"}},
        {"secret", "s"}},
       "POST /auth/mfa/enroll",
       {{"type", "totp"}},
       true},
      {"verifyTotp",
       [&](const Auth& a) { return ok(a.mfa().verifyTotp("123456")); },
       verified,
       "POST /auth/mfa/verify",
       {{"code", "123456"}},
       true},
      {"enrollSms",
       [&](const Auth& a) { return ok(a.mfa().enrollSms("+441")); },
       {{"enrollment_id", "e"}, {"restricted_warning", "w"}, {"status", "pending_verification"}},
       "POST /auth/mfa/sms/enroll",
       {{"phone", "+441"}},
       true},
      {"verifySms",
       [&](const Auth& a) { return ok(a.mfa().verifySms("654321")); },
       verified,
       "POST /auth/mfa/sms/verify",
       {{"code", "654321"}},
       true},
      {"enrollEmail",
       [&](const Auth& a) { return ok(a.mfa().enrollEmail()); },
       {{"status", "enrolled"}},
       "POST /auth/mfa/email/enroll",
       nullptr,
       true},
      {"factors",
       [&](const Auth& a) { return ok(a.mfa().factors()); },
       {{"factors", json::array()}},
       "GET /auth/mfa/factors",
       nullptr,
       true},
      {"requestReset",
       [&](const Auth& a) { return ok(a.password().requestReset("ada@example.com")); },
       success,
       "POST /auth/password/reset",
       {{"email", "ada@example.com"}},
       false},
      {"set",
       [&](const Auth& a) { return ok(a.password().set({.newPassword = "new"})); },
       success,
       "POST /auth/password/set",
       {{"new_password", "new"}},
       true},
      {"list",
       [&](const Auth& a) { return ok(a.sessions().list()); },
       {{"sessions", json::array()}},
       "GET /auth/sessions",
       nullptr,
       true},
      {"revoke", [&](const Auth& a) { return ok(a.sessions().revoke("s1")); }, success, "DELETE /auth/sessions/s1",
       nullptr, true},
  };
  for (const auto& c : cases) {
    backend.command({{"cmd", "reset"}});
    std::string method(c.target), path;
    // The path is cut out while `method` still holds the whole target; shortening it first would
    // lose the path. "DELETE /auth/sessions/s1" splits into "DELETE" and "/auth/sessions/s1".
    path = method.substr(method.find(' ') + 1);
    method = method.substr(0, method.find(' '));
    backend.answer(json::array({answer(200, c.answer, path, method)}));
    EXPECT_TRUE(run<bool>([&] { return c.call(*auth); })) << c.name;
    EXPECT_EQ(targets(), (std::vector<std::string>{c.target})) << c.name;
    EXPECT_EQ(bodyOf(0), c.body) << c.name;
    const auto authorization = Testing::TestBackend::header(backend.requests()[0], "Authorization");
    // An absent header reads as an empty string, so the rows without a user token are compared
    // with "".
    EXPECT_EQ(authorization, c.userToken ? "Bearer " + tokenFor("u1") : "") << c.name;
  }
  EXPECT_EQ(held()->userId(), "u1");
  EXPECT_TRUE(told().empty());
}

TEST_F(AuthTest, RecoveryCodeStartsTheSessionThenFetchesTheUser) {
  // A recovery code follows the same path as a challenge: tokens first, then the user with the new
  // session, and so the same two events.
  backend.answer(
      json::array({answer(200, tokens("u9"), "/auth/mfa/recovery"), answer(200, userOf("u9"), "/auth/user", "GET")}));
  auto user =
      run<std::expected<AuthAPI::User, TandryError>>([this] { return auth->mfa().recovery("m1", "abcd-efgh"); });
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_EQ(bodyOf(0), (json{{"code", "abcd-efgh"}, {"mfa_token", "m1"}}));
  EXPECT_EQ(held()->userId(), "u9");
  EXPECT_EQ(told(), (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::userUpdated}));
}

TEST_F(AuthTest, EmailVerificationSendsTheCallersRecordAndResendAnswersAsGiven) {
  backend.answer(json::array({answer(200, {{"status", "verified"}}, "/auth/verify-email"),
                              answer(200, {{"verification_code", "654321"}}, "/auth/resend-verification")}));
  AuthAPI::VerifyEmailRequest request{.code = "123456", .email = "ada@example.com"};
  ASSERT_TRUE((run<std::expected<void, TandryError>>([&] { return auth->email().verify(request); })));
  // Only the two fields that were set appear in the body; the request's optional ones that stay
  // empty are left out, not sent as null.
  EXPECT_EQ(bodyOf(0), (json{{"code", "123456"}, {"email", "ada@example.com"}}));
  auto resent = run<std::expected<AuthAPI::ResendResult, TandryError>>(
      [this] { return auth->email().resendVerification("ada@example.com"); });
  ASSERT_TRUE(resent) << resent.error().message;
  EXPECT_EQ(resent->verificationCode, "654321");
  // The answer had only verification_code, so the other field stays empty and does not turn the
  // result into an error.
  EXPECT_FALSE(resent->verificationToken);
}

}  // namespace
}  // namespace Tandry
