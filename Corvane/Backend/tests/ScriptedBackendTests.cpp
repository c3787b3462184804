// The routes over real HTTPS against the scripted test backend, through the application's kind of
// SDK client with its standard retries (their waits run a thousand times faster).
#include "Corvane/Backend/TDBackendBackend.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Runtime/ScaledClock.hpp"
#include "support/Awaited.hpp"
#include "support/TestBackend.hpp"

#include <gtest/gtest.h>

namespace Corvane::Backend {
namespace {

using Tandry::Testing::TestBackend;

// Gives each test its own scripted backend and a client pointed at it. Tests queue their answers
// first, run an operation, and then look at the requests the backend saw.
class ScriptedBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp and gtest then leaves out the test body, so no test runs with
    // the client still null.
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    Tandry::TandryClient::Wiring wiring;
    wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
    wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
    // The standard policy matters here: the tests below tell a route that is sent again from one
    // that is not.
    wiring.retry = Tandry::RetryPolicy::standard();
    // At this scale a wait of one second takes a millisecond.
    wiring.clock = std::make_shared<Tandry::Runtime::ScaledClock>(1000.0);
    wiring.httpSession = Tandry::HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
    // Both results are dereferenced unchecked, so the fixed configuration values have to stay
    // valid ones.
    client = *Tandry::TandryClient::make(
        *Tandry::TandryConfiguration::make("https://abc123.tandry.example", "td_abc123_c_0123", std::nullopt,
                                           {{"backend", *Tandry::URL::parse(backend.base())}}),
        std::move(wiring));
  }

  // One scripted 503 answer. Put first in a script, it makes the first attempt fail and leaves the
  // next entry for a second attempt.
  static nlohmann::json unavailable() {
    return {
        {"status", 503}, {"headers", {{"Content-Type", "application/json"}}}, {"body", R"({"error":"unavailable"})"}};
  }

  // Declared before the client, so at teardown the fixture lets go of the client first, while the
  // backend still exists.
  TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> client;
};

// The 503 uses up the first entry and the repeat gets the 200. Both requests must carry the same
// key, as that is how a service can tell a repeat from a new call.
TEST_F(ScriptedBackend, AnIdempotentRouteIsSentAgainWithItsKey) {
  backend.answer({unavailable(), {{"status", 200}, {"body", R"({"stopped":true})"}}});
  auto stopped = Testing::awaited([&] { return Backend::backend(client).producer().stop("c1"); });
  ASSERT_TRUE(stopped) << stopped.error().other()->errorDescription();
  EXPECT_TRUE(stopped->stopped);
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["target"], "/producer/chats/c1/stop");
  const auto key = TestBackend::header(requests[0], "Idempotency-Key");
  EXPECT_TRUE(key.starts_with("idmp_")) << key;
  EXPECT_EQ(TestBackend::header(requests[1], "Idempotency-Key"), key);
}

// The script holds a 200 that a second attempt would reach. The call must instead end with the 503
// as its failure, after a single request.
TEST_F(ScriptedBackend, TheWebhookIsNotSentAgain) {
  backend.answer({unavailable(), {{"status", 200}, {"body", ""}}});
  auto sent = Testing::awaited([&] { return Backend::backend(client).webhooks().tandry(); });
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind(), FailureCase::other);
  EXPECT_EQ(sent.error().other()->statusCode(), 503);
  EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(ScriptedBackend, ARequestAsTheServiceSeesIt) {
  backend.answer(
      {{{"method", "PUT"},
        {"path", "/social/plans/ep%201"},
        {"status", 200},
        {"body", R"({"approved":true,"cadence":"Weekly","episode_id":"ep 1","hour":"6:00 PM","posts":[]})"}}});
  SocialSavePlanRequest plan{.approved = true, .cadence = "Weekly", .hour = "6:00 PM", .posts = {}};
  plan.posts.push_back({.dayLabel = "Day 3",
                        .platform = SocialSavePlanRequest::PostsItem::PlatformValue::youtube,
                        .scheduledAt = "2026-03-04T18:00:00Z",
                        .title = "Part two"});
  auto saved = Testing::awaited([&] { return Backend::backend(client).social().savePlan("ep 1", plan); });
  ASSERT_TRUE(saved) << saved.error().other()->errorDescription();
  EXPECT_EQ(saved->episodeId, "ep 1");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Compared as text, not as parsed JSON, so the order of the fields counts and an extra field
  // written as null would fail.
  EXPECT_EQ(TestBackend::body(requests[0]),
            R"({"approved":true,"cadence":"Weekly","hour":"6:00 PM","posts":[{"dayLabel":"Day 3","platform":"youtube",)"
            R"("scheduledAt":"2026-03-04T18:00:00Z","title":"Part two"}]})");
  EXPECT_EQ(TestBackend::header(requests[0], "Content-Type"), "application/json");
  EXPECT_EQ(TestBackend::header(requests[0], "Authorization"), "") << "signed out, no user token goes along";
}

}  // namespace
}  // namespace Corvane::Backend
