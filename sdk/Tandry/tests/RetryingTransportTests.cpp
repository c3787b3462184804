/*
 * Checks which failures the retrying transport repeats, how long it waits and which headers the
 * repeats carry. Most tests go through run(), which puts the transport in front of a scripted one,
 * replaces its sleep with a recorder and returns the answer, the waits in seconds and a copy of
 * each call sent. No time passes there, so a policy with half a minute of waits is checked at
 * once. The tests of separate keys and of cancellation build the transport themselves, since they
 * need two sends on one transport or a wait that really suspends.
 */
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/SeededRandom.hpp"
#include "support/RunTask.hpp"

#include <gmock/gmock.h>

#include <boost/asio/io_context.hpp>

#include <deque>

using namespace Tandry;
using testing::Each;
using testing::ElementsAre;

namespace {

TandryError failure(int status, std::string code = {}, std::optional<double> retryAfter = std::nullopt) {
  TandryError error;
  error.op = "Probe";
  error.status = status;
  error.code = std::move(code);
  error.message = "Probe failed";
  error.retryAfter = retryAfter;
  return error;
}

// Answers from a script (the last entry repeats) and keeps every call it was given.
class ScriptedTransport final : public TandryTransport {
 public:
  explicit ScriptedTransport(std::vector<std::expected<TandryReply, TandryError>> script)
      : script_(std::move(script)) {}
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    // The call is recorded first, so the count is at least one when the index is taken. With a
    // script of three, calls 1 to 5 get entries 0, 1, 2, 2, 2. The script must not be empty, or
    // the index would wrap around.
    calls.push_back(call);
    auto index = std::min(calls.size(), script_.size()) - 1;
    co_return script_[index];
  }
  // Stored as copies, so each entry keeps the headers as they were at that send.
  std::vector<TandryCall> calls;

 private:
  std::vector<std::expected<TandryReply, TandryError>> script_;
};

struct Outcome {
  std::expected<TandryReply, TandryError> answer;
  std::vector<double> waits;
  std::vector<TandryCall> calls;
};

TandryCall call(std::string method, bool idempotent = false) {
  return TandryCall("Probe", std::move(method), "/things", {}, {{200, TandryAnswerKind::json}}, idempotent);
}

// The seed is fixed, so the spread in the waits is the same on every run. A script with one entry
// stands for a failure that never passes.
Outcome run(TandryCall sent, std::vector<std::expected<TandryReply, TandryError>> script,
            RetryPolicy policy = RetryPolicy::standard()) {
  auto next = std::make_shared<ScriptedTransport>(std::move(script));
  Outcome outcome{std::unexpected(TandryError{}), {}, {}};
  // Virtual time: a wait is only written down.
  RetryingTransport transport(
      next, policy,
      [&](double seconds) -> Runtime::Task<void> {
        outcome.waits.push_back(seconds);
        co_return;
      },
      std::make_shared<Runtime::SeededRandom>(7));
  Testing::runTask([&]() -> Runtime::Task<void> { outcome.answer = co_await transport.send(sent); });
  // Read only after the task has ended, when the list is complete.
  outcome.calls = next->calls;
  return outcome;
}

std::unexpected<TandryError> fails(int status, std::string code = {}, std::optional<double> retryAfter = std::nullopt) {
  return std::unexpected(failure(status, std::move(code), retryAfter));
}

}  // namespace

// Three sends means the standard policy's attempts were used up, and one means the failure was
// final. A repeat needs both a passing failure (429, 502, 503, 504 or no answer) and a call that
// is GET, HEAD, QUERY or marked idempotent. Methods are compared by exact case, so "get" does not
// count as GET.
TEST(RetryingTransport, BacksOffOnPassingFailuresOfSafeOrIdempotentCalls) {
  const struct {
    const char* name;
    TandryCall call;
    TandryError error;
    std::size_t sends;
  } cases[] = {
      {"GET 503", call("GET"), failure(503), 3},
      {"HEAD 502", call("HEAD"), failure(502), 3},
      {"QUERY 504", call("QUERY"), failure(504), 3},
      {"GET 429 without retry-after", call("GET"), failure(429), 3},
      {"GET without an answer", call("GET"), failure(0, "network_error"), 3},
      {"idempotent POST 503", call("POST", true), failure(503), 3},
      {"POST 503", call("POST"), failure(503), 1},
      {"POST without an answer", call("POST"), failure(0, "network_error"), 1},
      {"lower-case get", call("get"), failure(503), 1},
      {"GET 500", call("GET"), failure(500), 1},
      {"GET 400", call("GET"), failure(400, "bad_request"), 1},
      {"GET 401 with a code", call("GET", true), failure(401, "token_expired"), 1},
      {"GET 409 of another code", call("GET", true), failure(409, "conflict"), 1},
      {"409 key in use, not idempotent", call("GET"), failure(409, "idempotency_key_in_use"), 1},
  };
  for (const auto& c : cases) {
    auto outcome = run(c.call, {std::unexpected(c.error)});
    EXPECT_EQ(outcome.calls.size(), c.sends) << c.name;
    ASSERT_FALSE(outcome.answer) << c.name;
    // The caller gets the transport's last error whole, with nothing added about the retries.
    EXPECT_EQ(outcome.answer.error(), c.error) << c.name;
  }
}

// The base wait doubles from 0.5 s and may differ by a fifth either way: 0.5 gives 0.4 to 0.6, and
// 1.0 gives 0.8 to 1.2. Three attempts leave two waits.
TEST(RetryingTransport, WaitsGrowFromHalfASecondWithinAFifth) {
  auto outcome = run(call("GET"), {fails(503)});
  ASSERT_THAT(outcome.waits, testing::SizeIs(2));
  EXPECT_THAT(outcome.waits[0], testing::AllOf(testing::Ge(0.4), testing::Le(0.6)));
  EXPECT_THAT(outcome.waits[1], testing::AllOf(testing::Ge(0.8), testing::Le(1.2)));

  // Eight attempts leave seven waits. The sixth has a base of 0.5 × 32 = 16 s, so 12.8 to 19.2.
  // The seventh would be 32 s but is held to 30, and the spread around that gives 24 to 36.
  auto capped = run(call("GET"), {fails(503)}, RetryPolicy{8, 30});
  ASSERT_THAT(capped.waits, testing::SizeIs(7));
  EXPECT_THAT(capped.waits[6], testing::AllOf(testing::Ge(24.0), testing::Le(36.0)));
  EXPECT_THAT(capped.waits[5], testing::AllOf(testing::Ge(12.8), testing::Le(19.2)));
}

TEST(RetryingTransport, KeepsTheServicesRetryAfterWithinTheBudget) {
  // A wait of 45 s is more than the transport accepts, so it gives up at once and passes the
  // figure on to the caller instead of trying again sooner than asked.
  auto refused = run(call("GET"), {fails(429, "rate_limited", 45)});
  EXPECT_EQ(refused.calls.size(), 1u);
  EXPECT_EQ(refused.answer.error().retryAfter, 45);
  EXPECT_THAT(refused.waits, testing::IsEmpty());

  TandryReply ok{200, {}, "{}"};
  auto waited = run(call("GET"), {fails(429, "rate_limited", 2), ok});
  // The service's figure is used exactly, without the random spread.
  EXPECT_THAT(waited.waits, ElementsAre(2.0));
  ASSERT_TRUE(waited.answer);
  EXPECT_EQ(waited.answer->status, 200);
}

// Without a retry-after the wait is a flat second, and the send gives up after 30 of them, which
// makes 31 calls. The policy that allows a single attempt gives the same result, because these
// waits are counted by time and not as attempts.
TEST(RetryingTransport, AKeyStillInUseWaitsWithoutUsingAttempts) {
  for (auto policy : {RetryPolicy::standard(), RetryPolicy::once()}) {
    auto outcome = run(call("POST", true), {fails(409, "idempotency_key_in_use")}, policy);
    EXPECT_EQ(outcome.calls.size(), 31u);
    EXPECT_THAT(outcome.waits, testing::AllOf(testing::SizeIs(30), Each(1.0)));
    EXPECT_EQ(outcome.answer.error().code, "idempotency_key_in_use");
  }
  // One wait of 20 s fits, but a second would bring the total to 40, past the 30 s reached above.
  auto longer = run(call("POST", true), {fails(409, "idempotency_key_in_use", 20)});
  EXPECT_THAT(longer.waits, ElementsAre(20.0));
  // In use, then passing failures: the in-use waits leave every attempt to the back-off.
  auto mixed =
      run(call("POST", true), {fails(409, "idempotency_key_in_use"), fails(409, "idempotency_key_in_use"), fails(503)});
  // Two answers of "in use" plus the full three attempts on 503.
  EXPECT_EQ(mixed.calls.size(), 5u);
}

TEST(RetryingTransport, OneIdempotencyKeyForEverySendOfACall) {
  auto outcome = run(call("POST", true), {fails(503)});
  ASSERT_EQ(outcome.calls.size(), 3u);
  auto key = outcome.calls[0].headers().at("Idempotency-Key");
  EXPECT_THAT(key, testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  // Comparing the whole map also shows that no other header is added.
  for (const auto& sent : outcome.calls)
    EXPECT_EQ(sent.headers(), (std::map<std::string, std::string>{{"Idempotency-Key", key}}));

  auto own = call("POST", true);
  // Header names are matched without regard to case, so the caller's own key is found and no
  // second one is added beside it.
  own.headers()["IDEMPOTENCY-KEY"] = "mine";
  auto kept = run(own, {fails(503)});
  for (const auto& sent : kept.calls)
    EXPECT_EQ(sent.headers(), (std::map<std::string, std::string>{{"IDEMPOTENCY-KEY", "mine"}}));

  EXPECT_TRUE(run(call("GET"), {fails(503)}).calls[0].headers().empty());

  // Each send of the transport makes its own key.
  auto next = std::make_shared<ScriptedTransport>(std::vector<std::expected<TandryReply, TandryError>>{fails(400)});
  RetryingTransport transport(next, RetryPolicy::standard(), [](double) -> Runtime::Task<void> { co_return; });
  Testing::runTask([&]() -> Runtime::Task<void> {
    co_await transport.send(call("POST", true));
    co_await transport.send(call("POST", true));
  });
  ASSERT_EQ(next->calls.size(), 2u);
  EXPECT_NE(next->calls[0].headers().at("Idempotency-Key"), next->calls[1].headers().at("Idempotency-Key"));
}

// The wait hook cancels the very task it runs in and then suspends for a real hour, so the test
// finishes promptly only if cancellation interrupts the wait.
TEST(RetryingTransport, CancellingDuringAWaitEndsTheSend) {
  auto next = std::make_shared<ScriptedTransport>(std::vector<std::expected<TandryReply, TandryError>>{fails(503)});
  boost::asio::io_context context;
  // Declared before the transport because the hook refers to it. It is assigned by spawn before
  // the context runs, so it is already valid when the hook cancels it.
  Runtime::TaskHandle handle;
  RetryingTransport transport(next, RetryPolicy::standard(), [&](double) -> Runtime::Task<void> {
    handle.cancel();
    co_await Runtime::waitReal(std::chrono::hours(1));
  });
  std::exception_ptr ended;
  handle = Runtime::spawn(
      context.get_executor(),
      [&]() -> Runtime::Task<void> {
        auto sent = call("GET");
        co_await transport.send(sent);
      },
      [&](std::exception_ptr failure) { ended = failure; });
  context.run();
  ASSERT_TRUE(ended);
  // Cancellation leaves as an exception and not as an error in the answer, so callers can tell it
  // from a failed request.
  EXPECT_THROW(std::rethrow_exception(ended), Runtime::Cancelled);
  EXPECT_EQ(next->calls.size(), 1u);
}
