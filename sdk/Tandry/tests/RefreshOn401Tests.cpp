/*
 * Runs the client against a scripted HTTP backend to pin down when a refused call renews the
 * session's tokens and is sent again. A test queues the backend's answers, sends a call through
 * one of the client's transports or as an upload, and then compares the recorded requests with the
 * expected sequence. Access tokens carry a tag, "a" from sign-in and "b" from the refresh, so the
 * Authorization header shows which session a request used. Recorded requests pile up until a
 * reset, so a test that makes several checks either resets the backend in between or counts from
 * the earlier total.
 */
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Runtime/ScaledClock.hpp"
#include "support/IdleExecutor.hpp"
#include "support/Tokens.hpp"
#include "support/RunTask.hpp"
#include "support/TestBackend.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace Tandry;
using nlohmann::json;
using Testing::runTask;
using Testing::TestBackend;

namespace {


// Leaves out method and path, so the same refusal can be placed on the call or on the refresh by
// wrapping it in at().
json refusalBody(int status, const std::string& code) {
  return {{"status", status},
          {"headers", {{"Content-Type", "application/json"}}},
          {"body", json{{"error", code}, {"error_description", "refused"}}.dump()}};
}

// The tag goes into both tokens: refreshAnswer("b") hands out an access token for u1 tagged "b"
// together with "refresh-b". A delay keeps the refresh open long enough for other calls to run
// into it.
json refreshAnswer(const std::string& tag, int delayMs = 0) {
  return {{"method", "POST"},
          {"path", "/auth/token/refresh"},
          {"status", 200},
          {"delay_ms", delayMs},
          {"headers", {{"Content-Type", "application/json"}}},
          {"body", json{{"access_token", Testing::accessToken("u1", tag)},
                        {"expires_in", 3600},
                        {"refresh_token", "refresh-" + tag},
                        {"token_type", "Bearer"}}
                       .dump()}};
}

json ok() { return {{"status", 200}, {"headers", {{"Content-Type", "application/json"}}}, {"body", "{}"}}; }

// Takes the answer by value, so a shared test case is left unchanged when it is given its route.
json at(json answer, const std::string& method, const std::string& path) {
  answer["method"] = method;
  answer["path"] = path;
  return answer;
}

// A client of the test backend, signed in as u1, with waits ten times faster.
class RefreshOn401Test : public testing::Test {
 protected:
  // Also called again from inside tests. Each run replaces the client with a new one whose session
  // holds token "a", but it leaves the backend's answers and recorded requests alone, so those
  // need their own reset.
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    TandryClient::Wiring wiring;
    wiring.main = Testing::idleExecutor();
    wiring.sessionStorage = TandryClient::SessionStorage::memory;
    // Session and secure items both live in memory, so nothing carries over from one client to the
    // next.
    wiring.secureItems = std::make_shared<MemorySecureStore>();
    wiring.httpSession = HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
    wiring.clock = std::make_shared<Runtime::ScaledClock>(10.0);
    client = *TandryClient::make(*TandryConfiguration::make(backend.base(), "td_abc123_c_0123"), wiring);
    runTask([&]() -> Runtime::Task<void> {
      // These values are what later checks look for: the first sending must carry the "a" token,
      // and the first refresh must present "refresh-a".
      TokenPair pair{Testing::accessToken("u1", "a"), "refresh-a", 3600, std::nullopt};
      std::optional<JSONValue> record;
      co_await client->session()->start(pair, record, AuthEvent::signedIn);
    });
  }

  // The default needs both the key and the user's token. The last argument marks the call as not
  // idempotent.
  static TandryCall call(TandryCall::Auth auth = {{"ApiKeyAuth", "userJWT"}}) {
    return TandryCall("GetThing", "GET", "/thing", std::move(auth), {{200, TandryAnswerKind::json}}, false);
  }

  std::expected<TandryReply, TandryError> send(TandryTransport& transport, const TandryCall& sent) {
    // The error is only a starting value, needed because the reply is assigned from inside the
    // coroutine.
    std::expected<TandryReply, TandryError> answer = std::unexpected(TandryError{});
    runTask([&]() -> Runtime::Task<void> { answer = co_await transport.send(sent); });
    return answer;
  }

  // Gives one line per request: method, target and Authorization value. A request without that
  // header keeps the trailing space, so a refresh reads "POST /auth/token/refresh " and an exact
  // match also proves that it carried no bearer token.
  std::vector<std::string> sent() {
    std::vector<std::string> lines;
    for (const auto& request : backend.requests())
      lines.push_back(request["method"].get<std::string>() + " " + request["target"].get<std::string>() + " " +
                      TestBackend::header(request, "Authorization"));
    return lines;
  }

  // Declared before the client so that it is destroyed after it, and the client never outlives the
  // server it talks to.
  TestBackend backend;
  std::shared_ptr<TandryClient> client;
};

}  // namespace

TEST_F(RefreshOn401Test, ACurable401RefreshesOnceAndSendsAgain) {
  const std::string first = "GET /thing Bearer " + Testing::accessToken("u1", "a");
  const std::string refresh = "POST /auth/token/refresh ";
  for (const std::string code :
       {"invalid_token", "token_expired", "session_expired", "session_revoked", "missing_token"}) {
    // The previous round left the session on token "b", so each code needs a client that starts
    // from "a" again.
    SetUp();
    backend.command({{"cmd", "reset"}});
    backend.answer({at(refusalBody(401, code), "GET", "/thing"), refreshAnswer("b"), at(ok(), "GET", "/thing")});
    auto answer = send(*client->transport(), call());
    EXPECT_TRUE(answer) << code;
    // The exact list rules out a second refresh as well as a repeat that still uses the old token.
    EXPECT_EQ(sent(), (std::vector<std::string>{first, refresh, "GET /thing Bearer " + Testing::accessToken("u1", "b")})) << code;
    auto requests = backend.requests();
    EXPECT_EQ(json::parse(TestBackend::body(requests[1])), (json{{"refresh_token", "refresh-a"}}))
        << code << ": no fingerprint is sent";
    EXPECT_FALSE(TestBackend::header(requests[1], "DPoP").empty()) << code << ": the auth path carries a proof";
  }
}

// Each case changes one condition: the code, the status, or whether the call uses the user's token
// at all. The session is not rebuilt between cases because none of them may touch it.
TEST_F(RefreshOn401Test, OtherRefusalsAndKeyOnlyCallsAreNotRefreshed) {
  const struct {
    const char* name;
    json answer;
    TandryCall::Auth auth;
  } cases[] = {
      {"401 invalid_credentials", refusalBody(401, "invalid_credentials"), {{"ApiKeyAuth", "userJWT"}}},
      {"403 invalid_token", refusalBody(403, "invalid_token"), {{"ApiKeyAuth", "userJWT"}}},
      {"a key-only call", refusalBody(401, "invalid_token"), {{"ApiKeyAuth"}}},
  };
  for (const auto& c : cases) {
    backend.command({{"cmd", "reset"}});
    backend.answer({at(c.answer, "GET", "/thing")});
    auto answer = send(*client->telemetry(), call(c.auth));
    EXPECT_FALSE(answer) << c.name;
    EXPECT_EQ(backend.requests().size(), 1u) << c.name;
  }
}

// Two limits on the repair. When the refresh itself is refused, the caller sees the call's own
// "token_expired" and not the refresh's "token_reuse". When the refresh works but the repeat is
// refused, the caller gets that second refusal.
TEST_F(RefreshOn401Test, AFailedRefreshGivesTheFirst401AndASecond401IsNotRepaired) {
  backend.answer({at(refusalBody(401, "token_expired"), "GET", "/thing"),
                  at(refusalBody(401, "token_reuse"), "POST", "/auth/token/refresh")});
  auto answer = send(*client->telemetry(), call());
  EXPECT_EQ(answer.error().code, "token_expired");
  EXPECT_EQ(client->signedInUserNow(), std::nullopt) << "the refused refresh token ended the session";

  // The first half ended the session, so the second half needs a signed-in client.
  SetUp();
  backend.command({{"cmd", "reset"}});
  backend.answer({at(refusalBody(401, "token_expired"), "GET", "/thing"), refreshAnswer("b"),
                  at(refusalBody(401, "invalid_token"), "GET", "/thing")});
  answer = send(*client->telemetry(), call());
  // "invalid_token" would start a refresh on a first sending, so stopping at three requests (call,
  // refresh, repeat) shows that the limit is per call and does not depend on the code.
  EXPECT_EQ(answer.error().code, "invalid_token");
  EXPECT_EQ(backend.requests().size(), 3u);
}

TEST_F(RefreshOn401Test, AnotherUserSignedInMeanwhileGetsNoSecondSending) {
  auto refused = at(refusalBody(401, "token_expired"), "GET", "/thing");
  // Holds the 401 back so that the other sign-in can finish while the call is still unanswered.
  // The delay has to stay well above the 5 ms polling step below.
  refused["delay_ms"] = 300;
  backend.answer(json::array({refused}));
  std::expected<TandryReply, TandryError> answer = std::unexpected(TandryError{});
  std::thread sending([&] { answer = send(*client->telemetry(), call()); });
  // Once the call is with the service, someone else signs in on the client.
  while (backend.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  runTask([&]() -> Runtime::Task<void> {
    TokenPair pair{Testing::accessToken("u2", "z"), "refresh-z", 3600, std::nullopt};
    std::optional<JSONValue> record;
    co_await client->session()->start(pair, record, AuthEvent::signedIn);
  });
  // The join must come before answer is read, since the other thread writes it.
  sending.join();
  EXPECT_EQ(answer.error().code, "token_expired") << answer.error().description();
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /thing Bearer " + Testing::accessToken("u1", "a")}))
      << "no refresh and no sending for the other user";
  // The late 401 belongs to u1's token and must leave the new session in place.
  EXPECT_EQ(client->signedInUserNow(), "u2");
}

TEST_F(RefreshOn401Test, AnUploadIsRefreshedOnceAndReportsProgressOnBothSendings) {
  auto upload = TandryCall("Upload", "PUT", "/upload", {{"userJWT"}}, {{200, TandryAnswerKind::json}}, false);
  upload.setBody(TandryBody::raw(std::string(1000, 'u'), "application/octet-stream"));
  backend.answer({at(refusalBody(401, "token_expired"), "PUT", "/upload"), refreshAnswer("b"), at(ok(), "PUT", "/upload")});
  std::vector<std::int64_t> reported;
  std::mutex mutex;
  std::expected<TandryReply, TandryError> reply = std::unexpected(TandryError{});
  runTask([&]() -> Runtime::Task<void> {
    reply = co_await client->upload(upload, [&](std::int64_t sent, std::int64_t) {
      // The lock means the test does not depend on which thread reports progress.
      std::lock_guard lock(mutex);
      reported.push_back(sent);
    });
  });
  ASSERT_TRUE(reply) << reply.error().description();
  EXPECT_EQ(sent(), (std::vector<std::string>{"PUT /upload Bearer " + Testing::accessToken("u1", "a"), "POST /auth/token/refresh ",
                                              "PUT /upload Bearer " + Testing::accessToken("u1", "b")}));
  // The body is 1000 bytes, so a report of 1000 marks the end of one sending. Two of them mean
  // that the repeat sent the whole body again and counted from the start.
  EXPECT_EQ(std::count(reported.begin(), reported.end(), 1000), 2) << "both sendings reported their progress";

  // Any other failure is the upload's own: no back-off retries.
  backend.command({{"cmd", "reset"}});
  // A sticky answer is given to every matching request, so a retry would also get 503 and show up
  // in the request count.
  backend.answer({{{"method", "PUT"}, {"path", "/upload"}, {"status", 503}, {"sticky", true}, {"body", ""}}});
  runTask([&]() -> Runtime::Task<void> { reply = co_await client->upload(upload); });
  EXPECT_EQ(reply.error().status, 503);
  EXPECT_EQ(backend.requests().size(), 1u);
}

// Ten refusals, one refresh and ten repeats make the 21 requests checked at the end.
TEST_F(RefreshOn401Test, ConcurrentRefusalsShareOneRefresh) {
  json answers = json::array();
  for (int i = 0; i < 10; ++i) answers.push_back(at(refusalBody(401, "session_expired"), "GET", "/thing"));
  // The 300 ms delay keeps the refresh under way while the other refusals come in, so they have
  // one to join.
  answers.push_back(refreshAnswer("b", 300));
  for (int i = 0; i < 10; ++i) answers.push_back(at(ok(), "GET", "/thing"));
  backend.answer(answers);
  int succeeded = 0;
  runTask([&]() -> Runtime::Task<void> {
    auto executor = co_await boost::asio::this_coro::executor;
    // The spawned tasks hold references to this counter and to the outer locals, so this coroutine
    // has to stay alive until all ten have finished. The yield loop below sees to that.
    int finished = 0;
    for (int i = 0; i < 10; ++i) {
      Runtime::spawn(executor, [&]() -> Runtime::Task<void> {
        auto sending = call();
        auto answer = co_await client->telemetry()->send(sending);
        if (answer) ++succeeded;
        ++finished;
      });
    }
    while (finished < 10) co_await Runtime::yield();
  });
  EXPECT_EQ(succeeded, 10);
  int refreshes = 0;
  for (const auto& line : sent()) refreshes += line.starts_with("POST /auth/token/refresh");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(sent().size(), 21u);
}

// One sticky 503 serves both halves. sendOnce adds one request and the ordinary send adds three,
// and as nothing is reset in between, the second check expects 1 + 3 = 4.
TEST_F(RefreshOn401Test, ABackendsSingleSendingIsNotRetried) {
  auto backendTransport = *client->backendTransport(*URL::parse(backend.base()));
  auto sending = call({{"userJWT"}});
  backend.answer({{{"method", "GET"}, {"path", "/thing"}, {"status", 503}, {"sticky", true}, {"body", ""}}});
  std::expected<TandryReply, TandryError> once = std::unexpected(TandryError{});
  runTask([&]() -> Runtime::Task<void> { once = co_await backendTransport->sendOnce(sending); });
  EXPECT_EQ(once.error().status, 503);
  EXPECT_EQ(backend.requests().size(), 1u);
  auto retried = send(*backendTransport, sending);
  EXPECT_EQ(retried.error().status, 503);
  EXPECT_EQ(backend.requests().size(), 4u) << "three attempts whatever the client's policy";
  // This call names only the user's token, so no key header may go out with it.
  EXPECT_TRUE(TestBackend::header(backend.requests()[0], "apikey").empty());
}
