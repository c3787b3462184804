/*
 * Tests the retries of a chat-completions request against a local Python server that is given its
 * replies in advance. Service starts the server and learns its address, and ask() sends one
 * request with a CountingClock in place of real time. The waits thus cost nothing and their sum
 * can be compared exactly.
 */
#include "providers/api/Api.hpp"
#include "process/Running.hpp"

#include <gtest/gtest.h>
#include <signal.h>

using namespace ostrel;
using nlohmann::json;
using providers::api::Api;
using providers::api::Asked;

namespace {

// A clock whose sleeps pass at once and are added up; it can set a stop flag at its first sleep.
class CountingClock final : public util::Clock {
 public:
  std::uint64_t unixSeconds() override { return 0; }
  std::chrono::steady_clock::time_point now() override { return point; }
  void sleep(std::chrono::nanoseconds d) override {
    // Time has to move with the sleep, or a wait that compares now() with a deadline would never
    // end.
    point += d;
    slept += d;
    if (stopAtSleep) stopAtSleep->store(true);
  }
  std::chrono::steady_clock::time_point point{};
  std::chrono::nanoseconds slept{0};
  std::atomic<bool>* stopAtSleep = nullptr;
};

struct Service {
  std::unique_ptr<process::Running> running;
  std::string url;
  explicit Service(const json& replies) {
    ::signal(SIGPIPE, SIG_IGN);
    process::Command command{
        "/usr/bin/python3", {"chat_server.py", replies.dump()}, std::string(OSTREL_TEST_DATA "/e2e"), {}};
    running = process::Running::start(command, "").value();
    std::atomic<bool> never{false};
    // The first line the server prints is its address; if it fails to start, the address is empty,
    // which the retry test checks.
    url = running->next(never).value_or("");
  }
};

Asked ask(const std::string& url, CountingClock& clock, std::atomic<bool>& stop) {
  // The clock belongs to the test, so the shared pointer gets a deleter that does nothing.
  auto provider = Api::make("local", url, std::string("k"), std::nullopt,
                            std::shared_ptr<util::Clock>(&clock, [](util::Clock*) {}));
  return static_cast<const Api&>(*provider).ask(
      json{{"model", "m"}}, stop, [](event::Event) {}, false);
}

}  // namespace

TEST(ApiAsk, RetryWaitsFollowRetryAfterWithinThirtySeconds) {
  struct Case {
    json replies;
    std::chrono::seconds slept;
    Asked::Kind kind;
    std::string text;
  };
  json limit = json::array({429, {{"retry-after", "120"}}, R"({"error":{"message":"slow"}})"});
  json dated = json::array({503, {{"retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"}}, "busy"});
  // Three replies mean two waits. A retry-after of 120 is cut to 30 seconds, which makes 2 × 30 =
  // 60. The date form is not followed, and those two waits add up to 4 seconds.
  std::vector<Case> cases{
      {json::array({limit, limit, limit}), std::chrono::seconds(60), Asked::Kind::limit, "local answered 429: slow"},
      {json::array({dated, dated, dated}), std::chrono::seconds(4), Asked::Kind::failed, "local answered 503: busy"},
  };
  for (const auto& c : cases) {
    Service service(c.replies);
    ASSERT_FALSE(service.url.empty());
    CountingClock clock;
    std::atomic<bool> stop{false};
    auto asked = ask(service.url, clock, stop);
    EXPECT_EQ(asked.kind, c.kind);
    EXPECT_EQ(asked.kind == Asked::Kind::limit ? asked.limit->message : asked.error, c.text);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(clock.slept), c.slept);
  }
}

TEST(ApiAsk, AStopEndsTheWaitAtItsNextCheck) {
  Service service(json::array({json::array({429, {{"retry-after", "30"}}, "wait"})}));
  CountingClock clock;
  std::atomic<bool> stop{false};
  clock.stopAtSleep = &stop;
  auto asked = ask(service.url, clock, stop);
  EXPECT_EQ(asked.kind, Asked::Kind::stopped);
  // The 30 seconds are slept in short steps: the first step of 50 ms sets the flag, and the check
  // after it ends the wait.
  EXPECT_EQ(clock.slept, std::chrono::milliseconds(50));
}
