/*
 * Drives SocialSignIn against a scripted backend, with a stub in place of Apple's sign-in sheet
 * and memory stores for sessions and transactions. A full sign-in reads the client configuration,
 * begins a transaction, asks the provider with the transaction's nonce, completes the transaction
 * and then reads the user. The tests queue the backend's answers in that order, run signIn() and
 * examine the recorded requests. They differ in where the path breaks off and in what then happens
 * to the begun transaction: kept for a later cancel, cancelled at once or dropped.
 */
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "Tandry/Runtime/ScaledClock.hpp"
#include "Tandry/Runtime/SeededRandom.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/SignIn/MemorySocialTransactions.hpp"
#include "Tandry/SignIn/SocialSignIn.hpp"
#include "support/BackendFixture.hpp"
#include "support/SignInParts.hpp"

#include <gtest/gtest.h>

namespace Tandry {
namespace {

using nlohmann::json;
using Testing::runTask;

// The bundle_id has to equal the fixture's social.system.bundle, and the key has to equal the
// client_key in begun(); the tests for mismatches change one of them.
const json appleClient = {{"adapter", "apple_native"},
                          {"bundle_id", "app.corvane.mac"},
                          {"key", "ck_apple"},
                          {"mode", "native"},
                          {"provider", "apple"}};

json snapshot(json clients) {
  return {{"application_key", "studio"}, {"clients", std::move(clients)}, {"config_revision", "7"},
          {"platform", "macos"},         {"project_ref", "demo"},         {"variant", "release"}};
}

// Gives the answer to a begin that fits appleClient. Fields in changes replace the defaults and
// the rest stay, so {"mode": "browser"} alters the mode alone. The nonce follows from the id: tx1
// gives nonce-tx1, which lets a test tell which transaction the provider was asked for.
json begun(const std::string& id, json changes = json::object()) {
  json body = {{"adapter", "apple_native"}, {"client_key", "ck_apple"}, {"expires_at", "2030-01-01T00:00:00Z"},
               {"mode", "native"},          {"provider", "apple"},      {"provider_nonce", "nonce-" + id},
               {"purpose", "sign_in"},      {"transaction_id", id}};
  body.update(changes);
  return body;
}

using Testing::answer;

json failing(int status, const std::string& code, const std::string& path) {
  return answer(status, {{"error", code}, {"error_description", code}}, path);
}

const json user = {{"created_at", "2026-01-01T00:00:00Z"},
                   {"email", "ada@example.com"},
                   {"email_verified", true},
                   {"id", "u1"},
                   {"is_anonymous", false},
                   {"roles", json::array()}};

// A token whose subject is u1.
const std::string accessToken = "eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1MSJ9.sig";

class SocialSignInTest : public Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A skip in the base's SetUp only leaves that function, so without this return the setup would
    // go on without a backend.
    if (IsSkipped()) return;
    auto configuration = TandryConfiguration::make("https://demo.tandry.dev/", "td_demo_c_1");
    // A configuration made in code carries no slug, and sign-in refuses to start without one.
    configuration->appSlug = "studio";
    auto sleep = RetryingTransport::sleepOn(clock);
    manager = SessionManager::make(
        {std::make_shared<MemorySessionStore>(), nullptr, [](const SessionFailure&) { return false; },
         "https://demo.tandry.dev", [this] { return clock->wallNow(); },
         [sleep](double seconds) { return sleep(std::max(0.0, seconds)); }, 15, Runtime::sharedExecutor()});
    auto api = Testing::userTransport(backend.base(), session, manager);
    social.open = AuthAPI::Client(transport());
    social.start = SessionStarter{AuthAPI::Client(api), manager};
    social.configuration = *configuration;
    social.system.bundle = "app.corvane.mac";
    // Records each nonce and answers with whatever appleAnswer holds at the time of the call, so a
    // test can change the answer between two sign-ins.
    social.system.apple =
        [this](const std::string& nonce) -> Runtime::Task<std::expected<AppleCredential, TandryError>> {
      nonces.push_back(nonce);
      co_return appleAnswer;
    };
    social.store = store;
    // Three attempts at most. The resend after a conflict does not count as one of them, which is
    // why the first test sees four completions.
    social.retry = {3, 30};
    social.clock = clock;
    social.random = std::make_shared<Runtime::SeededRandom>(11);
  }

  std::expected<SignInResult, TandryError> signIn(SocialSignIn::Provider provider = SocialSignIn::Provider::apple) {
    // Starts out as an error, so a task that never assigns it reads as a failed sign-in.
    std::expected<SignInResult, TandryError> result = std::unexpected(TandryError{});
    const std::string variant = "release";
    runTask([&]() -> Runtime::Task<void> { result = co_await social.signIn(provider, variant); });
    return result;
  }

  // The requests on that path, in order.
  std::vector<json> sent(const std::string& path) {
    std::vector<json> found;
    // The query is cut off before comparing, so "/auth/oauth/config?application_key=studio" is
    // found under "/auth/oauth/config". Without a question mark, find gives npos and substr keeps
    // the whole target.
    for (const auto& request : backend.requests())
      if (request["target"].get<std::string>().substr(0, request["target"].get<std::string>().find('?')) == path)
        found.push_back(request);
    return found;
  }
  static json body(const json& request) { return json::parse(Testing::TestBackend::body(request)); }

  std::shared_ptr<Runtime::ScaledClock> clock = std::make_shared<Runtime::ScaledClock>(1000.0, Date{1'900'000'000});
  // The store reads the same clock as the session manager, so the age of a kept transaction is
  // measured in the tests' time and not in real time.
  std::shared_ptr<MemorySocialTransactions> store =
      std::make_shared<MemorySocialTransactions>([this] { return clock->wallNow(); });
  std::shared_ptr<SessionManager> manager;
  SocialSignIn social;
  std::expected<AppleCredential, TandryError> appleAnswer = AppleCredential{"apple.id.token", "Ada", std::nullopt};
  std::vector<std::string> nonces;
};

// A 503 leaves open whether the server completed the transaction, so the record with its verifier
// outlives the failed sign-in and the next one can cancel it.
TEST_F(SocialSignInTest, ConflictThenServerErrorsKeepTheRecordAndTheNextSignInCancelsIt) {
  const std::string complete1 = "/auth/oauth/transactions/tx1/complete";
  // One 503 more is queued than should be used: the sends get 409, 503, 503, 503. A further
  // attempt would find an answer and show up as a fifth completion.
  backend.answer(json::array({answer(200, snapshot({appleClient}), "/auth/oauth/config", "GET"),
                              answer(201, begun("tx1"), "/auth/oauth/transactions"),
                              failing(409, "auth_transaction_conflict", complete1),
                              failing(503, "unavailable", complete1), failing(503, "unavailable", complete1),
                              failing(503, "unavailable", complete1), failing(503, "unavailable", complete1)}));
  auto first = signIn();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().status, 503);
  auto completions = sent(complete1);
  ASSERT_EQ(completions.size(), 4u) << "one send, the conflict's resend, and two more attempts";
  // The credential is obtained once and reused; the resends do not bring the user back to the
  // provider.
  EXPECT_EQ(nonces, (std::vector<std::string>{"nonce-tx1"}));
  const json completion = body(completions[0]);
  // Every resend repeats the first body exactly, with the same token and verifier, so the server
  // can recognise it as the same completion.
  for (const auto& each : completions) EXPECT_EQ(body(each), completion);
  EXPECT_EQ(completion["id_token"], "apple.id.token");
  EXPECT_EQ(completion["profile"], (json{{"given_name", "Ada"}}));
  const std::string verifier = completion["completion_verifier"];
  auto begins = sent("/auth/oauth/transactions");
  ASSERT_EQ(begins.size(), 1u);
  // The begin carries only the challenge derived from the verifier. The verifier itself first
  // appears in the completion, and the two must belong together.
  EXPECT_EQ(body(begins[0]), (json{{"client_key", "ck_apple"},
                                   {"completion_challenge", SocialSignIn::challenge(verifier)},
                                   {"completion_challenge_method", "S256"},
                                   {"purpose", "sign_in"}}));
  auto config = sent("/auth/oauth/config");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0]["target"], "/auth/oauth/config?application_key=studio&platform=macos&variant=release");

  // Within 600 s the next sign-in first cancels the kept transaction with its verifier.
  appleAnswer = AppleCredential{"apple.id.token.2", std::nullopt, std::nullopt};
  // Starts a new record of requests, so the count of five below covers the second sign-in alone.
  backend.command({{"cmd", "reset"}});
  // The user inside the completion has no email. The address expected below can therefore only
  // come from the /auth/user answer at the end.
  backend.answer(json::array(
      {answer(200, json::object(), "/auth/oauth/transactions/tx1/cancel"),
       answer(200, snapshot({appleClient}), "/auth/oauth/config", "GET"),
       answer(201, begun("tx2"), "/auth/oauth/transactions"),
       answer(
           200,
           {{"is_new_user", false},
            {"session",
             {{"access_token", accessToken}, {"expires_in", 3600}, {"refresh_token", "r1"}, {"token_type", "Bearer"}}},
            {"status", "signed_in"},
            {"user",
             {{"created_at", "2026-01-01T00:00:00Z"},
              {"email_verified", true},
              {"id", "u1"},
              {"roles", json::array()}}}},
           "/auth/oauth/transactions/tx2/complete"),
       answer(200, user, "/auth/user", "GET")}));
  // The listener joins after the failed sign-in and sees the second one only: signedIn for the new
  // session, then userUpdated once the full user has been read.
  std::vector<AuthEvent> events;
  manager->addListener([&](AuthEvent event, const std::optional<Session>&, bool) { events.push_back(event); });
  auto second = signIn();
  ASSERT_TRUE(second) << second.error().message;
  ASSERT_TRUE(second->user());
  EXPECT_EQ(second->user()->email, "ada@example.com");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0]["target"], "/auth/oauth/transactions/tx1/cancel");
  EXPECT_EQ(body(requests[0]), (json{{"completion_verifier", verifier}}));
  EXPECT_EQ(Testing::TestBackend::header(requests[4], "Authorization"), "Bearer " + accessToken);
  EXPECT_FALSE(body(requests[3]).contains("profile"));
  EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::userUpdated}));
  EXPECT_FALSE(store->transaction("https://demo.tandry.dev", "apple")) << "the used transaction is not kept";
}

// Unlike a 503, a 400 settles the transaction: there is nothing left to cancel, so the second
// sign-in goes straight to the configuration and a new begin.
TEST_F(SocialSignInTest, ARefusedCompletionDropsTheRecordAndSecondFactorStartsNothing) {
  backend.answer(
      json::array({answer(200, snapshot({appleClient}), "/auth/oauth/config", "GET"),
                   answer(201, begun("tx1"), "/auth/oauth/transactions"),
                   failing(400, "invalid_token", "/auth/oauth/transactions/tx1/complete"),
                   answer(200, snapshot({appleClient}), "/auth/oauth/config", "GET"),
                   answer(201, begun("tx2"), "/auth/oauth/transactions"),
                   answer(200, {{"factors", {"totp", "sms"}}, {"mfa_token", "m1"}, {"status", "mfa_required"}},
                          "/auth/oauth/transactions/tx2/complete")}));
  auto refused = signIn();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 400);
  auto mfa = signIn();
  ASSERT_TRUE(mfa) << mfa.error().message;
  ASSERT_TRUE(mfa->mfa());
  EXPECT_EQ(mfa->mfa()->mfaToken, "m1");
  EXPECT_EQ(mfa->mfa()->factors, (std::vector<AuthAPI::MFARequiredResponse::FactorsItem>{{"totp"}, {"sms"}}));
  EXPECT_TRUE(sent("/auth/oauth/transactions/tx1/cancel").empty()) << "a refused transaction is not kept";
  // A request for a second factor counts as a successful result, but it brings no tokens, so the
  // manager must still hold no session.
  std::optional<Session> held;
  runTask([&]() -> Runtime::Task<void> { held = co_await manager->currentSession(false); });
  EXPECT_FALSE(held);
}

TEST_F(SocialSignInTest, BeginAnswersThatAreNotTheOneAskedForAreCancelled) {
  // Each round spoils a single field of an otherwise fitting answer: the mode, the nonce, the
  // client key or the adapter. Any one of them is enough for a refusal.
  for (json change : {json{{"mode", "browser"}}, json{{"provider_nonce", ""}}, json{{"client_key", "ck_other"}},
                      json{{"adapter", "google_ios_pkce"}}}) {
    backend.command({{"cmd", "reset"}});
    backend.answer(json::array({answer(200, snapshot({appleClient}), "/auth/oauth/config", "GET"),
                                answer(201, begun("tx1", change), "/auth/oauth/transactions"),
                                answer(200, json::object(), "/auth/oauth/transactions/tx1/cancel")}));
    auto result = signIn();
    ASSERT_FALSE(result) << change;
    // The status is that of the begin's own answer. The server reported success, and it is the
    // content that was refused.
    EXPECT_EQ(result.error().status, 201);
    EXPECT_EQ(result.error().code, "invalid_answer");
    // Merged as in the queued answer, because the message quotes what the server sent: the third
    // round names ck_other, the first names the mode browser.
    const json sentBegin = begun("tx1", change);
    EXPECT_EQ(result.error().message, "SignInWithApple: auth began a transaction that is not the one asked for (" +
                                          sentBegin["client_key"].get<std::string>() + ", apple, " +
                                          sentBegin["mode"].get<std::string>() + ")");
    auto cancels = sent("/auth/oauth/transactions/tx1/cancel");
    ASSERT_EQ(cancels.size(), 1u) << change;
    // The verifier never appears in the begin, so it is checked by deriving the challenge again
    // and comparing it with the one sent.
    EXPECT_EQ(SocialSignIn::challenge(body(cancels[0])["completion_verifier"].get<std::string>()),
              body(sent("/auth/oauth/transactions")[0])["completion_challenge"].get<std::string>())
        << "cancelled with the verifier it was begun for";
  }
  // nonces is not cleared between rounds, so one check after the loop covers all four.
  EXPECT_TRUE(nonces.empty()) << "the provider was never asked";
}

// Here no completion was sent, so the outcome is certain and the cancel goes out within the same
// sign-in. The provider's own error still reaches the caller, and no record stays behind.
TEST_F(SocialSignInTest, AProviderThatFailsCancelsTheTransaction) {
  appleAnswer = std::unexpected(TandryError{"SignInWithApple", 0, "unavailable", "no", {}, {}, {}});
  backend.answer(json::array({answer(200, snapshot({appleClient}), "/auth/oauth/config", "GET"),
                              answer(201, begun("tx1"), "/auth/oauth/transactions"),
                              answer(200, json::object(), "/auth/oauth/transactions/tx1/cancel")}));
  auto result = signIn();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "unavailable");
  EXPECT_EQ(sent("/auth/oauth/transactions/tx1/cancel").size(), 1u);
  EXPECT_FALSE(store->transaction("https://demo.tandry.dev", "apple"));
}

TEST_F(SocialSignInTest, ChoosingTheClient) {
  const json google = {{"adapter", "google_ios_pkce"},
                       {"bundle_id", "app.corvane.mac"},
                       {"ios_client_id", "g.apps"},
                       {"key", "ck_google"},
                       {"mode", "native"},
                       {"provider", "google"},
                       {"redirect_uri", "http://127.0.0.1/oauth"}};
  const json browserGoogle = {
      {"key", "ck_web"}, {"mode", "browser"}, {"provider", "google"}, {"return_uris", json::array()}};
  // Paired with appleClient below. The matching client comes first in that list, yet the sign-in
  // is still refused and the message names ck_other.
  json otherBundle = appleClient;
  otherBundle["bundle_id"] = "com.example.other";
  otherBundle["key"] = "ck_other";
  struct Case {
    json clients;
    SocialSignIn::Provider provider;
    std::string code;
    std::string message;
  };
  const std::string place = "app studio, platform macos, variant release";
  const std::vector<Case> cases = {
      {{browserGoogle},
       SocialSignIn::Provider::google,
       "auth_client_not_configured",
       "only a browser client is set up for " + place +
           "; this SDK signs in with the native one: add it in Brelant's Auth providers"},
      {{google},
       SocialSignIn::Provider::apple,
       "auth_client_not_configured",
       "no native Apple client is set up for " + place + ": add it in Brelant's Auth providers"},
      {{appleClient, otherBundle},
       SocialSignIn::Provider::apple,
       "auth_client_mismatch",
       "the Apple client ck_other is set up for the bundle com.example.other; this app runs as app.corvane.mac: Apple "
       "would refuse its token"},
  };
  for (const Case& c : cases) {
    backend.command({{"cmd", "reset"}});
    // Only the configuration is answered, since the choice of client fails before a transaction
    // begins. The status is 0 because the refusal is made in the SDK, not by the server.
    backend.answer(json::array({answer(200, snapshot(c.clients), "/auth/oauth/config", "GET")}));
    auto result = signIn(c.provider);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().status, 0);
  }
  // Comes last because it changes the fixture's configuration for good; the cases above need the
  // slug for their requests and messages.
  social.configuration.appSlug.reset();
  auto noSlug = signIn();
  ASSERT_FALSE(noSlug);
  EXPECT_EQ(noSlug.error().message,
            "Apple sign-in needs the app's slug, which the client document carries (tandry apps:sync): a configuration "
            "given in code names no app");
}

// A cancel is told by the error's code, and passkey_failed from the same operation does not count.
// Given an exception, Runtime::Cancelled counts as well, while an unrelated runtime_error does
// not.
TEST(SocialSignIn, WasCancelled) {
  EXPECT_TRUE(SocialSignIn::wasCancelled(TandryError{"SignInWithGoogle", 0, "oauth_cancelled", "", {}, {}, {}}));
  EXPECT_TRUE(SocialSignIn::wasCancelled(TandryError{"Passkey", 0, "passkey_cancelled", "", {}, {}, {}}));
  EXPECT_FALSE(SocialSignIn::wasCancelled(TandryError{"Passkey", 0, "passkey_failed", "", {}, {}, {}}));
  EXPECT_TRUE(SocialSignIn::wasCancelled(std::make_exception_ptr(Runtime::Cancelled())));
  EXPECT_FALSE(SocialSignIn::wasCancelled(std::make_exception_ptr(std::runtime_error("x"))));
}

}  // namespace
}  // namespace Tandry
