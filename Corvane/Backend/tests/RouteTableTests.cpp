// Every operation run by name through the application's kind of SDK client, its HTTP engine
// replaced by the fetch seam: what goes on the wire, how each answer reads, how each failure maps.
#include "Corvane/Backend/RouteCatalogue.hpp"
#include "support/FetchedClient.hpp"
#include "support/RunTask.hpp"

#include <gmock/gmock.h>

#include <fstream>

namespace Corvane::Backend {
namespace {

using nlohmann::json;

// Parsed on first use and then shared, so the references that sample() returns stay valid for the
// whole run.
const json& table() {
  static const json loaded = json::parse(std::ifstream(BACKEND_ROUTE_TABLE));
  return loaded;
}

// The first row of the table for an operation: arguments that make a request.
const json& sample(const std::string& op) {
  for (const auto& row : table()["requests"])
    if (row["op"] == op) return row;
  // An operation missing from the table fails its test here instead of going by unexercised.
  throw std::out_of_range(op + " has no row");
}

// Runs operations by name against a recording client. gtest makes a new fixture for each test, so
// queued answers, recorded requests and the offline switch do not carry over from one test to the
// next, though they do from one loop pass to the next.
struct RouteTable : ::testing::Test {
  // Runs one operation to its end and hands back its outcome. When the catalogue knows no such
  // name the optional stays empty: the expectation records that, and the caller gets an outcome
  // with nothing set, so its own assertions fail without reading an empty optional.
  RouteOutcome run(const std::string& op, std::vector<std::string> parameters = {}, const json& input = nullptr) {
    std::optional<RouteOutcome> outcome;
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
      const auto root = backend(fetched.client);
      auto running = RouteCatalogue::invoke(root, op, std::move(parameters), input);
      if (!running) co_return;
      outcome = co_await std::move(*running);
    });
    EXPECT_TRUE(outcome) << op << " is no operation";
    return outcome.value_or(RouteOutcome{});
  }

  Testing::FetchedClient fetched;
};

TEST_F(RouteTable, RequestsAndAnswers) {
  for (const auto& row : table()["requests"]) {
    const std::string op = row["op"];
    SCOPED_TRACE(op + (row.contains("note") ? ": " + row["note"].get<std::string>() : ""));
    // The requests of earlier rows are dropped, so the count of exactly one below speaks for this
    // row alone.
    fetched.sent.clear();
    fetched.answers = {{200, row["answer"].get<std::string>()}};
    // A row without an "input" key passes JSON null, the same as the default of run().
    auto outcome = run(op, row["parameters"].get<std::vector<std::string>>(), row.value("input", json()));

    // The message prefers the module's error and falls back to the problem text, which is what an
    // operation that was never sent leaves.
    ASSERT_TRUE(outcome.answer) << (outcome.error ? outcome.error->errorDescription() : outcome.problem);
    EXPECT_EQ(*outcome.answer, row["decoded"]);
    ASSERT_EQ(fetched.sent.size(), 1u);
    const auto& request = fetched.sent[0];
    EXPECT_EQ(request.method, row["method"].get<std::string>());
    EXPECT_EQ(request.url.authority(), "api.example.com");
    EXPECT_EQ(request.url.target(), row["target"].get<std::string>()) << "no query is ever sent";
    // A null in the table stands for no body or an empty one. The message reads the body only when
    // the check fails, and then there is one.
    if (row["sent"].is_null()) {
      EXPECT_FALSE(request.body && !request.body->empty()) << *request.body;
    } else {
      ASSERT_TRUE(request.body);
      // Both sides are compared as parsed JSON, so the order of the fields does not matter here.
      EXPECT_EQ(json::parse(*request.body), row["sent"]) << *request.body;
      EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
      // Fields without a value must be left out, not written as null. This is a plain text search,
      // so a row whose input contains the word "null" would fail it too.
      EXPECT_EQ(request.body->find("null"), std::string::npos) << *request.body;
    }
    const auto key = request.headers.get("Idempotency-Key");
    // Reading requests carry no idempotency key; every other method must carry one with the
    // expected prefix.
    if (request.method == "GET")
      EXPECT_FALSE(key);
    else
      EXPECT_THAT(key.value_or(""), ::testing::StartsWith("idmp_"));
  }
}

// Each server code against each route: the declared cases by exact code, everything else `other`
// with the module's failure kept.
TEST_F(RouteTable, ServerCodesMapOnlyToDeclaredCases) {
  // A server code with its status and the case it stands for; the case is empty for codes that no
  // route can declare.
  struct Code {
    const char* wire;
    int status;
    std::optional<FailureCase> declared;
  };
  const std::vector<Code> codes{{"conflict", 409, FailureCase::conflict},  {"forbidden", 403, FailureCase::forbidden},
                                {"not_found", 404, FailureCase::notFound}, {"Not_Found", 404, std::nullopt},
                                {"notfound", 404, std::nullopt},           {"internal", 500, std::nullopt}};
  for (const auto& entry : RouteCatalogue::entries()) {
    const std::string op(entry.name);
    const auto declared = table()["declared"].at(op).get<std::vector<std::string>>();
    for (const auto& code : codes) {
      SCOPED_TRACE(op + " answering " + code.wire);
      // The queue is replaced for each code, so an answer left over from one pass cannot reach the
      // next.
      fetched.answers = {{code.status, json{{"error", code.wire}, {"error_description", "said so"}}.dump()}};
      const auto& row = sample(op);
      auto outcome = run(op, row["parameters"].get<std::vector<std::string>>(), row.value("input", json()));
      ASSERT_TRUE(outcome.failure);
      // The table lists cases by name, so the enumerator goes through caseName first: "not_found"
      // is looked up as "notFound". A code without a case, such as "Not_Found", is never declared.
      const bool isDeclared =
          code.declared && std::find(declared.begin(), declared.end(), caseName(*code.declared)) != declared.end();
      if (isDeclared) {
        EXPECT_EQ(*outcome.failure, *code.declared);
        EXPECT_FALSE(outcome.error) << "a declared case drops the module's failure";
      } else {
        EXPECT_EQ(*outcome.failure, FailureCase::other);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), code.wire);
        EXPECT_EQ(outcome.error->statusCode(), code.status);
        EXPECT_EQ(outcome.error->errorDescription(), "said so");
      }
    }
  }
}

// Answers that arrive with status 200 but do not fit the route's record. In these rows the answer
// is a JSON value and is written out with dump(), while the rows under "requests" hold the body
// text itself.
TEST_F(RouteTable, AnswersThatDoNotReadAreOther) {
  for (const auto& row : table()["undecodable"]) {
    const std::string op = row["op"];
    SCOPED_TRACE(op + ": " + row["note"].get<std::string>());
    const auto& request = sample(op);
    fetched.answers = {{200, row["answer"].dump()}};
    auto outcome = run(op, request["parameters"].get<std::vector<std::string>>(), request.value("input", json()));
    // Comparing the optional with a value also fails when there is no failure at all.
    ASSERT_EQ(outcome.failure, FailureCase::other);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), Tandro::BackendError::Case::decode) << outcome.error->errorDescription();
  }
}

// The switch stays on for the whole loop, so the seam fails every attempt, repeated ones included,
// and no answers need queueing.
TEST_F(RouteTable, NetworkFailuresAreOtherOnEveryRoute) {
  fetched.offline = true;
  for (const auto& entry : RouteCatalogue::entries()) {
    const std::string op(entry.name);
    SCOPED_TRACE(op);
    const auto& row = sample(op);
    auto outcome = run(op, row["parameters"].get<std::vector<std::string>>(), row.value("input", json()));
    ASSERT_EQ(outcome.failure, FailureCase::other);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), Tandro::BackendError::Case::network) << outcome.error->errorDescription();
  }
}

// A parameter stands for one segment: dot segments, empty values, control characters and path
// separators are refused before anything is sent; anything else goes out percent-encoded as one
// segment.
TEST_F(RouteTable, ParametersThatAreNotOneSegmentSendNothing) {
  for (const char* op : {"media.job", "rebuild.start", "transcripts.get", "social.savePlan", "producer.send"}) {
    const std::string name = op;
    const auto& row = sample(name);
    // The doubled backslashes are C++ escapes: "a\\b" is the three characters a, backslash, b.
    for (const char* value : {"..", ".", "", "a/../b", "x\ty", "..\\x", "a/b", "a\\b", "/"}) {
      SCOPED_TRACE(std::string(op) + " with " + value);
      auto outcome = run(op, {value}, row.value("input", json()));
      ASSERT_EQ(outcome.failure, FailureCase::other);
      ASSERT_TRUE(outcome.error);
      ASSERT_EQ(outcome.error->kind(), Tandro::BackendError::Case::encode);
      // The message quotes the value as it was given, unescaped; the empty value shows as a bare
      // pair of quotes.
      EXPECT_EQ(outcome.error->payload<Tandro::CodecFailure>()->message,
                std::string("the path parameter \"") + value + "\" is not one segment; the request was not sent");
    }
  }
  // Nothing clears the record inside the loops, so this one check covers all 45 runs, five
  // operations with nine values each.
  EXPECT_TRUE(fetched.sent.empty());

  fetched.answers = {{200, R"({"id":"r 1?","state":"done"})"}};
  auto escaped = run("rebuild.get", {"r 1?"});
  ASSERT_TRUE(escaped.answer);
  ASSERT_EQ(fetched.sent.size(), 1u);
  // The space becomes %20 and the question mark %3F; left bare, the question mark would start a
  // query.
  EXPECT_EQ(fetched.sent[0].url.target(), "/rebuild/r%201%3F");
}

// An input that does not read leaves a problem text and no failure, unlike a refused path
// parameter, which comes back as failure other with an encode error.
TEST_F(RouteTable, InputsThatDoNotReadSendNothing) {
  struct Case {
    const char* op;
    json input;
  };
  for (const auto& [op, input] :
       {Case{"producer.send", {{"text", "hi"}, {"job", "Dig"}}}, Case{"producer.create", {{"thread_key", "ep_1"}}},
        Case{"social.schedule", {{"episodeId", "e"}, {"platform", "myspace"}, {"scheduledAt", "t"}, {"title", "t"}}},
        Case{"rebuild.ask", {{"seconds", 1.5}}}}) {
    SCOPED_TRACE(op);
    auto outcome = run(op, {}, input);
    EXPECT_FALSE(outcome.failure);
    EXPECT_FALSE(outcome.problem.empty());
  }
  EXPECT_TRUE(fetched.sent.empty());
  // The operation takes one parameter and gets none, so the count in the text is the expected
  // number, not the given one.
  EXPECT_EQ(run("media.job", {}).problem, "the operation takes 1 path parameter(s)");
}

}  // namespace
}  // namespace Corvane::Backend
