// The studio's events through the backend client's analytics module to the scripted test backend:
// sent under analytics consent while someone is signed in, and nothing at all otherwise.
#include "ClientAnalytics.hpp"
#include "Events.hpp"
#include "TandryAnalytics/Analytics.hpp"
#include "TestClient.hpp"
#include "support/RunTask.hpp"
#include "support/TestBackend.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Corvane;
using namespace Qt::StringLiterals;
using nlohmann::json;
using Tandry::Testing::TestBackend;

namespace {

namespace fs = std::filesystem;

// The analytics files and the defaults (consent, marks) in folders of the test's own.
class ClientAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown still runs after a skip or a failed setup, so it has to cope with an empty folder
    // and null pointers.
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string pattern = (fs::temp_directory_path() / "corvane-analytics-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // The old values are kept before they are replaced. This happens before start(), so a client
    // is made with the test's folders already in place.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* was = std::getenv(name);
      saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
      ::setenv(name, (folder / name).c_str(), 1);
    }
    // The first answer is for the batch path alone; the second names no path and covers other
    // requests.
    backend.answer(json::array({{{"path", "/analytics/batch"},
                                 {"status", 202},
                                 {"headers", {{"Content-Type", "application/json"}}},
                                 {"body", R"({"accepted":1,"rejected":[]})"},
                                 {"sticky", true}},
                                {{"status", 202}, {"body", ""}, {"sticky", true}}}));
  }
  void TearDown() override {
    // Events was given a bare pointer and a callback that captures this fixture, so both are
    // cleared before the objects go.
    Events::setAnalytics(nullptr);
    Events::sendOnlyWhile(nullptr);
    analytics.reset();
    client.reset();
    // A variable that was not set before is unset again, not left as an empty one.
    for (const auto& [name, value] : saved) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
  // No value means a client made without consent options at all, which is a different case from
  // one that starts as denied.
  void start(std::optional<Tandry::ConsentState> consent) {
    std::optional<Tandry::ConsentOptions> options;
    if (consent) options = Tandry::ConsentOptions{.start = {{"analytics", *consent}}};
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem, options);
    ASSERT_TRUE(client) << problem;
    analytics = std::make_unique<ClientAnalytics>(client);
    Events::setAnalytics(analytics.get());
    // Reads the member at each call, so a test can sign in after start() by setting signedIn.
    Events::sendOnlyWhile([this] { return signedIn; });
  }
  void flush() {
    analytics->settle();
    auto module = analytics->module();
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> { co_await module->flushAndWait(); });
  }
  // The studio's own events the backend took in, in order, with their properties.
  std::vector<json> eventsSent() {
    std::vector<json> events;
    for (const auto& request : backend.requests())
      if (request["target"] == "/analytics/batch") {
        const auto body = json::parse(TestBackend::body(request));
        // Names starting with $ are left out, so the counts in the tests cover the studio's events
        // alone.
        for (const auto& event : body["events"])
          if (!event["event"].get<std::string>().starts_with("$")) events.push_back(event);
      }
    return events;
  }
  // Wider than eventsSent(): a request to another analytics path counts too, even one without
  // events.
  bool anyAnalyticsRequest() {
    for (const auto& request : backend.requests())
      if (request["target"].get<std::string>().starts_with("/analytics/")) return true;
    return false;
  }
  // Searches the whole folder, so the tests do not depend on where the queue is put. A folder that
  // cannot be opened gives the end iterator and reads as no queue.
  bool queueKept() {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator(); ++it)
      if (it->path().filename() == "queue.json") return true;
    return false;
  }

  TestBackend backend;
  fs::path folder;
  // The names are string literals, so plain pointers stay valid until TearDown.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  std::shared_ptr<Tandry::TandryClient> client;
  std::unique_ptr<ClientAnalytics> analytics;
  bool signedIn = false;
};

TEST_F(ClientAnalyticsTest, EventsReachTheBackendUnderConsentWhileSignedIn) {
  start(Tandry::ConsentState::granted);
  Events::postScheduled(u"youtube"_s, false);  // nobody signed in: dropped, never kept
  signedIn = true;
  Events::signInFinished(u"email"_s);
  Events::postScheduled(u"tiktok"_s, true);
  Events::transcriptFinished(2, 31, 0);
  flush();
  const auto events = eventsSent();
  ASSERT_EQ(events.size(), 3u) << json(events).dump();
  EXPECT_EQ(events[0]["event"], "sign_in_finished");
  EXPECT_EQ(events[0]["properties"], (json{{"way", "email"}, {"platform", "mac"}}));
  EXPECT_EQ(events[1]["event"], "post_scheduled");
  // The event's own platform, tiktok, takes the key that holds mac in the other two.
  EXPECT_EQ(events[1]["properties"], (json{{"platform", "tiktok"}, {"now", true}}));
  EXPECT_EQ(events[2]["properties"], (json{{"voices", 2}, {"minutes", 31}, {"seconds", 0}, {"platform", "mac"}}));
  for (const auto& event : events) {
    EXPECT_EQ(event["app_version"], CORVANE_VERSION_TEXT);
    EXPECT_TRUE(event["distinct_id"].is_string());
  }
  EXPECT_FALSE(queueKept());  // all of it was answered
}

// Consent is the client's consent service, heard as it changes: withdrawing analytics forgets
// what waits to be sent, and later events are not kept.
TEST_F(ClientAnalyticsTest, WithdrawnConsentForgetsWhatWaits) {
  // Removes the answers given in SetUp, so that the 503 is the only one left.
  backend.command({{"cmd", "reset"}});
  backend.answer(json::array({{{"status", 503}, {"body", ""}, {"sticky", true}}}));  // nothing is taken
  start(Tandry::ConsentState::granted);
  signedIn = true;
  Events::coversStarted(6);
  analytics->settle();
  // Shows that the event was kept first; without this the checks after the withdrawal would pass
  // on a queue that never existed.
  EXPECT_TRUE(queueKept());
  ASSERT_TRUE(client->consent()->set("analytics", Tandry::ConsentState::denied));
  // Read with no settle() in between: the file has to be gone when set() returns.
  EXPECT_FALSE(queueKept());
  Events::coversFinished(6);
  analytics->settle();
  EXPECT_FALSE(queueKept());
  // The file alone would not show events still held in memory.
  EXPECT_TRUE(analytics->module()->held().events.empty());
}

TEST_F(ClientAnalyticsTest, NothingLeavesOrStaysWithoutConsent) {
  for (const auto consent : {std::optional(Tandry::ConsentState::denied), std::optional<Tandry::ConsentState>()}) {
    SCOPED_TRACE(consent ? "denied" : "no consent options");
    start(consent);
    signedIn = true;
    Events::signInFinished(u"email"_s);
    Events::coversStarted(6);
    flush();
    // The backend's list is not reset between the rounds, so a request from the first would still
    // show in the second.
    EXPECT_FALSE(anyAnalyticsRequest());
    EXPECT_FALSE(queueKept());
    Events::setAnalytics(nullptr);
    analytics.reset();
    client.reset();
  }
}

}  // namespace
