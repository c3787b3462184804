#include "TandryAnalytics/Analytics.hpp"

#include "Tandry/HTTP/NetworkSamples.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include "support/BackendFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>
#include <thread>

namespace TandryAnalytics {
namespace {

namespace fs = std::filesystem;
using namespace Tandry;
using Testing::TestBackend;
using Properties = Analytics::Properties;

// Wall time set by the test; sleeps are real (the flush timer waits a tenth of a second here).
class WallClock final : public Runtime::Clock {
 public:
  Monotonic now() const override { return std::chrono::steady_clock::now(); }
  Date wallNow() const override { return Date{seconds.load()}; }
  Runtime::Task<void> sleep(Duration duration) const override { co_await Runtime::waitReal(duration); }
  std::atomic<double> seconds = 1700000000;
};

// Consent the test sets, telling its listeners as the service does.
struct TestConsent {
  std::mutex mutex;
  std::map<std::string, ConsentState> states;
  std::vector<AnalyticsConsent::Listener> listeners;

  AnalyticsConsent gate() {
    return {.state = [this](const std::string& key) -> std::optional<ConsentState> {
              std::lock_guard lock(mutex);
              auto found = states.find(key);
              return found == states.end() ? std::nullopt : std::optional(found->second);
            },
            .onChange = [this](AnalyticsConsent::Listener listener) -> AnalyticsConsent::Remover {
              std::lock_guard lock(mutex);
              listeners.push_back(std::move(listener));
              return [] {};
            }};
  }
  void set(const std::string& key, std::optional<ConsentState> state) {
    std::vector<AnalyticsConsent::Listener> told;
    {
      std::lock_guard lock(mutex);
      if (state) states[key] = *state;
      else states.erase(key);
      told = listeners;
    }
    for (const auto& listener : told) listener(key, state);
  }
};

// Adds a header naming the transport, so a test sees which one a call took.
class Named final : public TandryTransport {
 public:
  Named(std::shared_ptr<TandryTransport> next, std::string name) : next_(std::move(next)), name_(std::move(name)) {}
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    TandryCall named = call;
    named.headers()["X-Transport"] = name_;
    co_return co_await next_->send(named);
  }

 private:
  std::shared_ptr<TandryTransport> next_;
  std::string name_;
};

// Calls `then` once the first answer from the batch route is back, before the caller sees it.
class AfterFirstBatch final : public TandryTransport {
 public:
  AfterFirstBatch(std::shared_ptr<TandryTransport> next, std::function<void()> then)
      : next_(std::move(next)), then_(std::move(then)) {}
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    auto answer = co_await next_->send(call);
    if (call.path() == "/analytics/batch" && !std::exchange(told_, true)) then_();
    co_return answer;
  }

 private:
  std::shared_ptr<TandryTransport> next_;
  std::function<void()> then_;
  bool told_ = false;
};

// The batch route's answer with its record, and every other route's empty 202.
const nlohmann::json acceptedBatch = {{"path", "/analytics/batch"},
                                      {"status", 202},
                                      {"headers", {{"Content-Type", "application/json"}}},
                                      {"body", R"({"accepted":1,"rejected":[]})"},
                                      {"sticky", true}};
const nlohmann::json acceptedPerf = {{"path", "/analytics/perf"},
                                     {"status", 202},
                                     {"headers", {{"Content-Type", "application/json"}}},
                                     {"body", R"({"accepted":1,"dropped":0})"},
                                     {"sticky", true}};
const nlohmann::json acceptedEmpty = {{"status", 202}, {"body", ""}, {"sticky", true}};
const nlohmann::json accepted = nlohmann::json::array({acceptedBatch, acceptedPerf, acceptedEmpty});

class AnalyticsClient : public Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (IsSkipped()) return;
    std::string pattern = (fs::temp_directory_path() / "analytics-client-XXXXXX").string();
    temp = ::mkdtemp(pattern.data());
    consent.states = {{"analytics", ConsentState::granted}, {"performance", ConsentState::granted},
                      {"diagnostics", ConsentState::granted}};
  }
  void TearDown() override {
    // Background work (the time zone's report, a flush) holds the object until it ends and calls
    // back into this fixture, so the fixture waits for the object to be gone.
    std::weak_ptr<Analytics> gone = analytics;
    analytics.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gone.expired() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone.expired()) << "the analytics object outlived its test";
    std::error_code ignored;
    if (!temp.empty()) fs::remove_all(temp, ignored);
  }

  Analytics::Parts parts() {
    Analytics::Parts parts;
    parts.consent = consent.gate();
    // A session of its own for each object, as each launch has.
    auto own = HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
    parts.telemetry = std::make_shared<Named>(transport(nullptr, false, own), "personal");
    parts.anonymousTelemetry = std::make_shared<Named>(transport(nullptr, false, own), "anonymous");
    parts.installationId = [] { return std::optional<std::string>("inst-1"); };
    parts.installationKept = [this] { return kept; };
    parts.storedUserId = [this] {
      std::lock_guard lock(userMutex);
      return user;
    };
    parts.appEvent = [this](const std::string& name, const Properties& properties) {
      std::lock_guard lock(userMutex);
      told.emplace_back(name, properties);
    };
    parts.scope = backend.base();
    parts.publishableKey = "pk";
    parts.base = temp / "studio.tandry.analytics";
    parts.defaults = std::make_shared<DefaultsFile>(temp / "config");
    parts.readings = {.appVersion = [this] { return version; },
                      .attributionToken = [] { return std::optional<std::string>(); },
                      .inApp = true};
    parts.clock = clock;
    parts.timezone = [this] { return zone; };
    parts.timeRequests = [] {};
    parts.flushAfter = flushAfter;
    parts.options = AnalyticsOptions::allOn();
    parts.options.network = false;
    return parts;
  }
  std::shared_ptr<Analytics> make() { return analytics = Analytics::make(parts()); }
  fs::path folder() { return temp / "studio.tandry.analytics" / AnalyticsStore::folderName(backend.base()); }
  std::optional<AnalyticsQueue> queueFile() {
    std::ifstream file(folder() / "queue.json", std::ios::binary);
    if (!file) return std::nullopt;
    return decodeQueue(std::string(std::istreambuf_iterator<char>(file), {}));
  }
  void flush() {
    Testing::runTask([&]() -> Runtime::Task<void> { co_await analytics->flushAndWait(); });
  }
  // The recorded requests to one path.
  std::vector<nlohmann::json> requestsTo(const std::string& path) {
    std::vector<nlohmann::json> found;
    for (const auto& request : backend.requests())
      if (request["target"] == path) found.push_back(request);
    return found;
  }
  std::vector<nlohmann::json> waitForRequests(const std::string& path, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      auto found = requestsTo(path);
      if (found.size() >= count || std::chrono::steady_clock::now() > until) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  static nlohmann::json bodyOf(const nlohmann::json& request) { return nlohmann::json::parse(TestBackend::body(request)); }
  void signIn(std::optional<std::string> id) {
    std::lock_guard lock(userMutex);
    user = std::move(id);
  }

  fs::path temp;
  TestConsent consent;
  std::shared_ptr<WallClock> clock = std::make_shared<WallClock>();
  std::mutex userMutex;
  std::optional<std::string> user;
  std::vector<std::pair<std::string, Properties>> told;
  std::optional<std::string> version = "0.1.0";
  std::string zone = "Europe/Oslo";
  bool kept = false;
  // The flush timer; a test that reads what is held sets it long, so that no flush takes it first.
  std::chrono::milliseconds flushAfter{100};
  std::shared_ptr<Analytics> analytics;
};

// A capture is in "queue.json" when it returns, after the session's "$session_start", with the
// anonymous id, the session and the time; the app-event listeners hear it with or without consent.
TEST_F(AnalyticsClient, CaptureIsKeptBeforeItReturns) {
  // No flush may take the events out of the file before it is read, however long that takes.
  flushAfter = std::chrono::minutes(1);
  backend.answer(accepted);
  auto client = make();
  client->capture("episode.opened", {{"n", JSONValue::number(1)}});
  auto file = queueFile();
  ASSERT_TRUE(file);
  std::vector<std::string> names;
  for (const auto& event : file->events) names.push_back(event.event);
  ASSERT_EQ(names, (std::vector<std::string>{"$session_start", "$install", "episode.opened"}));
  const auto& event = file->events.back();
  EXPECT_TRUE(event.distinctId && event.distinctId->starts_with("anon_"));
  EXPECT_EQ(event.timestamp, 1700000000000.0);
  EXPECT_EQ(event.appVersion, "0.1.0");
  EXPECT_EQ(event.sessionId, file->events[1].sessionId);
  EXPECT_EQ(event.properties->at("n"), JSONValue::number(1));

  consent.set("analytics", ConsentState::denied);
  client->capture("episode.closed", {});
  EXPECT_FALSE(queueFile());
  EXPECT_FALSE(fs::exists(folder() / "ids.json"));
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().first, "episode.closed");
  flush();
  EXPECT_TRUE(requestsTo("/analytics/batch").empty());
}

// Sessions by the 30-minute gap; the distinct id is the user once signed in; sign-out forgets the
// anonymous id; screens carry their name apart from the caller's properties.
TEST_F(AnalyticsClient, SessionsIdentityAndScreens) {
  flushAfter = std::chrono::minutes(1);
  auto client = make();
  client->capture("a");
  clock->seconds = clock->seconds + 1800;
  client->capture("b");
  clock->seconds = clock->seconds + 1800.001;
  client->capture("c");
  auto events = client->held().events;
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event.event);
  EXPECT_EQ(names, (std::vector<std::string>{"$session_start", "$install", "a", "b", "$session_start", "c"}));
  EXPECT_EQ(events[2].sessionId, events[3].sessionId);
  EXPECT_NE(events[3].sessionId, events[5].sessionId);
  const auto anonymous = *events[2].distinctId;

  signIn("user-1");
  client->sessionChanged(AuthEvent::signedIn);
  client->capture("d");
  EXPECT_EQ(client->held().events.back().distinctId, "user-1");
  EXPECT_TRUE(client->held().identify);
  signIn(std::nullopt);
  client->sessionChanged(AuthEvent::signedOut);
  EXPECT_FALSE(fs::exists(folder() / "ids.json"));
  client->capture("e");
  EXPECT_NE(client->held().events.back().distinctId, anonymous);

  client->screen("Mix", {{"screen_name", JSONValue::string("theirs")}, {"k", JSONValue::boolean(true)}});
  EXPECT_EQ(told.back().first, "$screen");
  EXPECT_EQ(told.back().second.at("screen_name"), JSONValue::string("Mix"));
  auto screens = client->held().screens;
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].screenName, "Mix");
  EXPECT_EQ(screens[0].properties->at("screen_name"), JSONValue::string("theirs"));
}

// One flush: the owed identify first, events in batches of 100 with one sent_at and a key each,
// then every screen alone, then the samples through the transport consent chooses; the four
// headers on each; the installation header only on the labelled routes.
TEST_F(AnalyticsClient, FlushOrderAndBatches) {
  backend.answer(accepted);
  auto parts = this->parts();
  parts.flushAt = 1000;
  parts.flushAfter = std::chrono::milliseconds(60'000);
  auto client = analytics = Analytics::make(parts);
  signIn("user-1");
  client->sessionChanged(AuthEvent::signedIn);
  for (int i = 0; i < 247; ++i) client->capture("e", {{"i", JSONValue::number(i)}});
  client->screen("A");
  client->screen("B");
  client->measure("load", -5, Measure::custom, {});
  flush();
  auto requests = backend.requests();
  std::vector<std::string> order;
  for (const auto& request : requests) order.push_back(request["target"]);
  ASSERT_GE(order.size(), 7u) << nlohmann::json(order).dump();
  auto first = std::find(order.begin(), order.end(), "/analytics/identify");
  ASSERT_NE(first, order.end());
  auto batches = requestsTo("/analytics/batch");
  std::size_t total = 0;
  std::set<std::string> keys;
  for (const auto& batch : batches) {
    auto body = bodyOf(batch);
    EXPECT_LE(body["events"].size(), 100u);
    total += body["events"].size();
    keys.insert(TestBackend::header(batch, "Idempotency-Key"));
    EXPECT_EQ(TestBackend::header(batch, "X-Tandry-Installation"), "inst-1");
    EXPECT_EQ(TestBackend::header(batch, "X-Platform"), "ios");
    EXPECT_EQ(TestBackend::header(batch, "X-Tandry-Client-Version"), "0.1.0");
    EXPECT_EQ(TestBackend::header(batch, "X-OS-Version"), osVersion());
    EXPECT_EQ(TestBackend::header(batch, "X-Transport"), "personal");
  }
  EXPECT_EQ(total, 249u);  // the session start, "$install" and the 247 events
  EXPECT_EQ(keys.size(), batches.size());
  auto last = bodyOf(batches.back())["events"];
  EXPECT_EQ(last.back()["properties"]["i"], 246);
  EXPECT_EQ(bodyOf(batches.front())["events"][0]["sent_at"], bodyOf(batches.back())["events"][0]["sent_at"]);
  auto screens = requestsTo("/analytics/screen");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(bodyOf(screens[0])["screen_name"], "A");
  EXPECT_LT(std::find(order.begin(), order.end(), "/analytics/batch"), std::find(order.begin(), order.end(), "/analytics/screen"));
  auto perf = requestsTo("/analytics/perf");
  ASSERT_EQ(perf.size(), 1u);
  EXPECT_EQ(bodyOf(perf[0])["items"][0]["value"], 0);
  EXPECT_EQ(TestBackend::header(perf[0], "X-Tandry-Installation"), "");
  EXPECT_EQ(order.back(), "/analytics/perf");
  EXPECT_FALSE(queueFile());  // nothing left, no file
}

// What keeps a batch and what lets it go: 5xx, 408, 429 and no answer keep it in the file with its
// key, and the next flush sends the same key and events; 2xx, 207 and other 4xx let it go.
TEST_F(AnalyticsClient, AnswersKeepOrReleaseABatch) {
  struct Case {
    nlohmann::json answer;
    bool kept;
  };
  const nlohmann::json error = {{"Content-Type", "application/json"}};
  const Case cases[] = {
      {{{"status", 503}, {"headers", error}, {"body", R"({"error":"down","error_description":"Down."})"}}, true},
      {{{"status", 408}, {"headers", error}, {"body", R"({"error":"slow","error_description":"Slow."})"}}, true},
      {{{"status", 429}, {"headers", error}, {"body", R"({"error":"limit","error_description":"Limit."})"}}, true},
      {{{"drop", true}}, true},
      {{{"status", 207}, {"headers", error}, {"body", R"({"accepted":0,"rejected":[{"error":"e","error_description":"d","index":0}]})"}}, false},
      {{{"status", 400}, {"headers", error}, {"body", R"({"error":"bad","error_description":"Bad."})"}}, false},
      {{{"status", 200}, {"headers", error}, {"body", "{}"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    backend.command({{"cmd", "reset"}});
    auto answer = c.answer;
    answer["path"] = "/analytics/batch";
    backend.answer({answer, acceptedEmpty});
    consent.states.erase("performance");
    analytics.reset();
    fs::remove_all(folder());
    auto client = make();
    std::weak_ptr<Analytics> made = client;
    client->capture("x");
    flush();
    auto first = requestsTo("/analytics/batch");
    ASSERT_GE(first.size(), 1u);
    auto file = queueFile();
    EXPECT_EQ(file.has_value(), c.kept);
    if (!c.kept) continue;
    ASSERT_EQ(file->sending.size(), 1u);
    EXPECT_EQ(file->sending[0].key, TestBackend::header(first[0], "Idempotency-Key"));
    // A restart sends the same batch again under the same key.
    client.reset();
    analytics.reset();
    for (int i = 0; i < 250 && !made.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(made.expired());  // its last task has ended
    backend.answer(accepted);
    client = make();
    flush();
    auto again = requestsTo("/analytics/batch");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(TestBackend::header(again[1], "Idempotency-Key"), TestBackend::header(again[0], "Idempotency-Key"));
    EXPECT_EQ(TestBackend::body(again[1]), TestBackend::body(again[0]));
    EXPECT_FALSE(queueFile()) << encodeQueue(*queueFile());
  }
}

// The client goes away while the service answers a batch, as when the process ends in the middle
// of a flush: the file can no longer be told that the next batch is in flight, so that batch is
// not sent, and the next launch sends the one answered again under its key and the rest under a
// new one. Counting each key once, every event arrives exactly once.
TEST_F(AnalyticsClient, NoBatchLeavesBeforeTheFileHoldsIt) {
  backend.answer(accepted);
  consent.states.erase("performance");
  auto living = std::make_shared<std::atomic<bool>>(true);
  auto parts = this->parts();
  parts.alive = [living] { return living->load(); };
  parts.flushAt = 1000;
  parts.flushAfter = std::chrono::milliseconds(60'000);
  parts.telemetry = std::make_shared<AfterFirstBatch>(parts.telemetry, [living] { living->store(false); });
  auto client = analytics = Analytics::make(parts);
  std::weak_ptr<Analytics> made = client;
  for (int i = 0; i < 150; ++i) client->capture("e", {{"i", JSONValue::number(i)}});
  flush();
  client.reset();
  analytics.reset();
  for (int i = 0; i < 250 && !made.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(made.expired());

  make();  // the next launch
  flush();
  EXPECT_FALSE(queueFile());
  std::set<std::string> keys;
  std::map<int, int> arrived;
  for (const auto& request : requestsTo("/analytics/batch")) {
    if (!keys.insert(TestBackend::header(request, "Idempotency-Key")).second) continue;
    const auto body = bodyOf(request);
    for (const auto& event : body["events"])
      if (event["event"] == "e") ++arrived[event["properties"]["i"].get<int>()];
  }
  ASSERT_EQ(arrived.size(), 150u);
  for (const auto& [index, times] : arrived) EXPECT_EQ(times, 1) << "event " << index;
}

// One flush at a time: a second one while the first waits on a slow answer sends nothing; the
// 20th item starts a flush at once, fewer wait for the timer.
TEST_F(AnalyticsClient, OneFlushAtATimeAndItsTriggers) {
  auto first = acceptedBatch;
  first.erase("sticky");
  auto slow = acceptedBatch;
  slow["delay_ms"] = 2000;
  backend.answer({first, slow, acceptedEmpty});
  consent.states.erase("performance");
  auto parts = this->parts();
  parts.flushAfter = std::chrono::milliseconds(1500);  // longer than twenty captures take
  auto client = analytics = Analytics::make(parts);
  client->capture("a");  // with "$install" and the session start: 3 items, the timer is armed
  auto timed = waitForRequests("/analytics/batch", 1);
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_EQ(bodyOf(timed[0])["events"].size(), 3u);

  flush();  // waits for the timer's flush to end
  for (int i = 0; i < 20; ++i) client->capture("b");
  // The 20th item started a flush, whose batch waits on the slow answer; one more flush then
  // sends nothing (run beside it, it would send the batch in flight again).
  auto all = waitForRequests("/analytics/batch", 2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(bodyOf(all[1])["events"].size(), 20u);
  Testing::runTask([&]() -> Runtime::Task<void> { co_await client->flush(); });
  EXPECT_EQ(requestsTo("/analytics/batch").size(), 2u);
}

// The queue holds 10,000 items at most (here 5): the oldest go, with one log line.
TEST_F(AnalyticsClient, QueueCap) {
  std::vector<std::string> lines;
  auto previous = SystemLog::setSink([&](SystemLog::Level, std::string_view category, std::string_view message) {
    if (category == "analytics") lines.emplace_back(message);
  });
  auto parts = this->parts();
  parts.queueLimit = 5;
  parts.flushAt = 1000;
  parts.flushAfter = std::chrono::milliseconds(60'000);
  analytics = Analytics::make(parts);
  for (int i = 0; i < 6; ++i) analytics->capture("e" + std::to_string(i));
  SystemLog::setSink(previous);
  auto events = analytics->held().events;
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events.back().event, "e5");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("5 items at most"), std::string::npos) << lines.back();
}

// "$install" once, also when a grant races start-up; the marks move with the version and the
// time zone, the zone only after the people route took it.
TEST_F(AnalyticsClient, AutomaticEventsAndMarks) {
  flushAfter = std::chrono::minutes(1);
  backend.answer(accepted);
  consent.states.erase("analytics");
  kept = true;
  auto client = make();
  AnalyticsMarks marks(backend.base(), std::make_shared<DefaultsFile>(temp / "config"));
  ASSERT_TRUE(marks.install());
  EXPECT_FALSE(marks.install()->sent);
  EXPECT_EQ(marks.version(), "0.1.0");  // the version mark follows every launch
  std::vector<std::thread> grants;
  {
    std::lock_guard lock(consent.mutex);
    consent.states["analytics"] = ConsentState::granted;
  }
  for (int i = 0; i < 4; ++i) grants.emplace_back([&] { client->consentChanged("analytics", ConsentState::granted); });
  for (auto& grant : grants) grant.join();
  auto events = client->held().events;
  ASSERT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "$install"; }), 1);
  EXPECT_EQ(events[1].event, "$install");
  EXPECT_EQ(events[1].properties->at("$reinstall"), JSONValue::boolean(true));
  EXPECT_TRUE(marks.install()->sent);
  auto people = waitForRequests("/analytics/people", 1);
  ASSERT_GE(people.size(), 1u);
  EXPECT_EQ(bodyOf(people[0])["set"]["$timezone"], "Europe/Oslo");
  for (int i = 0; i < 100 && marks.timezone() != "Europe/Oslo"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(marks.timezone(), "Europe/Oslo");

  // The next launch with a new version tells "$app_updated" and no second "$install".
  analytics.reset();
  version = "0.2.0";
  client = make();
  events = client->held().events;
  auto updated = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.event == "$app_updated"; });
  ASSERT_NE(updated, events.end());
  EXPECT_EQ(updated->properties->at("$previous_version"), JSONValue::string("0.1.0"));
  EXPECT_EQ(updated->properties->at("$version"), JSONValue::string("0.2.0"));
  // Only the first launch's "$install", restored from the file: no second one.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "$install"; }), 1);
  EXPECT_EQ(marks.version(), "0.2.0");

  // A refused time-zone report leaves the mark, so the next launch tries again.
  analytics.reset();
  backend.command({{"cmd", "reset"}});
  backend.answer({{{"path", "/analytics/people"}, {"status", 500}, {"sticky", true}}, acceptedBatch, acceptedEmpty});
  zone = "America/Denver";
  client = make();
  waitForRequests("/analytics/people", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(marks.timezone(), "Europe/Oslo");
}

// Marks kept in the former place (another defaults file) are taken into the client's defaults once,
// where it has none: the installation seen before sends no second "$install", and the former file
// is not read again. A former place without a file is left as it is, not made.
TEST_F(AnalyticsClient, MarksKeptInTheFormerPlaceAreTakenOnce) {
  flushAfter = std::chrono::minutes(1);
  AnalyticsMarks former(backend.base(), std::make_shared<DefaultsFile>(temp / "former"));
  former.setInstall({.at = 1600000000000.0, .reinstall = false, .sent = true});
  former.setVersion("0.1.0");
  former.setTimezone("Europe/Oslo");
  auto withFormer = [&] {
    auto made = parts();
    made.formerDefaults = std::make_shared<DefaultsFile>(temp / "former");
    return analytics = Analytics::make(std::move(made));
  };
  auto client = withFormer();
  AnalyticsMarks marks(backend.base(), std::make_shared<DefaultsFile>(temp / "config"));
  EXPECT_EQ(marks.install(), former.install());
  EXPECT_EQ(marks.version(), "0.1.0");
  EXPECT_EQ(marks.timezone(), "Europe/Oslo");
  auto events = client->held().events;
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "$install"; }), 0);

  // Marks the client's file holds already are its own: a later change of the former file is not read.
  analytics.reset();
  former.setVersion("0.0.9");
  version = "0.2.0";
  client = withFormer();
  EXPECT_EQ(marks.version(), "0.2.0");
  events = client->held().events;
  auto updated = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.event == "$app_updated"; });
  ASSERT_NE(updated, events.end());
  EXPECT_EQ(updated->properties->at("$previous_version"), JSONValue::string("0.1.0"));

  analytics.reset();
  auto made = parts();
  made.formerDefaults = std::make_shared<DefaultsFile>(temp / "nowhere");
  client = analytics = Analytics::make(std::move(made));
  EXPECT_FALSE(fs::exists(temp / "nowhere"));
}

// Withdrawals: analytics takes events, screens, batches in flight and the identity; diagnostics
// the log alone; the last of analytics and performance takes the folder.
TEST_F(AnalyticsClient, ConsentWithdrawn) {
  auto client = make();
  client->capture("a");
  client->measure("m", 3, Measure::custom, {{"k", "v"}});
  client->log("hello", Analytics::Level::info);
  consent.set("diagnostics", ConsentState::denied);
  EXPECT_TRUE(client->held().log.empty());
  EXPECT_TRUE(fs::exists(folder() / "ids.json"));
  consent.set("analytics", ConsentState::denied);
  EXPECT_TRUE(client->held().events.empty());
  EXPECT_FALSE(fs::exists(folder() / "ids.json"));
  auto file = queueFile();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->samples.size(), 1u);
  EXPECT_EQ(file->samples[0].distinctId, std::nullopt);
  consent.set("custom.newsletter", ConsentState::denied);
  EXPECT_TRUE(queueFile());
  consent.set("performance", std::nullopt);
  EXPECT_FALSE(fs::exists(folder()));
}

// "queue.json" is the held queue's saved copy after every step, byte for byte: captures past the
// cap, screens and measures, batches taken by flushes and kept in flight by a refusal, a consent
// withdrawn and granted again. An event or a screen with a number JSON cannot carry is not kept
// (kept, it left a file no reader takes, and every event before it with it).
TEST_F(AnalyticsClient, FileFollowsTheQueue) {
  const nlohmann::json refused = {{"path", "/analytics/batch"},
                                  {"status", 503},
                                  {"headers", {{"Content-Type", "application/json"}}},
                                  {"body", R"({"error":"down","error_description":"Down."})"},
                                  {"sticky", true}};
  backend.answer({refused, acceptedPerf, acceptedEmpty});
  auto parts = this->parts();
  parts.queueLimit = 130;
  parts.flushAt = 100'000;
  parts.flushAfter = std::chrono::milliseconds(600'000);
  auto client = analytics = Analytics::make(parts);
  auto same = [&](const std::string& step) {
    auto granted = [&](const char* key) {
      auto found = consent.states.find(key);
      return found != consent.states.end() && found->second == ConsentState::granted;
    };
    const auto saved = client->held().saved(granted("analytics"), granted("performance"));
    std::ifstream file(folder() / "queue.json", std::ios::binary);
    if (saved.holdsNothingToSend())
      EXPECT_FALSE(file) << step;
    else
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), encodeQueue(saved)) << step;
  };
  for (int i = 0; i < 140; ++i) client->capture("e", {{"i", JSONValue::number(i)}, {"s", JSONValue::string("\"\n")}});
  same("past the cap");
  client->capture("bad", {{"x", JSONValue::number(std::numeric_limits<double>::infinity())}});
  client->capture("good");
  same("not finite");
  EXPECT_EQ(client->held().events.back().event, "good");
  ASSERT_TRUE(queueFile());
  client->screen("bad", {{"x", JSONValue::array({JSONValue::number(std::nan(""))})}});
  same("a screen not finite");
  client->screen("Mix");
  client->measure("m", 3, Measure::custom, {});
  same("screen and measure");
  ASSERT_EQ(client->held().screens.size(), 1u);
  EXPECT_EQ(client->held().screens.back().screenName, "Mix");
  flush();  // the first batch is refused and stays in flight; screens and samples went
  ASSERT_FALSE(requestsTo("/analytics/batch").empty());
  same("refused");
  ASSERT_EQ(client->held().sending.size(), 1u);
  client->capture("after");
  same("captured while in flight");
  backend.command({{"cmd", "reset"}});
  backend.answer(accepted);
  flush();
  same("sent");
  consent.set("performance", ConsentState::denied);
  client->measure("m", 3, Measure::custom, {});
  client->capture("without performance");
  same("without performance");
  consent.set("analytics", ConsentState::denied);
  consent.set("performance", ConsentState::granted);
  client->measure("anonymous", 4, Measure::custom, {});
  same("without analytics");
  consent.set("analytics", ConsentState::granted);
  client->capture("again");
  same("granted again");
}

// Measures, traces, the log and reports: values never negative, texts redacted and cut, traces
// and reports sent at once through the transport consent chooses.
TEST_F(AnalyticsClient, MeasuresTracesLogsAndReports) {
  backend.answer({{{"path", "/analytics/traces"}, {"status", 202}, {"sticky", true}},
                  {{"path", "/analytics/console-breadcrumbs"},
                   {"status", 202},
                   {"headers", {{"Content-Type", "application/json"}}},
                   {"body", R"({"accepted":2,"sampled":false,"stored":2})"},
                   {"sticky", true}}});
  auto client = make();
  client->measure("m", std::nan(""), Measure::screen, {});
  auto sample = client->held().samples.back();
  EXPECT_EQ(sample.value, 0);
  EXPECT_EQ(sample.traceType, "screen");
  EXPECT_EQ(sample.attrs, std::nullopt);
  auto trace = client->startTrace("t");
  clock->seconds = clock->seconds + 0.25;
  trace.stop({{"a", "b"}});
  EXPECT_NEAR(client->held().samples.back().value, 250, 0.01);

  const std::string endpoint = "https://example.org/a?token=sk_live_abcdefghijklmnop&q=" + std::string(600, 'x');
  Testing::runTask([&]() -> Runtime::Task<void> {
    co_await client->recordRequest("GET", endpoint, 500, 12, "req-1", std::string("failed for ann@example.org"));
  });
  auto traces = requestsTo("/analytics/traces");
  ASSERT_EQ(traces.size(), 1u);
  auto body = bodyOf(traces[0]);
  EXPECT_LE(body["endpoint"].get<std::string>().size(), 512u);
  EXPECT_EQ(body["endpoint"].get<std::string>().find("sk_live"), std::string::npos) << body["endpoint"];
  EXPECT_EQ(body["error_message"].get<std::string>().find("ann@example.org"), std::string::npos);
  EXPECT_EQ(body["source"], "client");
  EXPECT_EQ(TestBackend::header(traces[0], "X-Transport"), "personal");

  client->log(std::string(5000, 'y'), Analytics::Level::warning);
  client->log("mail bob@example.org", Analytics::Level::error);
  Testing::runTask([&]() -> Runtime::Task<void> { co_await client->report(AnalyticsAPI::ConsoleBatch::Trigger::userReport); });
  auto reports = requestsTo("/analytics/console-breadcrumbs");
  ASSERT_EQ(reports.size(), 1u);
  auto report = bodyOf(reports[0]);
  EXPECT_EQ(report["trigger"], "user_report");
  EXPECT_EQ(report["session"]["sdk"], "ios/0.20.0");
  EXPECT_EQ(report["records"][0]["message"]["text"].get<std::string>().size(), 4096u);
  EXPECT_EQ(report["records"][0]["message"]["level"], "warning");
  EXPECT_EQ(report["records"][1]["message"]["text"].get<std::string>().find("bob@example.org"), std::string::npos);
  EXPECT_TRUE(client->held().log.empty());
  Testing::runTask([&]() -> Runtime::Task<void> { co_await client->report(AnalyticsAPI::ConsoleBatch::Trigger::error); });
  EXPECT_EQ(requestsTo("/analytics/console-breadcrumbs").size(), 1u);  // an empty log sends nothing

  consent.set("analytics", ConsentState::denied);
  client->measure("m2", 1, Measure::custom, {});
  EXPECT_EQ(client->held().samples.back().distinctId, std::nullopt);
  Testing::runTask([&]() -> Runtime::Task<void> { co_await client->recordRequest("GET", "/x", 200, 1, std::nullopt, std::nullopt); });
  traces = requestsTo("/analytics/traces");
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(TestBackend::header(traces[1], "X-Transport"), "anonymous");
  EXPECT_EQ(bodyOf(traces[1])["session_id"], client->processSession());
}

// Network samples: the labels and templates, the registry's live listeners, a sample of the
// client's own uploads dropped, none without performance consent.
TEST(NetworkSampleLabels, TemplatesAndLabels) {
  const std::pair<const char*, const char*> segments[] = {
      {"getUser", ":id"}, {"Users", "users"}, {"a1b2c3", ":id"}, {"b2b", "b2b"}, {"abcdefghijklmnopq", ":id"},
      {"very-long-segment-name", "very-long-segment-name"}, {"items;x=1", "items"}, {";x", ":id"}, {"9lives", ":id"},
      {"abcdefghijklmnop-abcdefghijklmnop", ":id"}, {"abcdefghijklmnop-abcdefghijklmno", "abcdefghijklmnop-abcdefghijklmno"},
      {"", ""}, {"%41bc", ":id"},
  };
  for (const auto& [segment, expected] : segments) EXPECT_EQ(NetworkSamples::segmentTemplate(segment), expected) << segment;
  EXPECT_EQ(NetworkSamples::pathTemplate("/api/Users/42"), "/api/users/:id");
  EXPECT_EQ(NetworkSamples::pathTemplate("/api/items/"), "/api/items/");
  EXPECT_EQ(NetworkSamples::pathTemplate(""), "");
  EXPECT_EQ(NetworkSamples::label({.method = "POST", .url = "https://[::1]:444/a/b?q=1#f"}), "POST https://[::1]:444/a/b");
  EXPECT_EQ(NetworkSamples::label({.method = "GET", .url = "http://example.org/v1/Items/123"}), "GET http://example.org/v1/items/:id");
}

TEST(NetworkSampleLabels, RegistryAndSampling) {
  NetworkSamples::install();
  std::vector<std::string> heard;
  std::mutex mutex;
  int older = 0, newer = 0, other = 0;
  auto listener = [&](int& count, bool wants) {
    return NetworkSamples::Listener{.wants = [wants] { return wants; },
                                    .told = [&](const NetworkSamples::Finished& sample) {
                                      std::lock_guard lock(mutex);
                                      ++count;
                                      heard.push_back(sample.method + " " + std::to_string(sample.status));
                                    }};
  };
  int a, b, c;
  NetworkSamples::add("key", &a, listener(older, true));
  NetworkSamples::add("key", &b, listener(newer, false));
  EXPECT_FALSE(NetworkSamples::started("GET", "https://example.org/a"));  // only the newer is asked
  NetworkSamples::add("second", &c, listener(other, true));
  auto start = NetworkSamples::started("", "https://example.org/a");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->method, "GET");
  NetworkSamples::finished(*start, 201, "rid", false);
  NetworkSamples::finished(*start, 201, "rid", false);  // reported once
  NetworkSamples::drain();
  EXPECT_EQ(newer, 1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(older, 0);
  auto cancelled = NetworkSamples::started("GET", "https://example.org/b");
  NetworkSamples::finished(*cancelled, 0, std::nullopt, true);
  EXPECT_FALSE(NetworkSamples::started("GET", "wss://example.org/socket"));
  NetworkSamples::remove(&b);
  NetworkSamples::remove(&c);
  EXPECT_TRUE(NetworkSamples::started("GET", "https://example.org/a"));  // the older is live again
  NetworkSamples::remove(&a);
  NetworkSamples::drain();
  EXPECT_EQ(newer + other, 2);
}

TEST_F(AnalyticsClient, NetworkSamplesBecomeMeasures) {
  auto client = make();
  const auto own = backend.base() + "/analytics/batch";
  client->recordSample({.method = "POST", .url = own, .status = 202, .durationMs = 5});
  EXPECT_TRUE(client->held().samples.empty());
  client->recordSample({.method = "GET", .url = "https://other.example.org/analytics/x", .status = 200,
                        .durationMs = -1, .requestId = "req-7"});
  auto samples = client->held().samples;
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].name, "GET https://other.example.org/analytics/x");
  EXPECT_EQ(samples[0].attrs->at("status"), "200");
  EXPECT_EQ(samples[0].value, 0);
  EXPECT_EQ(samples[0].requestId, "req-7");
  EXPECT_EQ(samples[0].traceType, "network");
  consent.set("performance", ConsentState::denied);
  client->recordSample({.method = "GET", .url = "https://other.example.org/y", .status = 200, .durationMs = 1});
  EXPECT_TRUE(client->held().samples.empty());
}

// With the network option, the engine's own requests come back as measures: sampling starts at
// once under performance consent, and the client's uploads are never sampled.
TEST_F(AnalyticsClient, EngineRequestsBecomeMeasures) {
  backend.answer(nlohmann::json::array({{{"status", 200}, {"path", "/v1/Items/42"}, {"headers", {{"X-Request-Id", "rid-9"}}}, {"body", "{}"}},
                                        acceptedBatch, acceptedPerf, acceptedEmpty}));
  auto made = parts();
  made.options.network = true;
  made.timeRequests = [] { NetworkSamples::install(); };
  analytics = Analytics::make(std::move(made));
  auto session = HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
  HTTPRequest request;
  request.url = *URL::parse(backend.base() + "/v1/Items/42");
  Testing::runTask([&]() -> Runtime::Task<void> { EXPECT_TRUE(co_await session->send(request)); });
  // The flush timer may already have sent it: what reached the perf route counts.
  auto sent = [&] {
    NetworkSamples::drain();
    flush();
    std::vector<nlohmann::json> items;
    for (const auto& perf : requestsTo("/analytics/perf")) {
      const auto body = bodyOf(perf);
      for (const auto& item : body["items"]) items.push_back(item);
    }
    return items;
  };
  auto items = sent();
  ASSERT_EQ(items.size(), 1u) << nlohmann::json(items).dump();  // the uploads themselves are not sampled
  EXPECT_EQ(items[0]["name"], "GET " + backend.base() + "/v1/items/:id");
  EXPECT_EQ(items[0]["trace_type"], "network");
  EXPECT_EQ(items[0]["request_id"], "rid-9");
  EXPECT_EQ(items[0]["attrs"]["status"], "200");
  // Without performance consent the client wants no samples.
  consent.set("performance", ConsentState::denied);
  Testing::runTask([&]() -> Runtime::Task<void> { co_await session->send(request); });
  EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace TandryAnalytics
