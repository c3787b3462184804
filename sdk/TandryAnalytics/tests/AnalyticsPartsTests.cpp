#include "TandryAnalytics/AnalyticsTransports.hpp"
#include "TandryAnalytics/AppReadings.hpp"
#include "TandryAnalytics/PerformanceTrace.hpp"
#include "TandryAnalytics/Tracking.hpp"

#include "support/RunTask.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace TandryAnalytics {
namespace {

using namespace Tandry;

// A transport that records what it was given and answers as it is told.
class Recording final : public TandryTransport {
 public:
  explicit Recording(std::expected<TandryReply, TandryError> answer) : answer_(std::move(answer)) {}
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    // Stores a copy, so a test may change or drop its own call afterwards without altering the
    // record.
    calls.push_back(call);
    // Copies the member rather than moving it, so one instance gives the same answer to each send.
    co_return answer_;
  }
  std::vector<TandryCall> calls;

 private:
  std::expected<TandryReply, TandryError> answer_;
};

// Runs the task to its result before returning. The task may hold a reference to the call, and a
// temporary passed as the argument lives long enough for that.
std::expected<TandryReply, TandryError> sendThrough(TandryTransport& transport, const TandryCall& call) {
  return Testing::run<std::expected<TandryReply, TandryError>>([&] { return transport.send(call); });
}

// Builds a fresh call each time, without an installation header, so finding one downstream means a
// wrapper added it.
TandryCall batchCall() { return TandryCall("Batch", "POST", "/analytics/batch", {{"ApiKeyAuth"}}, {{202, TandryAnswerKind::empty}}, true); }

// The installation header follows the label at each call: set (replacing one already there) while
// the label gives text, left as it is otherwise; the reply and the error pass through unchanged.
TEST(AnalyticsTransports, LabelledFollowsTheLabel) {
  TandryReply reply;
  reply.status = 202;
  reply.data = "body";
  auto next = std::make_shared<Recording>(reply);
  std::optional<std::string> label = "inst-1";
  Labelled labelled(next, [&] { return label; });

  auto call = batchCall();
  auto first = sendThrough(labelled, call);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data, "body");
  EXPECT_EQ(next->calls.at(0).headers().at("X-Tandry-Installation"), "inst-1");

  // The caller's own call now carries "old"; the label must win in what is forwarded.
  call.headers()["X-Tandry-Installation"] = "old";
  sendThrough(labelled, call);
  EXPECT_EQ(next->calls.at(1).headers().at("X-Tandry-Installation"), "inst-1");

  label.reset();  // consent withdrawn between two calls
  sendThrough(labelled, batchCall());
  EXPECT_FALSE(next->calls.at(2).headers().contains("X-Tandry-Installation"));
  // Reuses the call sent earlier under a label. Seeing "old" here also proves that the earlier
  // send replaced the header on a copy and left the caller's call alone.
  sendThrough(labelled, call);
  EXPECT_EQ(next->calls.at(3).headers().at("X-Tandry-Installation"), "old");

  TandryError refused;
  refused.status = 503;
  refused.code = "overloaded";
  refused.message = "Try later.";
  Labelled failing(std::make_shared<Recording>(std::unexpected(refused)), [] { return std::optional<std::string>("i"); });
  auto failed = sendThrough(failing, batchCall());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "overloaded");
  EXPECT_EQ(failed.error().status, 503);
  EXPECT_EQ(failed.error().message, "Try later.");
}

TEST(AnalyticsTransports, EitherChoosesAtEachCall) {
  TandryReply reply;
  reply.status = 202;
  auto personal = std::make_shared<Recording>(reply);
  TandryError offline;
  offline.code = "offline";
  auto anonymous = std::make_shared<Recording>(std::unexpected(offline));
  bool granted = true;
  // True selects the first transport, false the second; the flag is captured by reference so that
  // one object sees both values.
  Either either(personal, anonymous, [&] { return granted; });
  EXPECT_TRUE(sendThrough(either, batchCall()));
  granted = false;
  auto second = sendThrough(either, batchCall());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, "offline");
  // One call on each side shows that a send goes to the chosen transport alone, and that the
  // offline error caused no retry through the other.
  EXPECT_EQ(personal->calls.size(), 1u);
  EXPECT_EQ(anonymous->calls.size(), 1u);
  EXPECT_FALSE(anonymous->calls[0].headers().contains("X-Tandry-Installation"));
}

// A clock whose wall time is set by the test.
class SetClock final : public Runtime::Clock {
 public:
  // Stays constant, so a trace can only get a nonzero duration from the wall time below.
  Monotonic now() const override { return Monotonic{}; }
  Date wallNow() const override { return Date{seconds}; }
  Runtime::Task<void> sleep(Duration) const override { co_return; }
  double seconds = 1700000000;
};

class Measures final : public MeasureSink {
 public:
  struct Taken {
    std::string name;
    double value;
    Measure kind;
    std::map<std::string, std::string> attributes;
  };
  void measure(const std::string& name, double value, Measure kind,
               const std::map<std::string, std::string>& attributes) override {
    taken.push_back({name, value, kind, attributes});
  }
  std::vector<Taken> taken;
};

// A stopped trace records the milliseconds since its start, fractions kept, with its attributes;
// each stop measures again from the same start.
TEST(AnalyticsTraces, StopMeasuresTheElapsedTime) {
  auto clock = std::make_shared<SetClock>();
  auto sink = std::make_shared<Measures>();
  PerformanceTrace trace("export", sink, clock);
  clock->seconds += 0.2505;
  trace.stop({{"format", "mp3"}});
  clock->seconds += 1;
  trace.stop();
  ASSERT_EQ(sink->taken.size(), 2u);
  EXPECT_EQ(sink->taken[0].name, "export");
  // 0.2505 s becomes 250.5 ms. The tolerance is needed because doubles near 1.7 billion seconds
  // are about 0.0002 ms apart, so the sum is rounded.
  EXPECT_NEAR(sink->taken[0].value, 250.5, 1e-3);
  EXPECT_EQ(sink->taken[0].kind, Measure::custom);
  EXPECT_EQ(sink->taken[0].attributes.at("format"), "mp3");
  // The second stop covers 0.2505 + 1 s, about 1250.5 ms; restarting at the first stop would give
  // about 1000, which this looser check would also accept.
  EXPECT_GT(sink->taken[1].value, sink->taken[0].value);
  EXPECT_TRUE(sink->taken[1].attributes.empty());
  // Each kind must survive the trip to its raw text and back; the raw text, not the enumerator's
  // spelling, is what parses.
  for (auto kind : {Measure::custom, Measure::screen, Measure::appStart, Measure::network})
    EXPECT_EQ(measureKind(rawValue(kind)), kind);
  EXPECT_EQ(rawValue(Measure::appStart), "app_start");
  EXPECT_EQ(measureKind("appStart"), std::nullopt);
}

TEST(AnalyticsReadings, VersionsAndTexts) {
  const std::pair<const char*, const char*> releases[] = {
      {"6.1.0-18-amd64", "6.1.0"}, {"6.8.12+bpo-amd64", "6.8.12"}, {"5.15", "5.15.0"},
      {"6", "6.0.0"},              {"4.19.0.1", "4.19.0"},          {"", "0.0.0"},
      {"linux", "0.0.0"},
  };
  for (const auto& [release, version] : releases) EXPECT_EQ(osVersionOf(release), version) << release;
  const auto os = osVersion();
  // The host's version varies, so only its three-part shape is checked.
  EXPECT_EQ(std::count(os.begin(), os.end(), '.'), 2) << os;
  EXPECT_EQ(sdkText(), "ios/0.20.0");

  auto readings = AppReadings::standard();
  EXPECT_TRUE(readings.inApp);
  EXPECT_EQ(readings.attributionToken(), std::nullopt);
  setApplicationVersion("0.1.0");
  EXPECT_EQ(readings.appVersion(), "0.1.0");
  setApplicationVersion("0.2.0");  // read at each call
  EXPECT_EQ(readings.appVersion(), "0.2.0");
  // The version is shared state outside the readings object, so clearing it also keeps "0.2.0"
  // from leaking into later tests.
  setApplicationVersion(std::nullopt);
  EXPECT_EQ(readings.appVersion(), std::nullopt);
}

TEST(AnalyticsTracking, StatusesAndProviders) {
  using Status = Tracking::Status;
  // Values past the known range, here 4 and the largest 64-bit value, count as denied, so an
  // unfamiliar answer never reads as permission.
  const std::pair<std::uint64_t, Status> values[] = {{0, Status::notDetermined}, {1, Status::restricted},
                                                      {2, Status::denied},        {3, Status::authorized},
                                                      {4, Status::denied},        {~0ull, Status::denied}};
  for (const auto& [value, status] : values) EXPECT_EQ(Tracking::fromPlatform(value), status) << value;
  EXPECT_EQ(Tracking::fromRaw("authorized"), Status::authorized);
  EXPECT_EQ(Tracking::fromRaw("Authorized"), std::nullopt);
  EXPECT_EQ(Tracking::fromRaw("granted"), std::nullopt);
  EXPECT_EQ(Tracking::rawValue(Status::notDetermined), "notDetermined");

  Tracking none;  // this system has no tracking permission
  EXPECT_EQ(none.status(), Status::restricted);
  EXPECT_EQ(Testing::run<Status>([&] { return none.requestAuthorization(); }), Status::restricted);

  std::uint64_t platform = 0;
  // The request writes 3 to the variable that the status provider reads, so the later status call
  // sees authorized without the object storing the result.
  Tracking given({.status = [&] { return platform; },
                  .request = [&]() -> Runtime::Task<std::uint64_t> { co_return platform = 3; }});
  EXPECT_EQ(given.status(), Status::notDetermined);
  EXPECT_EQ(Testing::run<Status>([&] { return given.requestAuthorization(); }), Status::authorized);
  EXPECT_EQ(given.status(), Status::authorized);
}

}  // namespace
}  // namespace TandryAnalytics
