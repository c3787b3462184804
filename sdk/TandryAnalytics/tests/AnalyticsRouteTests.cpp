/*
 * Drives the analytics client against a test backend and checks both directions: the HTTP requests
 * its routes send and the results it makes of the answers. Two table-driven tests call operations
 * by name with JSON arguments, and a last one calls typed methods to look at the answer types
 * themselves. An answer has to be queued before the call that uses it, and the tables reset the
 * backend before each round.
 */
#include "TandryAnalytics/AnalyticsAPI/Client.hpp"
#include "TandryAnalytics/AnalyticsAPI/OperationCatalogue.hpp"

#include "Tandry/Text/ASCIICase.hpp"

#include "support/BackendFixture.hpp"

#include <gtest/gtest.h>

namespace TandryAnalytics {
namespace {

using namespace Tandry;
using Testing::TestBackend;

// Index i here pairs with index i of the expected texts in the request test, so both lists must
// keep the same order.
const char* const fourHeaders[] = {"Idempotency-Key", "X-Tandry-Client-Version", "X-Platform", "X-OS-Version"};

class AnalyticsRoutes : public Testing::BackendFixture {
 protected:
  AnalyticsAPI::Client client() { return AnalyticsAPI::Client(transport()); }

  // Runs one operation by name to its end. The result starts as an error only because it needs a
  // value before the coroutine assigns the real one. The client is a named local so that it
  // outlives the task made from it.
  std::expected<nlohmann::json, TandryError> invoke(const std::string& op, const nlohmann::json& arguments) {
    std::expected<nlohmann::json, TandryError> result = std::unexpected(TandryError{});
    auto routes = client();
    auto task = AnalyticsAPI::OperationCatalogue::invoke(routes, op, arguments);
    // Thrown instead of returned, so a misspelt name cannot pass for one of the errors a test
    // expects.
    if (!task) throw std::runtime_error(op + " is no operation");
    Testing::runTask([&]() -> Runtime::Task<void> { result = co_await std::move(*task); });
    return result;
  }
  // Gives null JSON when no request arrived; the checks on its method and path then fail instead
  // of reading from an empty list.
  nlohmann::json lastRequest() {
    auto all = backend.requests();
    return all.empty() ? nlohmann::json() : all.back();
  }
};

struct Route {
  const char* op;
  const char* method;
  const char* path;
  bool fourHeaders;
  const char* body;    // the record's JSON as given and as it must reach the service, byte for byte
  const char* answer;  // a body of the declared answer at 202 (200 for the configuration)
};

// Bodies have their keys in alphabetical order because they are first parsed into nlohmann::json,
// which sorts them, and then compared byte for byte. Numbers must keep their form too: the
// identify row holds a whole 1700000000123 beside 1700000000123.5.
const Route routes[] = {
    {"identify", "POST", "/analytics/identify", true,
     R"({"anonymous_id":"anon_1","distinct_id":"u1","sent_at":1700000000123,"timestamp":1700000000123.5,"traits":{"plan":"pro"}})", ""},
    {"setPersonProperties", "POST", "/analytics/people", false,
     R"({"distinct_id":"anon_1","sent_at":1700000000123,"set":{"$timezone":"Europe/Oslo"},"timestamp":1700000000123})", ""},
    {"capture", "POST", "/analytics/capture", true, R"({"event":"opened","properties":{"n":null}})", ""},
    {"alias", "POST", "/analytics/alias", true, R"({"from":"anon_1","to":"u1"})", ""},
    {"page", "POST", "/analytics/page", true, R"({"distinct_id":"u1","title":"Home","url":"https://example.org/a/b"})", ""},
    {"screen", "POST", "/analytics/screen", true, R"({"distinct_id":"u1","screen_name":"Mix","session_id":"ses_1"})", ""},
    {"batch", "POST", "/analytics/batch", true, R"({"events":[{"event":"a"},{"event":"b","sent_at":12.5}]})",
     R"({"accepted":2,"rejected":[]})"},
    {"sendTrace", "POST", "/analytics/traces", true, R"({"endpoint":"GET /x","request_id":"r1","source":"client"})", ""},
    {"sendTraceBatch", "POST", "/analytics/traces/batch", true,
     R"({"traces":[{"endpoint":"GET /x","request_id":"r1","source":"edge"}]})", R"({"accepted":1,"rejected":[]})"},
    {"sendConsoleHistory", "POST", "/analytics/console-breadcrumbs", true,
     R"({"records":[{"message":{"text":"hi"},"schemaVersion":1}],"session_id":"ses_1","trigger":"user_report"})",
     R"({"accepted":1,"sampled":false,"stored":1})"},
    {"sendPerf", "POST", "/analytics/perf", true,
     R"({"items":[{"name":"load","row_id":"r","timestamp":1700000000123,"trace_type":"custom","value":12.5}]})",
     R"({"accepted":1,"dropped":0})"},
    {"getPerfConfig", "GET", "/analytics/perf/config", false, "",
     R"({"flush_at":20,"flush_interval_ms":5000,"sample_pct":100})"},
};

// Every route: its method and path, the four header texts sent exactly as given and none when
// absent (the people route and the configuration take none), the body byte for byte.
TEST_F(AnalyticsRoutes, EachRouteSendsItsRequest) {
  for (const auto& route : routes) {
    SCOPED_TRACE(route.op);
    const bool get = std::string(route.method) == "GET";
    // The second round leaves the optional arguments out, so a header text filled in by default
    // would show up as a mismatch.
    for (bool given : {true, false}) {
      backend.command({{"cmd", "reset"}});
      backend.answer({{{"status", get ? 200 : 202},
                       {"headers", {{"Content-Type", "application/json"}}},
                       {"body", route.answer}}});
      nlohmann::json arguments = nlohmann::json::object();
      // The GET row has an empty body text, which is not valid JSON and would make the parse
      // throw.
      if (!get) arguments["body"] = nlohmann::json::parse(route.body);
      if (given && route.fourHeaders) {
        arguments["idempotencyKey"] = "key-1";
        arguments["xTandryClientVersion"] = "0.1.0";
        arguments["xPlatform"] = "ios";
        arguments["xOsVersion"] = "6.1.0";
      }
      if (given && get) arguments["ifNoneMatch"] = "\"v7\"";
      auto answered = invoke(route.op, arguments);
      ASSERT_TRUE(answered) << answered.error().description();
      auto request = lastRequest();
      EXPECT_EQ(request["method"], route.method);
      EXPECT_EQ(request["target"], route.path);
      EXPECT_EQ(TestBackend::body(request), route.body);
      if (!get) {
        EXPECT_EQ(TestBackend::header(request, "Content-Type"), "application/json");
      }
      const std::string expected[] = {"key-1", "0.1.0", "ios", "6.1.0"};
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TestBackend::header(request, fourHeaders[i]), given && route.fourHeaders ? expected[i] : "")
            << fourHeaders[i];
      EXPECT_EQ(TestBackend::header(request, "If-None-Match"), given && get ? "\"v7\"" : "");
      // Checked in both rounds, since no argument supplies this header.
      EXPECT_NE(TestBackend::header(request, "apikey"), "");
    }
  }
}

// What each answer turns into: the declared cases, another 2xx, an error with the service's code
// and answers that do not decode.
TEST_F(AnalyticsRoutes, AnswersByStatus) {
  // Exactly one of the last two fields is non-empty in each row; a non-empty code sends the row
  // down the error branch.
  struct Case {
    const char* op;
    int status;
    const char* answer;
    const char* expectCase;  // the answer's case, or empty
    const char* expectCode;  // the error's code, or empty
  };
  // The status counts before the body does: a 207 with nothing rejected is still multiStatus, and
  // a 200 for batch is undeclared though the same body decodes at 202. For the configuration 200
  // is declared, so there a missing sample_pct makes the answer invalid instead.
  const Case cases[] = {
      {"batch", 202, R"({"accepted":2,"rejected":[]})", "accepted", ""},
      {"batch", 207, R"({"accepted":1,"rejected":[{"error":"bad","error_description":"Bad event.","index":1}]})",
       "multiStatus", ""},
      {"batch", 207, R"({"accepted":2,"rejected":[]})", "multiStatus", ""},
      {"batch", 200, R"({"accepted":2,"rejected":[]})", "", "undeclared_answer"},
      {"batch", 202, "", "", "invalid_answer"},
      {"batch", 202, R"({"accepted":2})", "", "invalid_answer"},
      {"batch", 503, R"({"error":"overloaded","error_description":"Try later."})", "", "overloaded"},
      {"sendTraceBatch", 207, R"({"accepted":0,"rejected":[]})", "multiStatus", ""},
      {"sendTraceBatch", 202, "", "", "invalid_answer"},
      {"getPerfConfig", 304, "", "notModified", ""},
      {"getPerfConfig", 200, "", "", "invalid_answer"},
      {"getPerfConfig", 200, R"({"flush_at":20,"flush_interval_ms":5000})", "", "invalid_answer"},
      {"sendPerf", 202, "", "", "invalid_answer"},
      {"sendConsoleHistory", 202, R"({"accepted":1,"stored":1})", "", "invalid_answer"},
      {"sendConsoleHistory", 400, R"({"error":"too_many","error_description":"Too many."})", "", "too_many"},
      {"capture", 201, "", "", "undeclared_answer"},
      {"identify", 429, R"({"error":"rate_limited","error_description":"Slow down."})", "", "rate_limited"},
  };
  // Small valid bodies, as these cases are about the answers. The configuration has no entry
  // because it takes no body.
  const std::map<std::string, nlohmann::json> bodies = {
      {"batch", {{"events", nlohmann::json::array()}}},
      {"sendTraceBatch", {{"traces", nlohmann::json::array()}}},
      {"sendPerf", {{"items", nlohmann::json::array()}}},
      {"sendConsoleHistory", {{"records", nlohmann::json::array()}, {"session_id", "s"}, {"trigger", "error"}}},
      {"capture", {{"event", "e"}}},
      {"identify", {{"distinct_id", "u"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.status) + " " + c.answer);
    backend.command({{"cmd", "reset"}});
    backend.answer({{{"status", c.status},
                     {"headers", {{"Content-Type", "application/json"}, {"ETag", "\"v8\""}}},
                     {"body", c.answer}}});
    nlohmann::json arguments = nlohmann::json::object();
    if (bodies.contains(c.op)) arguments["body"] = bodies.at(c.op);
    auto answered = invoke(c.op, arguments);
    // Looks at the first character, so an empty string means that no error is expected.
    if (*c.expectCode) {
      ASSERT_FALSE(answered);
      EXPECT_EQ(answered.error().code, c.expectCode);
      // For a 2xx that is undeclared or does not decode, the code alone is checked.
      if (c.status >= 400) {
        EXPECT_EQ(answered.error().status, c.status);
      }
      continue;
    }
    ASSERT_TRUE(answered) << answered.error().description();
    EXPECT_EQ((*answered)["case"], c.expectCase);
  }
}

// The typed results: a 207 keeps its rejections and headers, a 304 its headers, a plain route
// hands the reply over as it came.
TEST_F(AnalyticsRoutes, TypedAnswersKeepWhatCame) {
  auto routes = client();
  // The three answers are queued together and used in order: the 207 by batch, the 304 by
  // getPerfConfig, the 202 by screen. Reordering the calls means reordering these.
  backend.answer({{{"status", 207},
                   {"headers", {{"Content-Type", "application/json"}, {"X-Request-Id", "req-9"}}},
                   {"body", R"({"accepted":1,"rejected":[{"error":"e","error_description":"d","index":0}]})"}},
                  {{"status", 304}, {"headers", {{"ETag", "\"v8\""}}}, {"body", ""}},
                  {{"status", 202}, {"body", "queued"}}});
  auto batch = Testing::run<std::expected<AnalyticsAPI::BatchAnswer2, TandryError>>(
      [&] { return routes.batch(AnalyticsAPI::BatchRequest{.events = {{.event = "a"}, {.event = "b"}}}); });
  ASSERT_TRUE(batch);
  // Null unless the answer is this case. It points at a pair, with the decoded record first and
  // the headers second.
  auto multi = batch->asMultiStatus();
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(multi->first.rejected.size(), 1u);
  EXPECT_EQ(multi->first.rejected[0].errorDescription, "d");
  std::string requestId;
  // HTTP header names are case-insensitive, so the spelling that arrives must not matter.
  for (const auto& [name, value] : multi->second)
    if (equalsIgnoringCase(name, "X-Request-Id")) requestId = value;
  EXPECT_EQ(requestId, "req-9");

  auto config = Testing::run<std::expected<AnalyticsAPI::GetPerfConfigAnswer, TandryError>>(
      [&] { return routes.getPerfConfig("\"v8\""); });
  ASSERT_TRUE(config);
  ASSERT_NE(config->asNotModified(), nullptr);
  EXPECT_EQ(config->asNotModified()->status, 304);

  // The body is not JSON, yet the call succeeds: this route hands over the reply without decoding
  // it.
  auto screen = Testing::run<std::expected<TandryReply, TandryError>>(
      [&] { return routes.screen({.distinctId = "u", .screenName = "Mix"}); });
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->status, 202);
  EXPECT_EQ(screen->data, "queued");
}

}  // namespace
}  // namespace TandryAnalytics
